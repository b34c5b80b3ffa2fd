// The design account against the definitions: textbook schemas as a table,
// and small random problems judged by brute force over subsets (keys,
// normal forms, witnesses, the cover, the synthesis, the BCNF split and
// the repair).

#include "design/Design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "analysis/Analysis.h"
#include "design/Cover.h"
#include "problem/Decomposition.h"
#include "problem/Dependencies.h"
#include "problem/Problem.h"
#include "reference/lossless_reference.h"
#include "reference/reference.h"

namespace depkeep {
namespace {

using Mask = std::uint32_t;

// A small problem as bit masks over the name table's ids.
struct Model {
  // Bit i of each mask stands for names[i], in the schemas and on both sides of the dependencies.
  std::vector<std::string> names;
  std::vector<Mask> schemas;
  std::vector<std::pair<Mask, Mask>> fds;

  // Takes schemas and dependencies in the problem's own order, so index j or d means the same in
  // the model and in the account. Ids serve as shift counts, so a problem may have at most 32
  // names, and far fewer in practice because the checks walk through all subsets.
  explicit Model(const Problem& problem) {
    const NameTable& table = *problem.dependencies->table();
    for (std::size_t a = 0; a < table.size(); ++a)
      names.emplace_back(table.name(static_cast<NameId>(a)));
    for (int j = 0; j < problem.decomposition->count(); ++j)
      schemas.push_back(mask(problem.decomposition->ids(j)));
    for (int d = 0; d < problem.dependencies->count(); ++d)
      fds.emplace_back(mask(problem.dependencies->leftIds(d)),
                       mask(problem.dependencies->rightIds(d)));
  }
  template <typename Ids>
  static Mask mask(const Ids& ids) {
    Mask m = 0;
    for (NameId a : ids) m |= Mask{1} << a;
    return m;
  }
  // The shift is done in 64 bits, so that even 32 names would not shift a 32-bit value by its full
  // width. Three names give 8 - 1 = 7, no names give 0.
  Mask universe() const { return static_cast<Mask>((std::uint64_t{1} << names.size()) - 1); }

  // Applies the dependencies over and over until a full pass adds nothing, so their order does not
  // matter. With B -> C listed before A -> B, closing {A} adds B in the first pass, C in the
  // second, and the third ends the loop. An empty left side applies to every set.
  Mask close(Mask x, const std::vector<std::pair<Mask, Mask>>& under) const {
    for (bool grew = true; grew;) {
      grew = false;
      for (const auto& [left, right] : under)
        if ((left & ~x) == 0 && (right & ~x) != 0) {
          x |= right;
          grew = true;
        }
    }
    return x;
  }
  Mask close(Mask x) const { return close(x, fds); }

  std::vector<Mask> keys(Mask r) const {
    std::vector<Mask> result;
    // Walks through all subsets of r downwards: for r = 101 these are 101, 100, 001, 000. The
    // empty set is a candidate too, and the loop must break on it, because (0 - 1) & r would start
    // again at r.
    for (Mask k = r;; k = (k - 1) & r) {
      // The closure runs over all names and is cut to r only afterwards, so a derivation may pass
      // through names outside the schema.
      if ((close(k) & r) == r) {
        bool minimal = true;
        // Leaving out one name at a time is enough: closures only grow with their set, so if a
        // smaller subset were a superkey, some subset with a single name missing would be one as
        // well.
        for (Mask rest = k; rest && minimal; rest &= rest - 1) {
          const Mask without = k & ~(rest & -rest);
          if ((close(without) & r) == r) minimal = false;
        }
        if (minimal) result.push_back(k);
      }
      if (k == 0) break;
    }
    // Sorted for the comparison in expect_schema and the binary search in violation_fault.
    std::sort(result.begin(), result.end());
    return result;
  }

  // The highest form by the definitions.
  NormalForm form(Mask r) const {
    const std::vector<Mask> ks = keys(r);
    Mask primes = 0;
    for (Mask k : ks) primes |= k;
    bool bcnf = true, third = true, second = true;
    // Judges each subset x as a left side, not just the given ones. If x is no superkey but
    // determines something new in r, BCNF fails; if a gained name is non-prime, 3NF fails; if x is
    // also a proper part of a key, 2NF fails. For (A, B, C) with A, B -> C and C -> B the keys are
    // AB and AC; C gains only B, which is prime, so the form is 3NF.
    for (Mask x = r;; x = (x - 1) & r) {
      const Mask reached = close(x) & r;
      const bool superkey = reached == r;
      const Mask gained = reached & ~x;
      if (gained && !superkey) {
        bcnf = false;
        if (gained & ~primes) third = false;
        for (Mask k : ks)
          if ((x & ~k) == 0 && x != k && (gained & ~primes)) second = false;
      }
      if (x == 0) break;
    }
    // A flag falls only together with the ones before it, so the first that still holds names the
    // highest form.
    return bcnf     ? NormalForm::kBCNF
           : third  ? NormalForm::k3NF
           : second ? NormalForm::k2NF
                    : NormalForm::k1NF;
  }
};

Mask mask_of(const NameList& names) { return Model::mask(names); }

// What is wrong with `violation`, as the witness of `form` (0 BCNF, 1 3NF,
// 2 2NF) in schema `r`; "" when it holds.
std::string violation_fault(const Model& model, const Problem& problem, Mask r,
                            const Violation& violation, int form) {
  const Mask x = mask_of(violation.left);
  const Mask a = Mask{1} << violation.right;
  if ((x & ~r) || !(a & r) || (a & x)) return "sides";
  // Replays the derivation from the left side alone: each step may use only names already reached,
  // and must add at least one name, all of them new and from that dependency's right side.
  Mask z = x;
  for (const DesignStep& step : violation.steps) {
    const Mask left = Model::mask(problem.dependencies->leftIds(step.dependency));
    const Mask adds = mask_of(step.adds);
    if (left & ~z) return "step left side not reached";
    if (adds & ~Model::mask(problem.dependencies->rightIds(step.dependency))) return "step adds";
    if (adds == 0 || (adds & z)) return "step adds nothing new";
    z |= adds;
  }
  if (!(z & a)) return "not derived";
  // kNoName is no name's id, so it is turned away before it could become a shift count.
  if (violation.outside == NameTable::kNoName) return "no outside";
  const Mask outside = Mask{1} << violation.outside;
  // A name of r that the closure misses proves that the left side is no superkey.
  if (!(outside & r) || (model.close(x) & outside)) return "outside";
  Mask primes = 0;
  for (Mask k : model.keys(r)) primes |= k;
  if (form >= 1 && (a & primes)) return "prime";
  if (form == 2) {
    const Mask key = mask_of(violation.key);
    // For 2NF the key named must be a real key of r, with the left side a proper part of it.
    const std::vector<Mask> ks = model.keys(r);
    if (!std::binary_search(ks.begin(), ks.end(), key) || (x & ~key) || x == key) return "key";
  }
  return "";
}

void expect_schema(const Model& model, const Problem& problem, Mask r, const SchemaDesign& design,
                   const std::string& text) {
  // The comparison with the full list of keys makes sense only if the search was not cut short.
  ASSERT_TRUE(design.keysComplete) << text;
  std::vector<Mask> keys;
  for (const NameList& key : design.keys) {
    EXPECT_TRUE(std::is_sorted(key.begin(), key.end())) << text;
    keys.push_back(mask_of(key));
  }
  // The order of names within a key is checked above, the order of the keys among themselves is
  // left open.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, model.keys(r)) << text;
  const NormalForm expected = model.form(r);
  EXPECT_EQ(design.normalForm, expected) << text;
  for (int form = 0; form < 3; ++form) {
    // Relies on NormalForm's values running from 1 for 1NF to 4 for BCNF. An expected 3NF gives 3
    // < 4, so BCNF fails, while 3 < 3 and 3 < 2 are false, so 3NF and 2NF hold.
    const bool fails = static_cast<int>(expected) < 4 - form;
    EXPECT_EQ(design.fails[form], fails) << text << " form " << form;
    if (design.fails[form]) {
      EXPECT_EQ(violation_fault(model, problem, r, design.violations[form], form), "") << text;
    }
  }
}

// The schemas with the problem's dependencies, as a model to check with
// the references (names by text, so that ids need not agree).
reference::Problem with_schemas(const Model& model, const reference::Problem& original,
                                const std::vector<NameList>& schemas) {
  reference::Problem result;
  // The dependencies keep their order, so an index into them can be compared with bcnfLost.
  result.fds = original.fds;
  for (const NameList& schema : schemas) {
    reference::Names names;
    for (NameId a : schema) names.push_back(model.names[a]);
    result.schemas.push_back(names);
  }
  return result;
}

// Writes the problem as text and reads it back, so that the account and the model rest on the same
// ids, then checks each part of the account in turn.
void expect_account(const reference::Problem& original) {
  const std::string text = reference::to_text(original);
  const Problem problem = read_problem(text);
  const Model model(problem);
  const Analysis analysis = analyze(problem);
  const DesignAccount& account = analysis.design;
  const Mask u = model.universe();
  ASSERT_EQ(account.universe.size(), model.names.size());
  expect_schema(model, problem, u, account.universeDesign, text);
  // Must stop here on a mismatch, since the loop below indexes both lists with j.
  ASSERT_EQ(account.schemas.size(), model.schemas.size());
  for (std::size_t j = 0; j < model.schemas.size(); ++j)
    expect_schema(model, problem, model.schemas[j], account.schemas[j], text);

  // The cover: equivalent, right sides single, nothing to drop.
  std::vector<std::pair<Mask, Mask>> cover;
  for (const CoverDependency& c : account.cover)
    cover.emplace_back(mask_of(c.left), Mask{1} << c.right);
  // Equal closures for every subset, the empty one included, mean that the cover and the given
  // dependencies are equivalent. The loop can end because u stays below the largest Mask.
  for (Mask x = 0; x <= u; ++x) EXPECT_EQ(model.close(x, cover), model.close(x)) << text;
  for (std::size_t i = 0; i < cover.size(); ++i) {
    auto rest = cover;
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
    // If the remaining dependencies still derive the right side, this one could have been dropped.
    EXPECT_FALSE(model.close(cover[i].first, rest) & cover[i].second) << text << " redundant " << i;
    // Takes the left names out one by one; if the rest still reaches the right side, that name was
    // not needed.
    for (Mask b = cover[i].first; b; b &= b - 1)
      EXPECT_FALSE(model.close(cover[i].first & ~(b & -b)) & cover[i].second)
          << text << " extraneous";
  }

  // Two equal schemas count as one inside the other, so duplicates are caught as well.
  auto inside_another = [](const std::vector<NameList>& schemas) {
    for (std::size_t s = 0; s < schemas.size(); ++s)
      for (std::size_t t = 0; t < schemas.size(); ++t)
        if (s != t && (mask_of(schemas[s]) & ~mask_of(schemas[t])) == 0) return true;
    return false;
  };
  // The synthesis: 3NF, lossless, preserving.
  const reference::Problem synthesis = with_schemas(model, original, account.synthesis);
  EXPECT_TRUE(reference::keeps_all(synthesis)) << text;
  EXPECT_TRUE(reference::lossless_by_chase(synthesis)) << text;
  EXPECT_FALSE(inside_another(account.synthesis)) << text;
  for (const NameList& schema : account.synthesis)
    EXPECT_GE(model.form(mask_of(schema)), NormalForm::k3NF) << text;

  // The BCNF split: BCNF, lossless, and the lost ones exactly.
  const reference::Problem bcnf = with_schemas(model, original, account.bcnf);
  EXPECT_TRUE(reference::lossless_by_chase(bcnf)) << text;
  for (const NameList& schema : account.bcnf)
    EXPECT_EQ(model.form(mask_of(schema)), NormalForm::kBCNF) << text;
  // Collected in ascending order and compared as a list, so bcnfLost must hold the same indexes,
  // counted from 0, in that order.
  std::vector<int> lost;
  for (std::size_t d = 0; d < bcnf.fds.size(); ++d)
    if (!reference::keeps(bcnf, d)) lost.push_back(static_cast<int>(d));
  EXPECT_EQ(account.bcnfLost, lost) << text;

  // The repair: the given schemas and the added ones preserve and join
  // losslessly; nothing added when they already did.
  std::vector<NameList> repaired;
  for (int j = 0; j < problem.decomposition->count(); ++j) {
    const IdSpan ids = problem.decomposition->ids(j);
    repaired.emplace_back(ids.begin(), ids.end());
  }
  std::size_t lostCount = 0;
  for (const DependencyAccount& d : analysis.dependencies) lostCount += d.preserved ? 0 : 1;
  // At most one new schema per lost dependency, plus one to make the join lossless.
  EXPECT_LE(account.repair.size(), lostCount + 1) << text;
  if (lostCount == 0 && analysis.lossless.lossless) {
    EXPECT_TRUE(account.repair.empty()) << text;
  }
  repaired.insert(repaired.end(), account.repair.begin(), account.repair.end());
  const reference::Problem whole = with_schemas(model, original, repaired);
  EXPECT_TRUE(reference::keeps_all(whole)) << text;
  EXPECT_TRUE(reference::lossless_by_chase(whole)) << text;
}

// Turns a hand-written text into the reference form, so that the table's cases can go through
// expect_account like the random ones. Names are carried over as text, since reading the problem
// again may number them differently.
reference::Problem parse(const std::string& text) {
  reference::Problem model;
  const Problem problem = read_problem(text);
  const NameTable& table = *problem.dependencies->table();
  auto names = [&](auto ids) {
    reference::Names result;
    for (NameId a : ids) result.emplace_back(table.name(a));
    return result;
  };
  for (int j = 0; j < problem.decomposition->count(); ++j)
    model.schemas.push_back(names(problem.decomposition->ids(j)));
  for (int d = 0; d < problem.dependencies->count(); ++d)
    model.fds.push_back(
        {names(problem.dependencies->leftIds(d)), names(problem.dependencies->rightIds(d))});
  return model;
}

// The witnesses of a schema are made when first written; a copy owns its
// own (the checker's tests break copies of a good account).
TEST(DesignTest, WitnessesAreEmptyUntilWrittenAndCopiedWhole) {
  SchemaDesign design;
  const SchemaDesign& unwritten = design;
  EXPECT_TRUE(unwritten.violations[2].left.empty());
  EXPECT_EQ(unwritten.violations[0].right, NameTable::kNoName);
  design.violations[1].left = {3, 4};
  SchemaDesign copy = design;
  copy.violations[1].left.push_back(5);
  copy.violations[0].right = 7;
  EXPECT_EQ(design.violations[1].left, (NameList{3, 4}));
  EXPECT_EQ(design.violations[0].right, NameTable::kNoName);
  EXPECT_EQ(copy.violations[1].left, (NameList{3, 4, 5}));
  copy = design;
  EXPECT_EQ(copy.violations[1].left, (NameList{3, 4}));
  EXPECT_EQ(copy.violations[0].right, NameTable::kNoName);
}

TEST(DesignTest, TextbookSchemas) {
  const struct {
    const char* text;
    NormalForm form;  // of the first schema
    std::size_t keys;
  } cases[] = {
      {"(A, B, C)\n\nA, B -> C\nC -> B\n", NormalForm::k3NF, 2},     // keys AB, AC
      {"(A, B, C, D)\n\nA, B -> C\nB -> D\n", NormalForm::k1NF, 1},  // D depends on part of AB
      {"(A, B, C)\n\nA -> B\nB -> C\n", NormalForm::k2NF, 1},        // C through B
      {"(A, B)\n\nA -> B\nB -> A\n", NormalForm::kBCNF, 2},
      {"()\n(A)\n\nA -> B\n", NormalForm::kBCNF, 1},         // the empty schema: key {}
      {"(A, B, C)\n\nD -> E\n", NormalForm::kBCNF, 1},       // names in no dependency
      {"(A, C)\n\nA -> B\nB -> C\n", NormalForm::kBCNF, 1},  // derived through B outside
      {"(B, C)\n\n-> B\n", NormalForm::k1NF, 1},  // {} -> B: B non-prime, {} inside the key C
      {"(A, B)\n(B, C)\n(C, D)\n\nA -> B\nB -> C\nC -> A\nC, D -> A\n", NormalForm::kBCNF, 2},
      // A piece with a key of one name, its other names free: kept whole.
      {"(K, A, B, C)\n(K, D)\n\nK -> A\nK -> B\nK -> C\nD -> K\n", NormalForm::kBCNF, 1},
      // The split drops C for E -> C and F for G -> F, and leaves A -> B
      // (through C and F) inside {K, A, B, E, G}, which must not be kept
      // whole though K is its key.
      {"(K, A, B, E, G)\n\nE -> C\nG -> F\nA -> C\nA -> F\nC, F -> B\nK -> A\nK -> E\nK -> G\n",
       NormalForm::k2NF, 1},
  };
  for (const auto& c : cases) {
    const Problem problem = read_problem(c.text);
    const DesignAccount account =
        design_account(*problem.decomposition, *problem.dependencies, DesignFacts{});
    EXPECT_EQ(account.schemas[0].normalForm, c.form) << c.text;
    EXPECT_EQ(account.schemas[0].keys.size(), c.keys) << c.text;
    expect_account(parse(c.text));
  }
}

// The fixed seed makes each run draw the same problems, and the loops stop at the first failure.
// Pools of at most seven names keep the walks over subsets short.
TEST(DesignTest, RandomProblemsAgreeWithTheDefinitions) {
  const struct {
    int names;
    reference::Shape shape;
    int rounds;
  } runs[] = {
      {4, {3, 3, 4, 2, 2}, 400},
      {6, {4, 5, 7, 2, 2}, 400},
      {7, {4, 6, 9, 3, 2}, 300},
  };
  std::mt19937 random(4711);
  for (const auto& run : runs) {
    reference::Names pool;
    for (int i = 0; i < run.names; ++i) pool.push_back("n" + std::to_string(i));
    for (int round = 0; round < run.rounds && !HasFailure(); ++round)
      expect_account(reference::random_problem(random, pool, run.shape));
  }
}

}  // namespace
}  // namespace depkeep
