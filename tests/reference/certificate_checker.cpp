/*
 * Re-derives the claims of an Analysis by simple means and returns the faults as sentences, so an
 * empty list means that the checks held. check_certificates copies the problem into sets of
 * strings, then goes through the accounts: a preserved dependency has its derivation replayed step
 * by step, a lost one has its closure recomputed as a fixpoint. Both lean on reference::close for
 * what a schema gives. The replays also collect which dependency cites which, and that graph is
 * searched for circles at the end. check_json_closures instead expands the closures written as
 * JSON, in order, and compares them with those of the Analysis.
 */
#include "reference/certificate_checker.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <map>
#include <set>

#include "reference/reference.h"

namespace depkeep {
namespace {

using NameSet = std::set<std::string>;

NameSet text_of(const AttributeSet& set) {
  NameSet names;
  for (int i = 0; i < set.count(); ++i) names.insert(set.get(i));
  return names;
}

// std::includes needs both ranges sorted alike, which NameSet ensures. An empty `names` is held by
// any z.
bool holds(const NameSet& z, const NameSet& names) {
  return std::includes(z.begin(), z.end(), names.begin(), names.end());
}

// Keeps references to the problem and the analysis, so both must outlive it. Faults and citations
// pile up in the object, which is meant for one run().
class Checker {
 public:
  Checker(const Problem& problem, const Analysis& analysis)
      : problem_(problem), analysis_(analysis), names_(*problem.decomposition->table()) {
    const Decomposition& schemas = *problem.decomposition;
    const Dependencies& dependencies = *problem.dependencies;
    for (int j = 0; j < schemas.count(); ++j) {
      schemas_.push_back(text_of(schemas.get(j)));
      reference_.schemas.emplace_back(schemas_.back().begin(), schemas_.back().end());
    }
    for (int i = 0; i < dependencies.count(); ++i) {
      const Dependency& d = dependencies.get(i);
      left_.push_back(text_of(d.left()));
      right_.push_back(text_of(d.right()));
      reference_.fds.push_back({{left_.back().begin(), left_.back().end()},
                                {right_.back().begin(), right_.back().end()}});
    }
  }

  std::vector<std::string> run() {
    const auto count = static_cast<int>(left_.size());
    // Must come first: the methods below index the accounts by dependency number and test that
    // number only against left_.
    if (analysis_.dependencies.size() != left_.size()) return {"wrong number of accounts"};
    bool all = true;
    for (int i = 0; i < count; ++i) {
      const DependencyAccount& account = analysis_.dependencies[static_cast<std::size_t>(i)];
      all = all && account.preserved;
      if (account.preserved) {
        checkDerivation(i, account);
      } else {
        checkLost(i, account);
      }
    }
    // With no dependencies `all` stays true, so an empty list must be reported as preserved. The
    // -1 marks a fault of the whole analysis.
    if (all != analysis_.preserved) fault(-1, "overall verdict is not the conjunction");
    // Has to follow the loop, which fills cites_.
    checkCitationsAcyclic();
    return faults_;
  }

 private:
  void fault(int i, const std::string& what) {
    faults_.push_back("dependency " + std::to_string(i) + ": " + what);
  }

  NameSet text_of_ids(const std::vector<NameId>& ids) const {
    NameSet names;
    for (NameId id : ids) names.insert(std::string(names_.name(id)));
    return names;
  }

  // (Z & R)+ & R under all the dependencies, by the literal closure.
  NameSet schema_gives(const NameSet& z, const NameSet& schema) const {
    reference::Names seed;
    // Only names inside the schema seed the closure, but the closure may pass through names
    // outside it. With Z = {A, C}, R = {A, B}, A -> C and C -> B, the seed is {A}, its closure {A,
    // B, C}, and the result {A, B}.
    for (const auto& a : z)
      if (schema.count(a)) seed.push_back(a);
    NameSet gives;
    for (const auto& a : reference::close(reference_.fds, seed))
      if (schema.count(a)) gives.insert(a);
    return gives;
  }

  // Z starts as the left side, and a step is judged on Z as it stood before that step. For A -> C,
  // steps adding B and then C end with {A, B, C}, which holds the right side. A derivation without
  // steps passes only when the right side lies in the left.
  void checkDerivation(int i, const DependencyAccount& account) {
    NameSet z = left_[static_cast<std::size_t>(i)];
    for (const ProofStep& step : derivation(problem_, account, i)) {
      const NameSet adds = text_of_ids(step.adds);
      // The set merges repeated names, so a step listing B twice shows as one name against two
      // ids.
      if (adds.empty() || adds.size() != step.adds.size())
        fault(i, "a step adds no name, or twice");
      for (const auto& a : adds)
        if (z.count(a)) fault(i, "a step adds " + a + ", which Z holds");
      if (!stepHolds(i, step, adds, z, 0)) return;
      // Recorded only after stepHolds has found the index in range, since the search for circles
      // uses it as a subscript. Citations inside replayed steps are left to the cited dependency's
      // own check.
      if (step.kind != ProofStep::Kind::kSchema) cites_.emplace_back(i, step.index);
      z.insert(adds.begin(), adds.end());
    }
    if (!holds(z, right_[static_cast<std::size_t>(i)])) fault(i, "Y is not in Z at the end");
  }

  // Whether `step` of the derivation of dependency i may add `adds` to `z`
  // (a fault for each way it may not); false when it names nothing. A
  // replay checks the replayed steps on Z as they grow it, `depth` deep.
  bool stepHolds(int i, const ProofStep& step, const NameSet& adds, const NameSet& z, int depth) {
    if (step.kind == ProofStep::Kind::kSchema) {
      if (step.index < 0 || static_cast<std::size_t>(step.index) >= schemas_.size()) {
        fault(i, "no such schema");
        return false;
      }
      if (!holds(schema_gives(z, schemas_[static_cast<std::size_t>(step.index)]), adds))
        fault(i, "schema " + std::to_string(step.index) + " does not give what it adds");
      return true;
    }
    const auto c = static_cast<std::size_t>(step.index);
    if (step.index < 0 || c >= left_.size()) {
      fault(i, "no such dependency");
      return false;
    }
    // Whether the cited dependency is rightly called preserved is tested when run() reaches its
    // own account.
    if (!analysis_.dependencies[c].preserved) {
      fault(i, "cites a lost dependency");
      return true;
    }
    // Once the cited left side is in Z, the whole cited derivation applies to Z. A derivation step
    // may then add anything reached on the way, a dependency step only names of the right side: if
    // A -> D was derived through B, the first may add B and D, the second just D.
    if (step.kind == ProofStep::Kind::kDependency || step.from == 0) {
      if (!holds(z, left_[c])) fault(i, "cites a dependency whose left side is not in Z");
      if (step.kind == ProofStep::Kind::kDependency && !holds(right_[c], adds))
        fault(i, "adds names outside the cited right side");
      if (step.kind == ProofStep::Kind::kDerivation && !holds(reached(step.index), adds))
        fault(i, "adds names that the cited derivation did not reach");
      return true;
    }
    // Replays the cited derivation from step `from` on.
    const std::vector<ProofStep> steps =
        derivation(problem_, analysis_.dependencies[c], static_cast<int>(c));
    // `from` counts from 1: with five steps, 3 replays the last three, 5 only the last, and 6 is
    // refused.
    if (step.from < 1 || static_cast<std::size_t>(step.from) > steps.size()) {
      fault(i, "replays from no such step");
      return true;
    }
    // A replayed step may itself be a replay. Nesting deeper than the number of dependencies must
    // repeat one, so this ends a recursion that would otherwise never return; the search for
    // circles runs too late to do so.
    if (depth > static_cast<int>(left_.size())) {
      fault(i, "replays go round in a circle");
      return true;
    }
    // A copy, because the caller's z gains only the names the step lists. The cited left side need
    // not be in it; the replayed steps just have to hold here.
    NameSet replayed = z;
    for (std::size_t k = static_cast<std::size_t>(step.from) - 1; k < steps.size(); ++k) {
      const NameSet stepAdds = text_of_ids(steps[k].adds);
      const std::size_t before = faults_.size();
      // False means a step that names nothing; other failures return true and show only as a
      // longer fault list, so both are tested.
      if (!stepHolds(i, steps[k], stepAdds, replayed, depth + 1) || faults_.size() > before) {
        fault(i, "a replayed step of dependency " + std::to_string(c) + " does not hold here");
        return true;
      }
      replayed.insert(stepAdds.begin(), stepAdds.end());
    }
    if (!holds(replayed, adds)) fault(i, "adds names that the replayed steps did not add");
    return true;
  }

  // What the derivation of dependency c reached: its left side and what
  // its steps added, as they are written.
  NameSet reached(int c) const {
    NameSet z = left_[static_cast<std::size_t>(c)];
    const DependencyAccount& account = analysis_.dependencies[static_cast<std::size_t>(c)];
    for (const ProofStep& step : derivation(problem_, account, c)) {
      // Taken unchecked: the steps of c are verified when run() comes to c itself.
      const NameSet adds = text_of_ids(step.adds);
      z.insert(adds.begin(), adds.end());
    }
    return z;
  }

  void checkLost(int i, const DependencyAccount& account) {
    const auto index = static_cast<std::size_t>(i);
    // The smallest set holding X that no schema adds to, by rounds.
    NameSet z = left_[index];
    for (bool grew = true; grew;) {
      grew = false;
      // A later schema can give a name an earlier one needs, hence the rounds. With schemas {B, C}
      // and {A, B}, A -> B, B -> C and X = {A}, round one adds B, round two C, and round three
      // nothing. The insertion stands left of || so that it happens even when `grew` is already
      // true.
      for (const NameSet& schema : schemas_)
        for (const auto& a : schema_gives(z, schema)) grew = z.insert(a).second || grew;
    }
    if (!account.closure) {
      fault(i, "no closure");
      return;
    }
    const std::vector<NameId> closure = account.closure->names();
    if (text_of_ids(closure) != z) fault(i, "closure is not the fixpoint");
    if (closure.size() != z.size()) fault(i, "closure lists a name twice");
    NameSet missing;
    for (const auto& a : right_[index])
      if (!z.count(a)) missing.insert(a);
    if (missing.empty()) fault(i, "lost, but Y lies in the fixpoint");
    // The sizes are compared too, as a name listed twice would vanish in the set.
    if (text_of_ids(account.missing) != missing || account.missing.size() != missing.size())
      fault(i, "missing names are not Y's names outside Z");
  }

  // Dependencies that cite each other could each pass step by step and yet prove nothing. If 0
  // cites 1 and 1 cites 0, the search goes from 0 to 1, finds 0 still on the path and faults 1. A
  // dependency citing itself is caught the same way.
  void checkCitationsAcyclic() {
    // Depth-first search over the citation graph; a back edge is a circle.
    const std::size_t n = left_.size();
    std::vector<std::vector<int>> edges(n);
    for (const auto& [from, to] : cites_) edges[static_cast<std::size_t>(from)].push_back(to);
    std::vector<int> state(n, 0);  // 0 new, 1 on the path, 2 done
    for (std::size_t root = 0; root < n; ++root) {
      if (state[root] != 0) continue;
      std::vector<std::pair<std::size_t, std::size_t>> path{{root, 0}};
      state[root] = 1;
      while (!path.empty()) {
        // References into the last element of `path`: emplace_back below may move the elements, so
        // neither is used after it.
        auto& [v, next] = path.back();
        if (next < edges[v].size()) {
          const auto w = static_cast<std::size_t>(edges[v][next++]);
          if (state[w] == 1) fault(static_cast<int>(v), "citations go round in a circle");
          if (state[w] == 0) {
            state[w] = 1;
            path.emplace_back(w, 0);
          }
        } else {
          state[v] = 2;
          path.pop_back();
        }
      }
    }
  }

  const Problem& problem_;
  const Analysis& analysis_;
  const NameTable& names_;
  reference::Problem reference_;
  // schemas_ is indexed by schema number, left_ and right_ by dependency number, as in the
  // problem.
  std::vector<NameSet> schemas_, left_, right_;
  // Pairs of citing and cited dependency.
  std::vector<std::pair<int, int>> cites_;
  std::vector<std::string> faults_;
};

// The names of a JSON array of strings; false when it is not one.
bool json_names(const rapidjson::Value& value, NameSet& names) {
  if (!value.IsArray()) return false;
  for (const auto& name : value.GetArray()) {
    if (!name.IsString()) return false;
    // Adds to what `names` already holds, which lets the caller apply "adds" straight onto a base
    // closure.
    names.emplace(name.GetString(), name.GetStringLength());
  }
  return true;
}

}  // namespace

std::vector<std::string> check_certificates(const Problem& problem, const Analysis& analysis) {
  return Checker(problem, analysis).run();
}

// Compares the JSON with the analysis without proving the closures again. Needs an account for
// each dependency and a closure in each lost one, which check_certificates reports on.
std::vector<std::string> check_json_closures(const Problem& problem, const Analysis& analysis,
                                             const std::string& json) {
  std::vector<std::string> faults;
  rapidjson::Document document;
  document.Parse(json.c_str(), json.size());
  if (document.HasParseError() || !document.IsObject()) return {"not a JSON object"};
  const auto first = document.MemberBegin();
  if (first == document.MemberEnd() || first->name != "format" || !first->value.IsInt() ||
      first->value.GetInt() != 5)
    faults.emplace_back("\"format\": 5 is not the first key");
  const auto entries = document.FindMember("dependencies");
  const Dependencies& dependencies = *problem.dependencies;
  if (entries == document.MemberEnd() || !entries->value.IsArray() ||
      entries->value.Size() != static_cast<rapidjson::SizeType>(dependencies.count()))
    return {"no entry for every dependency"};
  const NameTable& table = *dependencies.table();
  std::map<std::int64_t, NameSet> lostZ;  // by line, expanded
  for (int i = 0; i < dependencies.count(); ++i) {
    const auto& entry = entries->value[static_cast<rapidjson::SizeType>(i)];
    const DependencyAccount& account = analysis.dependencies[static_cast<std::size_t>(i)];
    const std::int64_t line = dependencies.lineNumber(i);
    auto fault = [&](const std::string& what) {
      faults.push_back("line " + std::to_string(line) + ": " + what);
    };
    // The order matters: RapidJSON's operator[] asserts that the member exists. An entry skipped
    // here never enters lostZ, so later references to its line are faults as well.
    if (!entry.IsObject() || !entry.HasMember("line") || !entry["line"].IsInt64() ||
        entry["line"].GetInt64() != line) {
      fault("no entry of its line");
      continue;
    }
    if (account.preserved) {
      if (entry.HasMember("closure")) fault("a preserved dependency with a closure");
      continue;
    }
    if (!entry.HasMember("closure")) {
      fault("no closure");
      continue;
    }
    const rapidjson::Value& closure = entry["closure"];
    NameSet z;
    if (closure.IsObject()) {
      const auto of = closure.FindMember("of");
      const auto adds = closure.FindMember("adds");
      const auto drops = closure.FindMember("drops");
      const bool dropping = drops != closure.MemberEnd();
      // The exact member count rules out keys besides "of", "adds" and an optional "drops".
      if (of == closure.MemberEnd() || !of->value.IsInt64() || adds == closure.MemberEnd() ||
          closure.MemberCount() != (dropping ? 3u : 2u)) {
        fault("a reference without \"of\" and \"adds\"");
        continue;
      }
      // Only lines already written, and lost, are known here: a reference
      // forward or to a preserved dependency finds nothing.
      const auto base = lostZ.find(of->value.GetInt64());
      if (base == lostZ.end()) {
        fault("refers to no earlier lost dependency");
        continue;
      }
      // Copied, since several closures may refer to the same base. Drops go before adds: base {A,
      // B, C} with drops [C] and adds [D] expands to {A, B, D}.
      z = base->second;
      if (dropping) {
        NameSet dropped;
        if (!json_names(drops->value, dropped) || dropped.empty()) fault("drops no list of names");
        for (const std::string& name : dropped)
          if (z.erase(name) == 0) fault("drops a name its base lacks");
      }
      if (!json_names(adds->value, z)) fault("adds no list of names");
    } else if (!json_names(closure, z)) {
      fault("a closure that is neither a list of names nor a reference");
      continue;
    }
    NameSet expected;
    for (NameId id : account.closure->names()) expected.insert(std::string(table.name(id)));
    if (z != expected) fault("the closure, expanded, is not Z");
    // Stored as the JSON gives it, even after a mismatch, so later references expand from what was
    // written.
    lostZ.emplace(line, std::move(z));
  }
  return faults;
}

}  // namespace depkeep
