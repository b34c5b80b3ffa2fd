/*
 * Prints a finished analysis as readable text: a summary, then a paragraph for each dependency
 * that no single schema holds. A preserved one gets its derivation step by step; a lost one gets
 * the set its left side reaches and a two-row counterexample, shown schema by schema while the
 * tables stay small. The analysis is taken as it is: write() pairs its entry i with dependency i,
 * so both must come from the same problem.
 */
#include "Explanation.h"

#include <algorithm>
#include <string>
#include <vector>

#include "NameText.h"

namespace depkeep {

namespace {

// Counterexample tables are shown while every schema is this small, and
// long name lists are cut beyond this many names.
constexpr int kTableNames = 12;
// With more schemas than this no table is shown, however small each schema is.
constexpr int kTableSchemas = 20;
constexpr std::size_t kListedNames = 40;

class Explainer {
 public:
  Explainer(const Problem& problem, const Analysis& analysis, std::ostream& out)
      : problem_(problem), analysis_(analysis), names_(*problem.dependencies->table()), out_(out) {
    const Decomposition& schemas = *problem.decomposition;
    // Settled once for the whole account: a single schema of 13 names turns the tables off for
    // every lost dependency.
    showTables_ = schemas.count() <= kTableSchemas;
    for (int j = 0; j < schemas.count() && showTables_; ++j)
      showTables_ = schemas.get(j).count() <= kTableNames;
  }

  void write() {
    summary();
    const Dependencies& dependencies = *problem_.dependencies;
    for (int i = 0; i < dependencies.count(); ++i) {
      const DependencyAccount& account = analysis_.dependencies[static_cast<std::size_t>(i)];
      if (account.preserved && account.steps.empty()) continue;  // one schema holds it
      out_ << '\n';
      if (account.preserved) {
        derived(i, account);
      } else {
        lost(i, account);
      }
    }
  }

 private:
  std::string name(NameId id) const { return to_utf8(names_.name(id)); }

  // Stops after `limit` names and then gives the size of the whole list, not the number left out:
  // A, B, C with limit 2 starts "A, B, ... (3 nev". An empty list gives "(ures)", so its place in
  // the sentence is never blank.
  template <typename Ids>
  std::string list(const Ids& ids, std::size_t limit = SIZE_MAX) const {
    std::string text;
    std::size_t shown = 0;
    for (NameId id : ids) {
      if (shown == limit) {
        text += ", ... (" + std::to_string(ids.size()) + " nev; a teljes lista: --json)";
        break;
      }
      if (shown++ > 0) text += ", ";
      text += name(id);
    }
    return text.empty() ? "(ures)" : text;
  }

  std::string dependencyText(int i) const {
    const Dependency& d = problem_.dependencies->get(i);
    return list(d.left().ids()) + " -> " + list(d.right().ids());
  }
  std::string dependencyLine(int i) const {
    return std::to_string(problem_.dependencies->lineNumber(i)) + ". sor";
  }
  std::string schemaText(int j) const {
    return "(" + list(problem_.decomposition->get(j).ids(), kListedNames) + ") sema (" +
           std::to_string(j + 1) + ". sor)";
  }

  // Each dependency falls into exactly one of the three counts, so they add up to the total. The
  // local `derived` and `lost` hide the methods of the same names in here.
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
         << "Valasz: "
         << (analysis_.preserved ? "f\u00fcgg\u0151s\u00e9g\u0151rz\u0151"
                                 : "nem f\u00fcgg\u0151s\u00e9g\u0151rz\u0151")
         << (analysis_.preserved
                 ? " (minden fuggoseg kovetkezik a semakon belul ervenyes fuggosegekbol).\n"
                 : " (nem minden fuggoseg kovetkezik a semakon belul ervenyes fuggosegekbol).\n");
  }

  // Z starts as the left side and grows by what each step adds. The steps must keep their order,
  // since a later one may need names from an earlier one: for A -> C over schemas AB and BC, B
  // comes first and then C.
  void derived(int i, const DependencyAccount& account) {
    out_ << dependencyLine(i) << ": " << dependencyText(i)
         << " -- megorzott, egyik sema sem tartalmazza egyedul. Levezetes:\n";
    const Dependency& d = problem_.dependencies->get(i);
    out_ << "  Kiindulas: Z = {" << list(d.left().ids()) << "}\n";
    int number = 0;
    for (const ProofStep& step : account.steps) {
      out_ << "  " << ++number << ". ";
      if (step.kind == ProofStep::Kind::kSchema) {
        out_ << "az " << schemaText(step.index)
             << ": Z-vel kozos reszenek lezartjabol a semaban ad: ";
      } else {
        // Here step.index counts dependencies, while in the branch above it counts schemas.
        out_ << "a mar megorzott " << dependencyText(step.index) << " ("
             << dependencyLine(step.index) << ") bal oldala Z-ben van, ad: ";
      }
      out_ << list(step.adds) << '\n';
    }
    out_ << "  Tehat Z tartalmazza a jobb oldalt: " << list(d.right().ids()) << ".\n";
  }

  void lost(int i, const DependencyAccount& account) {
    out_ << dependencyLine(i) << ": " << dependencyText(i) << " -- ELVESZETT.\n"
         << "  Z, a bal oldalbol elerheto halmaz (egyik sema sem bovitheti): {"
         << list(account.closure, kListedNames) << "}\n"
         << "  Z-bol hianyzik a jobb oldalrol: " << list(account.missing) << '\n'
         << "  Ellenpelda: a t1 es t2 sor pontosan Z nevein egyezik (mindket sorban 0), a\n"
         << "  tobbi neven kulonbozik (0 es 1). Minden semara vetitve teljesitik a semaban\n"
         << "  ervenyes osszes fuggoseget, megis a bal oldalon egyeznek, a hianyzo neveken\n"
         << "  pedig nem: a semak fuggosegei nem zarjak ki, hogy a fuggoseg seruljon.\n";
    if (!showTables_) {
      out_ << "  (A semak tablai itt nagyok lennenek: a teljes beszamolo: --json.)\n";
      return;
    }
    // Name ids are dense from 0, so a list as long as the name table, indexed by id, tells
    // directly whether a column's name is in Z.
    std::vector<char> inZ(names_.size(), 0);
    for (NameId a : account.closure) inZ[a] = 1;
    const Decomposition& schemas = *problem_.decomposition;
    for (int j = 0; j < schemas.count(); ++j) {
      const AttributeSet& schema = schemas.get(j);
      out_ << "  " << schemaText(j) << '\n';
      // Without names there are no columns, so the heading stands alone.
      if (schema.count() == 0) continue;
      // Cell 0 holds the row's label, which is why the header starts with an empty cell. With Z =
      // {A} and schema AB, t1 becomes 0, 0 and t2 becomes 0, 1.
      std::vector<std::string> header{""}, first{"t1"}, second{"t2"};
      for (NameId a : schema.ids()) {
        header.push_back(name(a));
        first.emplace_back("0");
        second.emplace_back(inZ[a] ? "0" : "1");
      }
      std::vector<std::size_t> widths;
      // Measuring `first` covers `second` too, as "t1" and "t2", "0" and "1" are equally wide. A
      // column headed A is 1 wide, the label column 2.
      for (std::size_t k = 0; k < header.size(); ++k)
        widths.push_back(std::max(display_width(header[k]), display_width(first[k])));
      for (const auto* cells : {&header, &first, &second}) row(*cells, widths);
    }
  }

  // Characters, not bytes: names are UTF-8 here.
  static std::size_t display_width(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
  }

  // No cell may be wider than its entry in `widths`: the padding is an unsigned difference, which
  // would wrap round to a huge length.
  void row(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths) {
    out_ << "   ";
    for (std::size_t k = 0; k < cells.size(); ++k)
      out_ << ' ' << cells[k] << std::string(widths[k] - display_width(cells[k]), ' ') << " |";
    out_ << '\n';
  }

  // The explainer holds references only, so the problem, the analysis and the stream must outlive
  // it.
  const Problem& problem_;
  const Analysis& analysis_;
  const NameTable& names_;
  std::ostream& out_;
  bool showTables_ = false;
};

}  // namespace

void write_explanation(const Problem& problem, const Analysis& analysis, std::ostream& out) {
  Explainer(problem, analysis, out).write();
}

}  // namespace depkeep
