/*
 * Judges a design account by brute force, with each set of names held as a bit mask and each
 * dependency as a pair of masks. The constructor numbers the names and builds the rules. After
 * that run() takes the account's parts in turn: each check turns ids into masks, works out the
 * answer again from the rules, and adds what differs to one shared fault list. Decompositions are
 * also turned back into text, so that the reference functions can test joins and preservation.
 * Most faults do not stop the run, so one bad entry may be reported more than once.
 */
#include "reference/design_checker.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include "reference/lossless_reference.h"
#include "reference/model.h"
#include "reference/reference.h"

namespace depkeep {
namespace {

using Mask = std::uint32_t;  // a set of names, a bit each, in first-seen order

// An empty left side lies inside every set, so close() applies such a rule to any start.
struct Rule {
  Mask left, right;
};

// True for an empty `part`, so a caller holding a mask from bit() must test it for 0 first where a
// real name is required.
bool inside(Mask part, Mask whole) { return (part & ~whole) == 0; }

// Repeats full passes until one adds nothing, since a rule may be enabled by a later one. With the
// rules B -> C, A -> B and x = {A}, the first pass adds B, the second C, and the third ends the
// loop.
Mask close(Mask x, const std::vector<Rule>& rules) {
  for (bool grew = true; grew;) {
    grew = false;
    for (const Rule& rule : rules)
      if (inside(rule.left, x) && !inside(rule.right, x)) {
        x |= rule.right;
        grew = true;
      }
  }
  return x;
}

// Every subset of `r`, the empty one and `r` included.
template <typename Visit>
void for_subsets(Mask r, Visit visit) {
  // Subtracting 1 and masking with r gives the next smaller subset: r = 101 visits 101, 100, 001,
  // 000. The test for 0 comes after the visit, so the empty set is seen and x - 1 never wraps back
  // round to r.
  for (Mask x = r;; x = (x - 1) & r) {
    visit(x);
    if (x == 0) break;
  }
}

// A schema judged by the definitions.
struct Judged {
  std::vector<Mask> keys;
  // The union of all keys; complete only once every subset has been visited, so the form tests
  // must come after that loop.
  Mask prime = 0;
  NormalForm form = NormalForm::kBCNF;
};

// Closes every subset of r, up to 2^12 of them under the name limit. Closures run under all the
// rules and are cut to r only at the end, so a dependency that holds through names outside r still
// counts.
Judged judge(Mask r, const std::vector<Rule>& rules) {
  std::map<Mask, Mask> closure;  // X -> X+ & R, for every X inside R
  for_subsets(r, [&](Mask x) { closure[x] = close(x, rules) & r; });
  auto superkey = [&](Mask x) { return closure.at(x) == r; };
  Judged judged;
  for_subsets(r, [&](Mask k) {
    if (!superkey(k)) return;
    // Dropping one name at a time is enough: closures only grow with their start, so if any proper
    // part were a superkey, some part lacking just one name would be too. `bits & -bits` picks the
    // lowest name left.
    for (Mask bits = k; bits; bits &= bits - 1)
      if (superkey(k & ~(bits & -bits))) return;
    judged.keys.push_back(k);
    judged.prime |= k;
  });
  bool bcnf = true, third = true, second = true;
  for (const auto& [x, reached] : closure) {
    // What passes this line determines something new without being a superkey, which breaks BCNF.
    // For ABC with AB -> C and C -> B the keys are AB and AC; C reaches B and is no superkey, so
    // BCNF fails, but B is prime, so 3NF holds.
    if (reached == x || superkey(x)) continue;
    bcnf = false;
    if (!inside(reached & ~x, judged.prime)) third = false;
  }
  for (Mask k : judged.keys)
    for_subsets(k, [&](Mask x) {
      // Only proper parts of a key matter here, the empty set among them; a non-prime name reached
      // from one breaks 2NF.
      if (x != k && !inside(closure.at(x) & ~x, judged.prime)) second = false;
    });
  // The strongest form that holds wins, so the tests must stay in this order: a schema in BCNF
  // also passes the two below it.
  judged.form = bcnf     ? NormalForm::kBCNF
                : third  ? NormalForm::k3NF
                : second ? NormalForm::k2NF
                         : NormalForm::k1NF;
  return judged;
}

// Keeps references to the account and the name table, so both must outlive the checker; the model
// is its own copy.
class DesignChecker {
 public:
  DesignChecker(const Problem& problem, const DesignAccount& account, const DesignLimits& limits)
      : account_(account),
        limits_(limits),
        table_(*problem.dependencies->table()),
        model_(reference::model_of(problem)) {
    // The size is read before the push, so a name's bit number is also its index in universe_. A
    // name seen before changes nothing.
    auto see = [&](const reference::Names& names) {
      for (const std::string& name : names)
        if (bit_.emplace(name, static_cast<int>(universe_.size())).second)
          universe_.push_back(name);
    };
    // Schemas go first, then each dependency's left side before its right. checkUniverse()
    // compares the account with this order, so changing it changes what is accepted.
    for (const reference::Names& schema : model_.schemas) see(schema);
    for (const reference::Fd& fd : model_.fds) {
      see(fd.left);
      see(fd.right);
    }
    // Leaves before any mask is built, as a shift by 32 or more would not fit Mask. rules_ is then
    // empty, and run() must test the same limit before it uses them.
    if (universe_.size() > kDesignCheckNames) return;
    all_ = (Mask{1} << universe_.size()) - 1;
    for (const reference::Fd& fd : model_.fds) rules_.push_back({mask(fd.left), mask(fd.right)});
  }

  std::vector<std::string> run() {
    if (universe_.size() > kDesignCheckNames) return {"too many names to check by brute force"};
    checkUniverse();
    // Entries are matched to schema lines by index, so with a different count none of them is
    // compared.
    if (account_.schemas.size() != model_.schemas.size()) {
      fault("design", "one judged schema a schema line expected");
    } else {
      for (std::size_t j = 0; j < model_.schemas.size(); ++j)
        checkSchema("schema line " + std::to_string(j + 1), mask(model_.schemas[j]),
                    account_.schemas[j]);
    }
    checkSchema("universe", all_, account_.universeDesign);
    checkCover();
    checkSynthesis();
    checkBcnf();
    checkRepair();
    return faults_;
  }

 private:
  void fault(const std::string& where, const std::string& what) {
    faults_.push_back(where + ": " + what);
  }

  // at() throws for an unknown name, so this is only for names from the model or from modelOf(),
  // not for names read from the account.
  Mask mask(const reference::Names& names) const {
    Mask m = 0;
    for (const std::string& name : names) m |= Mask{1} << bit_.at(name);
    return m;
  }

  // The name behind an id of the account, as text; "" when it is none.
  std::string text(NameId id) const {
    return id < table_.size() ? std::string(table_.name(id)) : std::string();
  }

  // The bit of an account's name; 0 (with a fault) for no name of the problem.
  Mask bit(NameId id, const std::string& where) {
    const auto found = bit_.find(text(id));
    if (id >= table_.size() || found == bit_.end()) {
      fault(where, "a name that is no name of the problem");
      return 0;
    }
    return Mask{1} << found->second;
  }

  // The names of an account's list, each once, and in ascending ids where
  // the account promises that order.
  Mask set(const NameList& ids, const std::string& where, bool ascending = true) {
    Mask m = 0;
    for (NameId id : ids) {
      const Mask b = bit(id, where);
      if (m & b) fault(where, "a list with a name twice");
      m |= b;
    }
    // is_sorted lets equal neighbours pass; the mask test above is what catches repeats.
    if (ascending && !std::is_sorted(ids.begin(), ids.end()))
      fault(where, "a list of names not ascending");
    return m;
  }

  std::string names(Mask m) const {
    std::string listed = "{";
    for (std::size_t b = 0; b < universe_.size(); ++b)
      if (m >> b & 1) listed += (listed.size() > 1 ? ", " : "") + universe_[b];
    return listed + "}";
  }

  void checkUniverse() {
    std::vector<std::string> given;
    for (NameId id : account_.universe) given.push_back(text(id));
    if (given != universe_) fault("universe", "not every name in first-seen order");
  }

  void checkSchema(const std::string& where, Mask r, const SchemaDesign& design) {
    const Judged judged = judge(r, rules_);
    std::set<Mask> listed;
    for (const NameList& key : design.keys) {
      const Mask k = set(key, where);
      // Compared as masks, so the same key counts as a repeat whatever the order of its names.
      if (!listed.insert(k).second) fault(where, "key " + names(k) + " listed twice");
      if (!inside(k, r) ||
          std::find(judged.keys.begin(), judged.keys.end(), k) == judged.keys.end())
        fault(where, names(k) + " is no key");
    }
    if (design.keys.size() > limits_.maxKeys) fault(where, "more keys than the limit");
    // Comparing counts is enough, because a listed set that is no key has already been reported
    // above.
    if (design.keysComplete && listed.size() != judged.keys.size())
      fault(where, "keys said complete, but " + std::to_string(judged.keys.size()) + " exist");

    // Index f means the same form in kForms, `above`, design.fails, design.violations and the
    // `form` argument of checkViolation().
    static const char* const kForms[3] = {"BCNF", "3NF", "2NF"};
    const NormalForm above[3] = {NormalForm::kBCNF, NormalForm::k3NF, NormalForm::k2NF};
    if (design.normalForm != NormalForm::kUndecided) {
      if (design.normalForm != judged.form) fault(where, "wrong normal form");
      // A form needs a witness exactly when the judged form is weaker: a schema in 2NF needs them
      // against BCNF and 3NF, but not 2NF. This relies on the enumerators rising from weak to
      // strong.
      for (int f = 0; f < 3; ++f)
        if (design.fails[f] != (judged.form < above[f]))
          fault(where, std::string(design.fails[f] ? "a witness against " : "no witness against ") +
                           kForms[f]);
    }
    for (int f = 0; f < 3; ++f)
      if (design.fails[f])
        checkViolation(where + ", " + kForms[f] + " witness", r, judged, design.violations[f], f);
  }

  void checkViolation(const std::string& where, Mask r, const Judged& judged, const Violation& v,
                      int form) {
    const Mask x = set(v.left, where);
    const Mask a = bit(v.right, where);
    if (!inside(x, r)) fault(where, "the left side is not inside the schema");
    if (!a || !inside(a, r) || inside(a, x))
      fault(where, "the right name is not in the schema outside the left side");
    // Replays the steps from X alone. The set grows even after a faulty step, so later steps are
    // judged on what the account says was reached.
    Mask reached = x;
    for (const DesignStep& step : v.steps) {
      if (step.dependency < 0 || static_cast<std::size_t>(step.dependency) >= rules_.size()) {
        fault(where, "a step cites no dependency");
        return;
      }
      const Rule& rule = rules_[static_cast<std::size_t>(step.dependency)];
      const Mask adds = set(step.adds, where, false);
      if (!inside(rule.left, reached))
        fault(where, "a step's dependency has its left side outside what was reached");
      if (!inside(adds, rule.right)) fault(where, "a step adds names outside its right side");
      if (adds == 0 || (adds & reached) != 0) fault(where, "a step adds nothing new");
      reached |= adds;
    }
    if (!a || !inside(a, reached)) fault(where, "the steps do not reach the right name");
    // A name of the schema outside X's closure proves that X is no superkey, without which X -> A
    // would break no form.
    const Mask outside = bit(v.outside, where);
    if (!outside || !inside(outside, r) || inside(outside, close(x, rules_)))
      fault(where, "the outside name is not a name of the schema beyond the left side's closure");
    if (form >= 1 && a && inside(a, judged.prime)) fault(where, "the right name is prime");
    if (form == 2) {
      const Mask key = set(v.key, where);
      if (std::find(judged.keys.begin(), judged.keys.end(), key) == judged.keys.end())
        fault(where, "its key is no key");
      if (!inside(x, key) || x == key) fault(where, "the left side is no proper part of its key");
    }
  }

  void checkCover() {
    std::vector<Rule> cover;
    for (const CoverDependency& d : account_.cover) {
      const Rule rule{set(d.left, "cover"), bit(d.right, "cover")};
      // A right side that is no known name has mask 0, so it is reported here as well.
      if (inside(rule.right, rule.left)) fault("cover", "a trivial dependency");
      cover.push_back(rule);
    }
    // Equivalence is tested both ways: here the cover must imply every given dependency, and below
    // each cover dependency must follow from the given ones.
    for (std::size_t i = 0; i < rules_.size(); ++i)
      if (!inside(rules_[i].right, close(rules_[i].left, cover)))
        fault("cover", "does not imply the dependency at index " + std::to_string(i));
    for (std::size_t i = 0; i < cover.size(); ++i) {
      const Rule rule = cover[i];
      const std::string which = "cover dependency " + std::to_string(i + 1);
      if (!inside(rule.right, close(rule.left, rules_)))
        fault("cover", which + " does not follow from the dependencies");
      std::vector<Rule> others = cover;
      others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
      if (inside(rule.right, close(rule.left, others))) fault("cover", which + " is redundant");
      // Tries each left name's removal under the whole cover, this rule included. With A -> B and
      // AB -> C, dropping B leaves A, whose closure still reaches C, so B is extraneous.
      for (Mask bits = rule.left; bits; bits &= bits - 1)
        if (inside(rule.right, close(rule.left & ~(bits & -bits), cover)))
          fault("cover", which + " has an extraneous left name");
    }
  }

  // Builds a model with the account's schemas and all of the problem's dependencies. Unknown names
  // are reported and left out, and the rest are put in universe order, so mask() can take the
  // result.
  reference::Problem modelOf(const std::vector<NameList>& schemas, const std::string& where) {
    reference::Problem problem{{}, model_.fds};
    for (const NameList& schema : schemas) {
      const Mask m = set(schema, where, false);
      problem.schemas.emplace_back();
      for (std::size_t b = 0; b < universe_.size(); ++b)
        if (m >> b & 1) problem.schemas.back().push_back(universe_[b]);
    }
    return problem;
  }

  // Covers every name and joins losslessly; judges each schema.
  std::vector<Judged> checkDecomposition(const reference::Problem& problem,
                                         const std::string& where) {
    Mask covered = 0;
    std::vector<Judged> judged;
    for (const reference::Names& schema : problem.schemas) {
      covered |= mask(schema);
      judged.push_back(judge(mask(schema), rules_));
    }
    if (covered != all_) fault(where, "does not cover every name");
    // With no names at all there may be no schema, and the chase answers false for that, so the
    // join is not tested then.
    if (all_ != 0 && !reference::lossless_by_chase(problem)) fault(where, "the join is lossy");
    return judged;
  }

  void checkSynthesis() {
    const reference::Problem synthesis = modelOf(account_.synthesis, "synthesis");
    const std::vector<Judged> judged = checkDecomposition(synthesis, "synthesis");
    if (!reference::preserved_by_definition(synthesis))
      fault("synthesis", "does not preserve the dependencies");
    for (std::size_t j = 0; j < judged.size(); ++j) {
      if (judged[j].form < NormalForm::k3NF)
        fault("synthesis", "schema " + std::to_string(j + 1) + " is not in 3NF");
      // Two equal schemas lie inside each other, so both are reported.
      for (std::size_t k = 0; k < judged.size(); ++k)
        if (k != j && inside(mask(synthesis.schemas[j]), mask(synthesis.schemas[k])))
          fault("synthesis",
                "schema " + std::to_string(j + 1) + " lies inside schema " + std::to_string(k + 1));
    }
  }

  void checkBcnf() {
    const reference::Problem bcnf = modelOf(account_.bcnf, "BCNF decomposition");
    const std::vector<Judged> judged = checkDecomposition(bcnf, "BCNF decomposition");
    for (std::size_t j = 0; j < judged.size(); ++j)
      if (judged[j].form != NormalForm::kBCNF)
        fault("BCNF decomposition", "schema " + std::to_string(j + 1) + " is not in BCNF");
    // Collected as zero-based indexes in ascending order; the account's list must match in order
    // too. Losing a dependency is no fault here, only misreporting it.
    std::vector<int> lost;
    for (std::size_t i = 0; i < bcnf.fds.size(); ++i)
      if (!reference::keeps(bcnf, i)) lost.push_back(static_cast<int>(i));
    if (account_.bcnfLost != lost) fault("BCNF decomposition", "wrong lost dependencies");
  }

  void checkRepair() {
    std::size_t lost = 0;
    for (std::size_t i = 0; i < model_.fds.size(); ++i) lost += !reference::keeps(model_, i);
    const bool sound = lost == 0 && reference::lossless_by_chase(model_);
    if (sound) {
      if (!account_.repair.empty()) fault("repair", "a repair where nothing needs one");
      return;
    }
    reference::Problem repaired = modelOf(account_.repair, "repair");
    // The repair adds to the given schemas and does not replace them, so both tests below run on
    // the two together.
    repaired.schemas.insert(repaired.schemas.begin(), model_.schemas.begin(), model_.schemas.end());
    if (!reference::keeps_all(repaired))
      fault("repair", "the schemas with it do not preserve every dependency");
    if (!reference::lossless_by_chase(repaired))
      fault("repair", "the schemas with it do not join losslessly");
    // One schema for each lost dependency and one more for the join: two lost allow three, and
    // none lost with a lossy join allows one.
    if (account_.repair.size() > lost + 1)
      fault("repair", "more schemas than one a lost dependency plus one");
  }

  const DesignAccount& account_;
  const DesignLimits limits_;
  const NameTable& table_;
  const reference::Problem model_;
  // universe_ maps a bit to its name and bit_ maps it back; the two must grow together.
  std::vector<std::string> universe_;  // the names as text, in first-seen order
  std::map<std::string, int> bit_;
  Mask all_ = 0;
  // Has the same indexes as model_.fds, which the steps' dependency numbers are also checked
  // against.
  std::vector<Rule> rules_;  // the dependencies, in file order
  std::vector<std::string> faults_;
};

}  // namespace

std::vector<std::string> check_design(const Problem& problem, const DesignAccount& account,
                                      const DesignLimits& limits) {
  return DesignChecker(problem, account, limits).run();
}

}  // namespace depkeep
