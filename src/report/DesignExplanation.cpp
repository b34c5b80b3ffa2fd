/*
 * Writes the design part of the explanation as Hungarian text from an already finished analysis.
 * explain_design makes a DesignExplainer for one call, and write() runs the sections in a fixed
 * order: an introduction, the shown schemas, all names as one schema, the cover, the synthesis,
 * the BCNF decomposition and the repair. Both kinds of schema go through schema(), which prints
 * keys, prime names and normal form, then a witness and derivation for each failed form. The
 * sections share only the output stream and read-only references, so their order matters to the
 * reader, not to the results.
 */
#include "report/DesignExplanation.h"

#include <algorithm>
#include <string>
#include <vector>

#include "report/ProblemText.h"

namespace depkeep {

namespace {

// A list of keys goes on one line while it is this short.
constexpr std::size_t kKeyLineWidth = 60;

// Tells whether two failed forms can share one derivation in the text. The `key` field is left out
// of the comparison, because the 2NF sentence prints it whether or not the witness repeats. The
// four-iterator std::equal gives false for step lists of different lengths, without reading past
// the shorter one.
bool same_witness(const Violation& a, const Violation& b) {
  auto sameSteps = [](const std::vector<DesignStep>& x, const std::vector<DesignStep>& y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [](const DesignStep& s, const DesignStep& t) {
                        return s.dependency == t.dependency && s.adds == t.adds;
                      });
  };
  return a.left == b.left && a.right == b.right && a.outside == b.outside &&
         sameSteps(a.steps, b.steps);
}

// Keeps references only, so the text, the analysis and the stream must outlive it. account_ is a
// shorter way to reach analysis_.design.
class DesignExplainer {
 public:
  DesignExplainer(const ProblemText& text, const Analysis& analysis, TextStream& out)
      : analysis_(analysis), account_(analysis.design), text_(text), out_(out) {}

  void write() {
    out_ << "Tervezes: kulcsok, normalformak, felbontasok. X+ az X lezartja az osszes\n"
            "fuggoseg szerint. Egy R semaban ervenyes minden X -> (X+ es R kozos resze)\n"
            "fuggoseg, ahol X az R resze. R kulcsa egy minimalis K, amelyre K+ tartalmazza\n"
            "R-t; elsodleges az a nev, amely valamely kulcsban szerepel. BCNF: minden\n"
            "ervenyes X -> A (A nincs X-ben) bal oldala szuperkulcs; 3NF: vagy A elsodleges;\n"
            "2NF: nem elsodleges nev nem fugg egy kulcs valodi reszetol.\n";
    // Each schema takes a few lines: a file of many short schema lines
    // would be explained at many times its size.
    const std::size_t shown = std::min(account_.schemas.size(), ProblemText::kExplained);
    // The same index picks the account and the schema line printed above it, so account_.schemas
    // must stay in the order in which text_ numbers the schemas.
    for (std::size_t j = 0; j < shown; ++j) {
      out_ << '\n' << text_.schema(static_cast<int>(j)) << '\n';
      schema(account_.schemas[j]);
    }
    if (shown < account_.schemas.size())
      out_ << '\n' << ProblemText::notExplained(account_.schemas.size() - shown, "sema") << '\n';
    out_ << "\nAz osszes nev egy semakent: (" << text_.list(account_.universe, kListed) << ")\n";
    schema(account_.universeDesign);
    cover();
    synthesis();
    bcnf();
    repair();
  }

 private:
  static constexpr std::size_t kListed = ProblemText::kListedNames;

  // Writes every name, with no limit, and gives "{}" for an empty list. keys() relies on the full
  // text when it measures whether the keys fit on one line.
  std::string set(const NameList& ids) const {
    std::string text = "{";
    for (std::size_t k = 0; k < ids.size(); ++k) {
      if (k > 0) text += ", ";
      text += text_.name(ids[k]);
    }
    return text + "}";
  }

  // A schema as a problem-file line: every name, so that it can be pasted.
  std::string schemaLine(const NameList& ids) const {
    std::string text = "(";
    for (std::size_t k = 0; k < ids.size(); ++k) {
      if (k > 0) text += ", ";
      text += text_.name(ids[k]);
    }
    return text + ")";
  }

  void schema(const SchemaDesign& design) {
    keys(design);
    std::vector<NameId> prime;
    // Prime names are the union of the listed keys: {A, B} and {B, C} give A, B, B, C, then A, B,
    // C. The sort must come first, since std::unique removes only neighbouring duplicates. The
    // names therefore appear in id order, not alphabetically. When the key list is incomplete the
    // union may miss some, so the label limits itself to the listed keys.
    for (const NameList& key : design.keys) prime.insert(prime.end(), key.begin(), key.end());
    std::sort(prime.begin(), prime.end());
    prime.erase(std::unique(prime.begin(), prime.end()), prime.end());
    out_ << "  Elsodleges nevek" << (design.keysComplete ? "" : " (a felsorolt kulcsokban)") << ": "
         << (prime.empty() ? "nincs" : text_.list(prime, kListed)) << '\n';
    if (design.normalForm == NormalForm::kUndecided) {
      out_ << "  Normalforma: a lepeskorlaton belul nem dolt el.\n";
    } else {
      out_ << "  Normalforma: " << normal_form_name(design.normalForm) << '\n';
    }
    // Points at the witness of the last failed form, not of the last form looked at. It stays
    // valid because the violations live in `design`. Index f means BCNF, 3NF, 2NF in `fails`,
    // `violations` and kForms alike, so the three must keep one order.
    const Violation* previous = nullptr;
    static const char* const kForms[3] = {"BCNF", "3NF", "2NF"};
    for (int f = 0; f < 3; ++f) {
      if (!design.fails[f]) continue;
      const Violation& v = design.violations[f];
      out_ << "  Nem " << kForms[f] << ": ";
      const bool same = previous && same_witness(*previous, v);
      if (same) {
        out_ << "ugyanez a fuggoseg (" << dependency(v) << ");\n    ";
      } else {
        out_ << dependency(v) << " ervenyes a semaban,\n    de ";
      }
      const std::string left = set(v.left);
      // Each form is refuted by different fields: BCNF by the name outside the closure, 3NF by
      // that name and a non-prime right side, 2NF by the key that properly contains the left side.
      if (f == 0) {
        out_ << left << " nem szuperkulcs: lezartjabol hianyzik " << text_.name(v.outside) << ".\n";
      } else if (f == 1) {
        out_ << left << " nem szuperkulcs (lezartjabol hianyzik " << text_.name(v.outside)
             << "), es " << text_.name(v.right) << " nem elsodleges.\n";
      } else {
        out_ << left << " a(z) " << set(v.key) << " kulcs valodi resze, es " << text_.name(v.right)
             << " nem elsodleges (reszleges fuggoseg).\n";
      }
      // If BCNF and 3NF fail on the same A -> B with the same steps, the derivation appears under
      // BCNF only.
      if (!same) derivation(v);
      previous = &v;
    }
  }

  // The header gives the number of keys found, even when fewer are printed: 25 keys read as 25,
  // followed by a note that the first 20 are shown. If the search stopped early, that number is
  // only a lower bound, and the text says whether the step budget or the key limit stopped it.
  void keys(const SchemaDesign& design) {
    const std::size_t count = design.keys.size();
    const std::size_t shown = std::min(count, kKeysShown);
    out_ << "  Kulcsok (" << count;
    if (!design.keysComplete)
      out_ << " felsorolva, de tobb is lehet; "
           << (design.budgetSpent ? "a lepeskorlat elfogyott" : "a korlat: --keys=N");
    if (shown < count) out_ << "; az elso " << shown;
    out_ << ")";
    std::vector<std::string> texts;
    std::size_t width = 0;
    for (std::size_t k = 0; k < shown; ++k) {
      texts.push_back(set(design.keys[k]));
      // Two is added for the ", " after each key, the last one included. Three keys like "{A, B}"
      // take 3 * (6 + 2) = 24 and share a line; eight take 64, over the limit of 60, and get a
      // line each. Sizes are in bytes, so names with multi-byte characters reach the limit sooner.
      width += texts.back().size() + 2;
    }
    if (width <= kKeyLineWidth) {
      out_ << (texts.empty() ? "" : ": ");
      for (std::size_t k = 0; k < texts.size(); ++k) out_ << (k ? ", " : "") << texts[k];
      out_ << '\n';
      return;
    }
    out_ << ":\n";
    for (const std::string& key : texts) out_ << "    " << key << '\n';
  }

  std::string dependency(const Violation& v) const {
    std::string text = text_.list(v.left) + " -> ";
    text += text_.name(v.right);
    return text;
  }

  // Replays how the closure of the left side grows. From Z = {A}, the dependencies A -> B and B ->
  // C give step 1 adding B and step 2 adding C. The steps must keep their order, since a later one
  // may need names added earlier.
  void derivation(const Violation& v) {
    out_ << "    Levezetes: Z = {" << text_.list(v.left, ProblemText::kListedNames) << "}\n";
    std::size_t number = 0;
    for (const DesignStep& step : v.steps) {
      // Tested before the increment, so `number` is the count already printed and a derivation of
      // exactly kShownSteps steps gets no closing remark.
      if (number == ProblemText::kShownSteps) {
        out_ << "      " << ProblemText::moreSteps(v.steps.size() - number) << '\n';
        break;
      }
      out_ << "      " << ++number << ". "
           << text_.dependency(step.dependency, ProblemText::kListedNames) << " ("
           << text_.dependencyLine(step.dependency)
           << "): bal oldala Z-ben van, ad: " << text_.list(step.adds, ProblemText::kListedNames)
           << '\n';
    }
  }

  void cover() {
    out_ << "\nMinimalis fedes: egyenerteku a fuggosegekkel, jobb oldalan egy-egy nev, es\n"
            "sem fuggoseg, sem bal oldali nev nem hagyhato el belole. Feladatfajlba\n"
            "masolhato sorai:\n";
    // The flag is tested before the list: an empty list from an unfinished run would otherwise
    // read as "no nontrivial dependency". synthesis() and bcnf() keep the same order.
    if (!account_.coverDone) {
      out_ << "(a lepeskorlat elfogyott, mielott elkeszult)\n";
      return;
    }
    if (account_.cover.empty()) out_ << "(nincs nem trivialis fuggoseg)\n";
    for (const CoverDependency& d : account_.cover) {
      std::string left;
      for (std::size_t k = 0; k < d.left.size(); ++k) {
        if (k > 0) left += ", ";
        left += text_.name(d.left[k]);
      }
      // An empty left side drops the leading blank: A, B and C give "A, B -> C", while no names
      // and C give "-> C".
      out_ << left << (left.empty() ? "-> " : " -> ") << text_.name(d.right) << '\n';
    }
  }

  // Has no limit, unlike the explained schemas, because a shortened list could not be pasted as a
  // whole decomposition.
  void schemaLines(const std::vector<NameList>& schemas) {
    for (const NameList& schema : schemas) out_ << schemaLine(schema) << '\n';
  }

  void synthesis() {
    out_ << "\n3NF szintezis a minimalis fedesbol: veszteseg nelkul osszekapcsolhato,\n"
            "megorzi a fuggosegeket, minden semaja 3NF, es egyik sem resze egy masiknak.\n"
            "Semasorai:\n";
    if (!account_.synthesisDone) {
      out_ << "(a lepeskorlat elfogyott, mielott elkeszult)\n";
      return;
    }
    if (account_.synthesis.empty()) out_ << "(nincs sema: nincs nev)\n";
    schemaLines(account_.synthesis);
  }

  void bcnf() {
    out_ << "\nBCNF felbontas az osszes nevbol: veszteseg nelkul osszekapcsolhato, es minden\n"
            "semaja BCNF. Semasorai:\n";
    if (!account_.bcnfDone) {
      out_ << "(a lepeskorlat elfogyott, mielott elkeszult)\n";
      return;
    }
    if (account_.bcnf.empty()) out_ << "(nincs sema: nincs nev)\n";
    schemaLines(account_.bcnf);
    // Reached only when the decomposition is complete, so an empty list here does mean that
    // nothing was lost.
    if (account_.bcnfLost.empty()) {
      out_ << "Minden fuggoseget megoriz.\n";
      return;
    }
    out_ << "Nem orzi meg ezeket a fuggosegeket:\n";
    const std::size_t shown = std::min(account_.bcnfLost.size(), ProblemText::kExplained);
    for (std::size_t k = 0; k < shown; ++k) {
      // The list holds dependency indices; dependencyLine() turns one into its place in the
      // problem file.
      const int index = account_.bcnfLost[k];
      out_ << "  " << text_.dependency(index, ProblemText::kListedNames) << " ("
           << text_.dependencyLine(index) << ")\n";
    }
    if (shown < account_.bcnfLost.size())
      out_ << "  " << ProblemText::notExplained(account_.bcnfLost.size() - shown, "fuggoseg")
           << '\n';
  }

  // The order of the cases matters. An unfinished repair is reported first, then added schemas. An
  // empty repair does not by itself show that none is needed, so that sentence also requires the
  // analysis to have found the schemas both preserving and lossless; otherwise the text says there
  // is no repair.
  void repair() {
    if (!account_.repairDone) {
      out_ << "\nJavitas: a lepeskorlat elfogyott, mielott elkeszult.\n";
    } else if (!account_.repair.empty()) {
      out_ << "\nJavitas: a feladat semai ezekkel a sorokkal kiegeszitve megorzik az osszes\n"
              "fuggoseget, es veszteseg nelkul osszekapcsolhatok:\n";
      schemaLines(account_.repair);
    } else if (analysis_.preserved && analysis_.lossless.lossless) {
      out_ << "\nJavitas: nem kell; a feladat semai megorzik az osszes fuggoseget, es\n"
              "veszteseg nelkul osszekapcsolhatok.\n";
    } else {
      out_ << "\nJavitas: nincs.\n";
    }
  }

  const Analysis& analysis_;
  const DesignAccount& account_;
  const ProblemText& text_;
  TextStream& out_;
};

}  // namespace

// Does not flush `out`; write_explanation does that after this last section.
void explain_design(const ProblemText& text, const Analysis& analysis, TextStream& out) {
  DesignExplainer(text, analysis, out).write();
}

}  // namespace depkeep
