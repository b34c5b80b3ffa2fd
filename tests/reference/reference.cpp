/*
 * Answers the preservation question twice by unrelated routes, one on name lists and one on bit
 * masks, and builds the problems on which the answers can be compared. The list route grows a set
 * per dependency, calling the closure afresh for each schema; the mask route projects the
 * dependencies onto every schema first and then tests them all against the projection. The
 * generators draw solely from the engine passed in, so its state and the arguments settle the
 * problem.
 */
#include "reference/reference.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace depkeep::reference {

namespace {

bool has(const Names& set, const std::string& name) {
  return std::find(set.begin(), set.end(), name) != set.end();
}

bool has_all(const Names& set, const Names& other) {
  return std::all_of(other.begin(), other.end(), [&](const std::string& n) { return has(set, n); });
}

// Skipping names already held keeps a duplicate-free `set` so, and keeps first-seen order; the
// closures rely on both.
void add_all(Names& set, const Names& other) {
  for (const auto& n : other)
    if (!has(set, n)) set.push_back(n);
}

Names intersect(const Names& set, const Names& other) {
  Names result;
  for (const auto& n : set)
    if (has(other, n)) result.push_back(n);
  return result;
}

Names dedup(const Names& names) {
  Names result;
  add_all(result, names);
  return result;
}

}  // namespace

// Repeats passes until one adds nothing. With B -> C before A -> B and x = {A}, pass one adds B,
// pass two C, and pass three ends the loop. An empty left side always applies, even to an empty x.
Names close(const std::vector<Fd>& fds, const Names& x) {
  Names c = dedup(x);
  bool changed = true;
  while (changed) {
    changed = false;
    for (const Fd& fd : fds) {
      if (!has_all(c, fd.left)) continue;
      // Must be asked before add_all(), after which nothing would be missing and the loop would
      // stop too early.
      if (!has_all(c, fd.right)) changed = true;
      add_all(c, fd.right);
    }
  }
  return c;
}

// With schemas (A, B), (B, C) and A -> B, B -> C, C -> A, testing C -> A starts from {C}: (A, B)
// gives nothing, (B, C) gives B, and the second pass gets A from (A, B). A right side within the
// left holds without any schema; an index out of range throws.
bool keeps(const Problem& problem, std::size_t index) {
  const Fd& fd = problem.fds.at(index);
  Names z = dedup(fd.left);
  bool changed = true;
  while (changed && !has_all(z, fd.right)) {
    changed = false;
    for (const Names& schema : problem.schemas) {
      const Names t = intersect(close(problem.fds, intersect(z, schema)), schema);
      if (!has_all(z, t)) changed = true;
      add_all(z, t);
      if (has_all(z, fd.right)) break;
    }
  }
  return has_all(z, fd.right);
}

bool keeps_all(const Problem& problem) {
  for (std::size_t i = 0; i < problem.fds.size(); ++i)
    if (!keeps(problem, i)) return false;
  return true;
}

bool preserved_by_definition(const Problem& problem) {
  // Numbers names as they are first met, so all masks must come from this one map. A mask has 32
  // bits, which bounds the distinct names.
  std::map<std::string, int> bit;
  auto mask_of = [&](const Names& names) {
    std::uint32_t mask = 0;
    for (const auto& n : names) {
      auto it = bit.emplace(n, static_cast<int>(bit.size())).first;
      mask |= 1u << it->second;
    }
    return mask;
  };
  std::vector<std::pair<std::uint32_t, std::uint32_t>> f;
  for (const Fd& fd : problem.fds) f.emplace_back(mask_of(fd.left), mask_of(fd.right));
  std::vector<std::uint32_t> schemas;
  for (const Names& s : problem.schemas) schemas.push_back(mask_of(s));

  // Serves both rule sets, f and g. The second condition admits just rules that add a bit, so the
  // loop ends.
  auto closure = [](std::uint32_t x, const auto& rules) {
    for (bool grew = true; grew;) {
      grew = false;
      for (const auto& [l, r] : rules)
        if ((x & l) == l && (x | r) != x) {
          x |= r;
          grew = true;
        }
    }
    return x;
  };
  std::vector<std::pair<std::uint32_t, std::uint32_t>> g;
  // Subtracting one and masking steps down through the subsets: r = 101 gives 101, 100, 001, 000.
  // A schema of k names thus adds 2^k rules.
  for (std::uint32_t r : schemas) {
    // Every subset of r, the empty one included.
    for (std::uint32_t x = r;; x = (x - 1) & r) {
      g.emplace_back(x, closure(x, f) & r);
      // Tested after the empty subset is recorded; stepping on from 0 would wrap round to r and
      // never end.
      if (x == 0) break;
    }
  }
  return std::all_of(f.begin(), f.end(), [&](const auto& fd) {
    return (closure(fd.first, g) & fd.second) == fd.second;
  });
}

Problem random_problem(std::mt19937& random, const Names& pool, const Shape& shape) {
  // Inclusive of n, unlike the helper of the same name in random_chain_problem(). The pool must
  // not be empty once a name is drawn.
  auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n)(random); };
  auto names = [&](int most) {
    Names result(static_cast<std::size_t>(below(most)));
    for (auto& n : result)
      n = pool[static_cast<std::size_t>(below(static_cast<int>(pool.size()) - 1))];
    return result;
  };
  Problem problem;
  problem.schemas.resize(static_cast<std::size_t>(below(shape.maxSchemas)));
  for (auto& s : problem.schemas) s = names(shape.maxSchemaSize);
  problem.fds.resize(static_cast<std::size_t>(below(shape.maxFds)));
  for (auto& fd : problem.fds) {
    fd.left = names(shape.maxLeft);
    fd.right = names(shape.maxRight);
  }
  return problem;
}

Problem funnel_problem(std::mt19937& random, int n, int walks, int broken, bool scattered,
                       bool behind) {
  auto a = [](int i) { return "A" + std::to_string(i); };
  Problem p;
  for (int j = 1; j < n; ++j) {
    // A broken link loses its schema but keeps its dependency, so the path is cut there.
    if (j != broken) p.schemas.push_back({a(j), a(j + 1)});
    p.fds.push_back({{a(j)}, {a(j + 1)}});
  }
  p.schemas.push_back({a(n), "T"});
  p.fds.push_back({{a(n)}, {"T"}});
  for (int i = 1; i <= walks; ++i) {
    const int joins = scattered && i % 3 == 0 ? 1 + static_cast<int>(random() % n) : 1;
    const std::string x = "X" + std::to_string(i);
    p.schemas.push_back({x, a(joins)});
    p.fds.push_back({{x}, {a(joins)}});
    p.fds.push_back({{x}, {"T"}});
    // Where Xi joins beyond A1, no schema holds both names and the path leads only forward, so
    // this dependency is not preserved.
    if (behind && i % 4 == 0) p.fds.push_back({{x}, {a(1)}});
  }
  return p;
}

Problem random_chain_problem(std::mt19937& random, int steps) {
  auto chance = [&](int percent) {
    return std::uniform_int_distribution<int>(0, 99)(random) < percent;
  };
  auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  auto a = [](int i) { return "A" + std::to_string(i); };
  auto b = [](int i) { return "B" + std::to_string(i); };
  const Names targets = {"T", "U", "V"};
  // Half the chains lack no schema.
  const int kept = chance(50) ? 100 : 90;
  Problem problem;
  // Either order of the same two names, so that list order varies while the set does not.
  auto pair = [&](int i) { return chance(50) ? Names{a(i), b(i)} : Names{b(i), a(i)}; };
  for (int i = 1; i < steps; ++i) {
    for (const std::string& next : {a(i + 1), b(i + 1)}) {
      if (chance(kept)) problem.schemas.push_back({a(i), b(i), next});
      if (chance(90)) problem.fds.push_back({pair(i), {next}});
    }
    if (chance(70)) {
      // To targets, or to names further down: one or two.
      Names right;
      for (int k = chance(30) ? 2 : 1; k > 0; --k) {
        // From i + 1 to `steps`: with steps = 5 and i = 3, j is 4 or 5. The outer loop stops
        // before `steps`, which keeps the range from being empty.
        const int j = i + 1 + below(steps - i);
        right.push_back(chance(60) ? targets[static_cast<std::size_t>(below(3))]
                                   : (chance(50) ? a(j) : b(j)));
      }
      problem.fds.push_back({pair(i), right});
    }
  }
  for (const std::string& t : targets) {
    if (chance(kept)) problem.schemas.push_back({a(steps), b(steps), t});
    problem.fds.push_back({pair(steps), {t}});
  }
  // Noise: a single-name left side, schemas across the chain.
  auto any = [&] { return chance(50) ? a(1 + below(steps)) : b(1 + below(steps)); };
  if (chance(10)) problem.fds.push_back({{any()}, {any()}});
  if (chance(50)) {
    // Across the chain, in a schema of its own: once Z holds both left
    // names, from wherever, the schema gives the right one.
    Fd across{{any(), any()}, {chance(50) ? any() : targets[static_cast<std::size_t>(below(3))]}};
    // Copies the names out first, since the next line moves `across` away.
    problem.schemas.push_back({across.left[0], across.left[1], across.right[0]});
    problem.fds.push_back(std::move(across));
  }
  if (chance(30))
    problem.schemas.push_back({any(), any(), targets[static_cast<std::size_t>(below(3))]});
  // Order changes how many passes the list route needs, but not the answer.
  std::shuffle(problem.schemas.begin(), problem.schemas.end(), random);
  std::shuffle(problem.fds.begin(), problem.fds.end(), random);
  return problem;
}

std::string to_text(const Problem& problem) {
  auto join = [](const Names& names, const char* separator) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) text += (i ? separator : "") + names[i];
    return text;
  };
  std::string text;
  for (const Names& s : problem.schemas)
    text += (s.empty() ? "( )" : "(" + join(s, ", ") + ")") + "\n";
  text += "\n";
  for (const Fd& fd : problem.fds) text += join(fd.left, ",") + " -> " + join(fd.right, " ") + "\n";
  return text;
}

}  // namespace depkeep::reference
