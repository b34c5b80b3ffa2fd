#ifndef DEPKEEP_DESIGN_DESIGN_ACCOUNT_H_
#define DEPKEEP_DESIGN_DESIGN_ACCOUNT_H_

// What the design account answers about a problem's schemas, and what
// proves each answer: keys, normal forms with their witnesses, a minimal
// cover of the dependencies, and decompositions built from it.
//
// Throughout, X+ is the closure of X under all the problem's dependencies,
// and what holds in a schema R is X -> (X+ & R) for every X inside R.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "problem/NameTable.h"

namespace depkeep {

using NameList = std::vector<NameId>;

// The normal forms, weakest first; every schema is at least in 1NF.
enum class NormalForm { kUndecided, k1NF, k2NF, k3NF, kBCNF };

// The form's usual name ("BCNF", "3NF", "2NF", "1NF"), or null when undecided.
inline const char* normal_form_name(NormalForm form) {
  switch (form) {
    case NormalForm::k1NF:
      return "1NF";
    case NormalForm::k2NF:
      return "2NF";
    case NormalForm::k3NF:
      return "3NF";
    case NormalForm::kBCNF:
      return "BCNF";
    case NormalForm::kUndecided:
      break;
  }
  return nullptr;
}

// One step of a derivation of A from X under all the dependencies: the
// dependency at `dependency` (an index, from 0), whose left side lies in
// what X reached so far, adds `adds`, names of its right side.
struct DesignStep {
  int dependency = 0;
  NameList adds;
};

// A dependency X -> A that holds in schema R and breaks a normal form:
// A lies in R and in X+ but not in X, the steps derive it from X, and
// `outside` is a name of R outside X+, so X is no superkey of R. For 3NF
// and 2NF, A is non-prime (no key of R holds it); for 2NF, X is a proper
// part of `key`, a key of R.
struct Violation {
  NameList left;  // X, ascending ids
  NameId right = NameTable::kNoName;
  NameId outside = NameTable::kNoName;
  NameList key;  // 2NF only
  std::vector<DesignStep> steps;
};

// A witness for each form a schema fails, kept by form: [0] BCNF, [1]
// 3NF, [2] 2NF. Most schemas of a large problem fail none, so the three
// are made only when one is first written: one that fails nothing takes a
// pointer, not three witnesses of 80 bytes (100,000 schemas of two names
// peaked at 87 MiB with `--json`, now 65). Reading a witness never made
// gives an empty one.
class FormViolations {
 public:
  FormViolations() = default;
  FormViolations(const FormViolations& other) : held_(copy(other)) {}
  FormViolations& operator=(const FormViolations& other) {
    if (this != &other) held_ = copy(other);
    return *this;
  }
  FormViolations(FormViolations&&) noexcept = default;
  FormViolations& operator=(FormViolations&&) noexcept = default;
  ~FormViolations() = default;

  Violation& operator[](std::size_t form) {
    if (!held_) held_ = std::make_unique<std::array<Violation, 3>>();
    return (*held_)[form];
  }
  const Violation& operator[](std::size_t form) const {
    static const Violation kNone;
    return held_ ? (*held_)[form] : kNone;
  }

 private:
  static std::unique_ptr<std::array<Violation, 3>> copy(const FormViolations& other) {
    return other.held_ ? std::make_unique<std::array<Violation, 3>>(*other.held_) : nullptr;
  }

  std::unique_ptr<std::array<Violation, 3>> held_;
};

// One schema (or the universe) judged.
struct SchemaDesign {
  // Its keys, each ascending, in the order found; cut at the limit (or by
  // the budget) when `keysComplete` is false.
  std::vector<NameList> keys;
  bool keysComplete = true;
  // The highest form it reaches, or kUndecided when the budget ran out
  // first; then the violations below are the forms known to fail.
  NormalForm normalForm = NormalForm::kUndecided;
  // A witness for each form the schema fails; kept by form: [0] BCNF, [1]
  // 3NF, [2] 2NF. `fails[f]` tells whether that form's witness is set.
  std::array<bool, 3> fails{};
  FormViolations violations;
  // The step budget (DesignLimits::budget) ran out: the keys listed are
  // cut, or a form is left undecided, for want of steps rather than by
  // the key limit.
  bool budgetSpent = false;
};

// A dependency of the minimal cover: one name on the right.
struct CoverDependency {
  NameList left;  // ascending ids
  NameId right = NameTable::kNoName;
};

struct DesignAccount {
  // Every name of the problem, of schemas and of dependencies, in
  // first-seen order (the name table's order), judged as one schema.
  NameList universe;
  SchemaDesign universeDesign;
  // One a schema line, in file order.
  std::vector<SchemaDesign> schemas;
  // By schema line, where it is given: the earlier line (an index, from 0)
  // that it repeats word for word and whose judgement it has, or -1.
  std::vector<int> sameAs;
  // Equivalent to the dependencies; each right side one name; no left name
  // and no dependency can be dropped.
  std::vector<CoverDependency> cover;
  // The 3NF synthesis from the cover: lossless, preserving, each schema in
  // 3NF, none inside another.
  std::vector<NameList> synthesis;
  // A lossless decomposition of the universe, each schema in BCNF, and the
  // dependencies (indexes, from 0, ascending) that it does not preserve.
  std::vector<NameList> bcnf;
  std::vector<int> bcnfLost;
  // Schemas to add to the problem's own so that together they preserve
  // every dependency and join losslessly: none when they already do.
  std::vector<NameList> repair;
  // False when the account's step budget (DesignLimits::totalBudget) ran
  // out: then each part it did not finish (cover, synthesis, bcnf with
  // bcnfLost, repair) is left empty and its flag below is false, and each
  // schema it did not reach is undecided with `budgetSpent` set.
  bool complete = true;
  bool coverDone = true;
  bool synthesisDone = true;
  bool bcnfDone = true;
  bool repairDone = true;
};

// How far the design account may search; budgets count steps, never time,
// so the same input gives the same account everywhere.
struct DesignLimits {
  std::size_t maxKeys = 1000;  // keys listed a schema
  // Steps (names taken up and dependencies counted in closures, sets
  // compared) the keys and forms of one schema may take.
  std::uint64_t budget = 20'000'000;
  // Steps the whole account may take, all schemas and designs together.
  std::uint64_t totalBudget = 50'000'000;
  // Whether a large problem's account may use threads beside the caller's;
  // the answers are the same either way.
  bool sideThreads = true;
};

}  // namespace depkeep

#endif  // DEPKEEP_DESIGN_DESIGN_ACCOUNT_H_
