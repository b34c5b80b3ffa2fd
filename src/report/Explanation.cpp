/*
 * Writes the complete Hungarian explanation of an analysis to a stream. write_explanation puts any
 * warnings first, then lets Explainer report on the dependencies, and ends with the lossless and
 * design parts, all through one buffered stream and one ProblemText. Explainer counts the
 * dependencies by outcome, then walks them in problem order: those held by a single schema are
 * only counted, derived ones get their steps, and lost ones get the reachable set and a two-row
 * counterexample.
 */
#include "report/Explanation.h"

#include <algorithm>
#include <string>
#include <vector>

#include "report/DesignExplanation.h"
#include "report/LosslessExplanation.h"
#include "report/NameText.h"
#include "report/ProblemText.h"
#include "report/Report.h"
#include "report/TextStream.h"

namespace depkeep {

namespace {

// Counterexample tables are shown while the problem is this small.
constexpr std::size_t kTableNames = 12;
constexpr int kTableSchemas = 20;
// Each dependency takes about a screenful at most: this many steps of a
// derivation, and this many schemas' tables of a counterexample.
constexpr int kShownTables = 4;
// Lost dependencies, and derived ones, explained one by one; the rest are
// counted, so that the text grows with the problem, not faster.
constexpr std::size_t kExplained = ProblemText::kExplained;

// Keeps references to all its arguments, so it must not outlive them. The problem's
// `decomposition` and `dependencies` are dereferenced without a test and must be set.
class Explainer {
 public:
  Explainer(const Problem& problem, const ProblemText& text, const Analysis& analysis,
            TextStream& out)
      : problem_(problem), analysis_(analysis), text_(text), out_(out) {
    const Decomposition& schemas = *problem.decomposition;
    // Decided once for the whole problem: at most 20 schemas, each with at most 12 names. A single
    // schema of 13 names turns the tables off for every lost dependency, and the loop stops there.
    showTables_ = schemas.count() <= kTableSchemas;
    for (int j = 0; j < schemas.count() && showTables_; ++j)
      showTables_ = schemas.ids(j).size() <= kTableNames;
  }

  void write() {
    summary();
    const Dependencies& dependencies = *problem_.dependencies;
    std::size_t derivedSeen = 0, lostSeen = 0;
    for (int i = 0; i < dependencies.count(); ++i) {
      // The accounts run parallel to the dependencies, so analysis_.dependencies needs an entry
      // for each index below count().
      const DependencyAccount& account = analysis_.dependencies[static_cast<std::size_t>(i)];
      if (account.preserved && account.steps.empty()) continue;  // one schema holds it
      // Counts before comparing, so entries past the limit are still counted and the closing lines
      // can tell how many were skipped. The two outcomes have separate counters, so many derived
      // dependencies cannot crowd out the lost ones.
      if (++(account.preserved ? derivedSeen : lostSeen) > kExplained) continue;
      out_ << '\n';
      if (account.preserved) {
        derived(i, account);
      } else {
        lost(i, account);
      }
    }
    if (derivedSeen > kExplained)
      out_ << '\n'
           << ProblemText::notExplained(derivedSeen - kExplained, "levezetett fuggoseg") << '\n';
    if (lostSeen > kExplained)
      out_ << '\n'
           << ProblemText::notExplained(lostSeen - kExplained, "elveszett fuggoseg") << '\n';
  }

 private:
  // Sorts by the same two tests as write(), `preserved` and then empty `steps`, so the three
  // counts add up to the total and agree with what is explained below.
  void summary() {
    std::size_t inOne = 0, derived = 0, lost = 0;
    for (const DependencyAccount& account : analysis_.dependencies) {
      if (!account.preserved) {
        ++lost;
      } else if (account.steps.empty()) {
        ++inOne;
      } else {
        ++derived;
      }
    }
    out_ << "Fuggosegek: " << analysis_.dependencies.size() << "; egy semaban: " << inOne
         << "; levezetve tobb semabol: " << derived << "; elveszett: " << lost << ".\n"
         << "Valasz: " << to_utf8(verdict_text(analysis_.preserved))
         << (analysis_.preserved
                 ? " (minden fuggoseg kovetkezik a semakon belul ervenyes fuggosegekbol).\n"
                 : " (nem minden fuggoseg kovetkezik a semakon belul ervenyes fuggosegekbol).\n");
  }

  // Shows how Z grows from the left side until it holds the right side. Each step relies on the Z
  // left by the steps before it, so they are printed in their stored order.
  void derived(int i, const DependencyAccount& account) {
    out_ << text_.dependencyLine(i) << ": " << text_.dependency(i)
         << " -- megorzott, egyik sema sem tartalmazza egyedul. Levezetes:\n";
    out_ << "  Kiindulas: Z = {" << text_.list(problem_.dependencies->leftIds(i)) << "}\n";
    std::size_t number = 0;
    for (const ProofStep& step : account.steps) {
      if (number == ProblemText::kShownSteps) {
        out_ << "  " << ProblemText::moreSteps(account.steps.size() - number) << '\n';
        break;
      }
      out_ << "  " << ++number << ". ";
      // step.index is a schema number for this kind and a dependency number for the others. With Z
      // = {A, B}, a schema (B, C) and B -> C, the common part is {B}, its closure within the
      // schema is {B, C}, and the step adds C.
      if (step.kind == ProofStep::Kind::kSchema) {
        out_ << "az " << text_.schema(step.index, ProblemText::kNamesInPassing)
             << ": Z-vel kozos reszenek lezartjabol a semaban ad: ";
      } else if (step.kind == ProofStep::Kind::kDependency) {
        out_ << "a mar megorzott " << text_.dependency(step.index, ProblemText::kListedNames)
             << " (" << text_.dependencyLine(step.index) << ") bal oldala Z-ben van, ad: ";
      } else if (step.from == 0) {
        out_ << "a mar megorzott " << text_.dependency(step.index, ProblemText::kListedNames)
             << " (" << text_.dependencyLine(step.index)
             << ") bal oldala Z-ben van, levezetesebol ad: ";
      } else {
        // Steps are numbered from 1 in the text, so a `from` of 3 points at the line "3." of the
        // earlier derivation. That leaves 0 free for the branch above, which names no step.
        out_ << "a mar megorzott " << text_.dependency(step.index, ProblemText::kListedNames)
             << " (" << text_.dependencyLine(step.index) << ") levezetesenek " << step.from
             << ". lepesetol a lepesek itt is ervenyesek, adnak: ";
      }
      out_ << text_.list(step.adds, ProblemText::kListedNames) << '\n';
    }
    out_ << "  Tehat Z tartalmazza a jobb oldalt: "
         << text_.list(problem_.dependencies->rightIds(i), ProblemText::kListedNames) << ".\n";
  }

  // Needs account.closure to be set, which is why only accounts that are not preserved come here.
  // The closure is the largest set the schemas can reach from the left side, and the missing names
  // are what the right side has beyond it.
  void lost(int i, const DependencyAccount& account) {
    const std::vector<NameId> z = account.closure->names();
    out_ << text_.dependencyLine(i) << ": " << text_.dependency(i) << " -- ELVESZETT.\n"
         << "  Z, a bal oldalbol elerheto halmaz (egyik sema sem bovitheti): {"
         << text_.list(z, ProblemText::kListedNames) << "}\n"
         << "  Z-bol hianyzik a jobb oldalrol: "
         << text_.list(account.missing, ProblemText::kListedNames) << '\n'
         << "  Ellenpelda: a t1 es t2 sor pontosan Z nevein egyezik (mindket sorban 0), a\n"
         << "  tobbi neven kulonbozik (0 es 1). Minden semara vetitve teljesitik a semaban\n"
         << "  ervenyes osszes fuggoseget, megis a bal oldalon egyeznek, a hianyzo neveken\n"
         << "  pedig nem: a semak fuggosegei nem zarjak ki, hogy a fuggoseg seruljon.\n";
    // The argument above already stands without tables, so leaving here loses only the
    // illustration.
    if (!showTables_) {
      out_ << "  (A semak tablai itt nagyok lennenek: a teljes beszamolo: --json.)\n";
      return;
    }
    // Indexed by name id, hence as long as the whole name table and not just Z; each cell below
    // then takes one lookup instead of a search through Z.
    std::vector<char> inZ(problem_.dependencies->table()->size(), 0);
    for (NameId a : z) inZ[a] = 1;
    const Decomposition& schemas = *problem_.decomposition;
    for (int j = 0; j < schemas.count(); ++j) {
      // With 7 schemas, four are printed and the line reports 7 - 4 = 3 more.
      if (j == kShownTables) {
        out_ << "  ... es meg " << schemas.count() - j
             << " sema, tablajuk ugyanigy kovetkezik Z-bol (a teljes beszamolo: --json).\n";
        break;
      }
      const IdSpan schema = schemas.ids(j);
      out_ << "  " << text_.schema(j) << '\n';
      // A schema without names keeps its line but would give a table with no columns.
      if (schema.empty()) continue;
      // Each row starts with its label, and every name adds one cell to all three, so the rows
      // stay equally long. For Z = {B} and the schema (A, B), t1 reads 0 0 and t2 reads 1 0: they
      // agree on B alone.
      std::vector<std::vector<std::string>> rows{{""}, {"t1"}, {"t2"}};
      for (NameId a : schema) {
        rows[0].emplace_back(text_.name(a));
        rows[1].emplace_back("0");
        rows[2].emplace_back(inZ[a] ? "0" : "1");
      }
      ProblemText::table(out_, rows, "   ");
    }
  }

  const Problem& problem_;
  const Analysis& analysis_;
  const ProblemText& text_;
  TextStream& out_;
  bool showTables_ = false;
};

}  // namespace

// The order of the parts is fixed here, with a blank line between them. The warnings pass through
// to_visible because their text repeats names as the problem file spells them.
void write_explanation(const Problem& problem, const Analysis& analysis, std::ostream& out,
                       const std::vector<ProblemWarning>& warnings) {
  TextStream buffered(out);
  if (!warnings.empty()) {
    buffered << "Figyelmeztetesek (a valaszt nem valtoztatjak):\n";
    for (const ProblemWarning& warning : warnings)
      buffered << "  " << to_visible(warning.text) << '\n';
    buffered << '\n';
  }
  // One text for all the parts: each name is made visible once.
  const ProblemText text(problem);
  Explainer(problem, text, analysis, buffered).write();
  buffered << '\n';
  explain_lossless(problem, text, analysis.lossless, buffered);
  buffered << '\n';
  explain_design(text, analysis, buffered);
  // The parts write to `buffered` and leave flushing to this line, so a part added later belongs
  // above it.
  buffered.flush();
}

}  // namespace depkeep
