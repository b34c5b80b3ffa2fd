// The design checker accepts a sound account, built here by hand for a
// textbook problem, and rejects each way of breaking it.

#include "reference/design_checker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "design_example.h"

namespace depkeep {
namespace {

// Runs check_design on design accounts and looks at the list of faults it returns, where an empty
// list means the account is accepted. The fixture draws its problem and its hand-built account
// from DesignExample; the tests on it change a copy of that account and look for the matching
// fault. The two later tests read problems of their own and pass accounts left mostly empty, so
// they look for particular messages and ignore the other faults such an account gives.
class DesignCheckerTest : public ::testing::Test, protected DesignExample {};

TEST_F(DesignCheckerTest, AcceptsASoundAccount) {
  EXPECT_EQ(check_design(problem_, sound()), std::vector<std::string>{});
  // Cut at the limit, and said so, the keys are still sound.
  DesignAccount cut = sound();
  // These two designs have two keys, {A, B} and {A, C}, so dropping the last leaves one, the limit
  // passed below. The schema (C, D) has the single key {C}, which fits that limit, so it stays
  // marked complete.
  for (SchemaDesign* design : {&cut.universeDesign, &cut.schemas[0]}) {
    design->keys.pop_back();
    design->keysComplete = false;
  }
  EXPECT_EQ(check_design(problem_, cut, DesignLimits{1}), std::vector<std::string>{});
  // Complete, they may not pass the limit.
  EXPECT_FALSE(check_design(problem_, sound(), DesignLimits{1}).empty());
}

// A row names a break, a part of the message it must cause and the change that makes it. Messages
// count schema lines, schemas and cover dependencies from 1, but the problem's dependencies by
// index from 0: A, B -> C is 0, C -> B is 1 and B -> D is 2.
TEST_F(DesignCheckerTest, RejectsEachBrokenAccount) {
  const struct {
    const char* what;
    const char* fault;  // part of the fault it must give
    // Changes the account in place. Lambdas that need ids() or id() capture the fixture by
    // reference, so they must run while the test does.
    std::function<void(DesignAccount&)> breakIt;
  } cases[] = {
      {"universe out of order", "first-seen order",
       [](DesignAccount& a) { std::swap(a.universe[0], a.universe[1]); }},
      {"a judged schema missing", "one judged schema a schema line",
       [](DesignAccount& a) { a.schemas.pop_back(); }},
      {"a missing key", "keys said complete",
       [](DesignAccount& a) { a.universeDesign.keys.pop_back(); }},
      {"a key listed twice", "listed twice",
       [](DesignAccount& a) { a.schemas[1].keys.push_back(a.schemas[1].keys[0]); }},
      {"a key that is not minimal", "{A, B, C} is no key",
       [&](DesignAccount& a) { a.schemas[0].keys[0] = ids("A B C"); }},
      {"a key that is no superkey", "{A} is no key",
       [&](DesignAccount& a) { a.schemas[0].keys[1] = ids("A"); }},
      {"a key with its names out of order", "not ascending",
       [&](DesignAccount& a) {
         // Spelled out name by name because ids() sorts, which would undo the break.
         a.schemas[0].keys[0] = {id("B"), id("A")};
       }},
      {"a too high normal form", "universe: wrong normal form",
       [](DesignAccount& a) { a.universeDesign.normalForm = NormalForm::k2NF; }},
      {"a too low normal form, without its witness", "schema line 2: wrong normal form",
       [](DesignAccount& a) { a.schemas[1].normalForm = NormalForm::k3NF; }},
      {"a failed form without witness", "no witness against BCNF",
       [](DesignAccount& a) { a.schemas[0].fails[0] = false; }},
      {"a step citing a dependency whose left side was not reached",
       "left side outside what was reached",
       [](DesignAccount& a) { a.schemas[0].violations[0].steps[0].dependency = 0; }},
      {"a step citing no dependency", "cites no dependency",
       [](DesignAccount& a) { a.schemas[0].violations[0].steps[0].dependency = 3; }},
      {"a step adding a name outside its right side", "outside its right side",
       [&](DesignAccount& a) { a.universeDesign.violations[1].steps[0].adds = ids("C D"); }},
      {"a step adding nothing new", "adds nothing new",
       [&](DesignAccount& a) {
         // The new first step already adds D through B -> D, so the original step after it has
         // nothing left to add.
         a.universeDesign.violations[0].steps.insert(a.universeDesign.violations[0].steps.begin(),
                                                     {2, ids("D")});
       }},
      {"steps that do not reach the right name", "do not reach the right name",
       [](DesignAccount& a) { a.schemas[0].violations[0].steps.clear(); }},
      {"a right name outside the schema", "right name is not in the schema",
       [&](DesignAccount& a) {
         // B -> D does follow, by dependency 2, and B lies inside (A, B, C); what is wrong is that
         // D does not.
         a.schemas[0].violations[0] = {ids("B"), id("D"), id("A"), {}, {{2, ids("D")}}};
       }},
      {"a left side outside the schema", "left side is not inside the schema",
       [&](DesignAccount& a) { a.schemas[0].violations[0].left = ids("C D"); }},
      {"an outside name in the closure", "universe, BCNF witness: the outside name",
       [&](DesignAccount& a) { a.universeDesign.violations[0].outside = id("D"); }},
      {"an outside name not in the schema", "schema line 1, BCNF witness: the outside name",
       [&](DesignAccount& a) { a.schemas[0].violations[0].outside = id("D"); }},
      {"a prime right name against 3NF", "3NF witness: the right name is prime",
       [&](DesignAccount& a) {
         // C -> B is a true witness against BCNF here, but B belongs to the key {A, B}, so the
         // same violation cannot count against 3NF. The form and the flag are lowered with it so
         // that the claim and its witness go together.
         a.schemas[0].normalForm = NormalForm::k2NF;
         a.schemas[0].fails[1] = true;
         a.schemas[0].violations[1] = a.schemas[0].violations[0];
       }},
      {"a 2NF key that is no key", "its key is no key",
       [&](DesignAccount& a) { a.universeDesign.violations[2].key = ids("B D"); }},
      {"a 2NF left side that is the whole key", "no proper part of its key",
       [&](DesignAccount& a) {
         // {A, B} does give D, but it equals the key named beside it, and a partial dependency
         // needs a proper part.
         a.universeDesign.violations[2] = violation("A B", "D", "A", 2, "A B");
       }},
      {"a cover that is not equivalent", "does not imply the dependency at index 2",
       [](DesignAccount& a) { a.cover.pop_back(); }},
      {"a cover that says more than the dependencies", "does not follow from the dependencies",
       [&](DesignAccount& a) {
         // Nothing has D alone on its left, so D reaches no more than itself.
         a.cover.push_back({ids("D"), id("A")});
       }},
      {"a redundant cover dependency", "cover dependency 4 is redundant",
       [&](DesignAccount& a) {
         // C -> B and B -> D already give D from {A, C}, so this fourth dependency can go.
         a.cover.push_back({ids("A C"), id("D")});
       }},
      {"an extraneous left name in the cover", "cover dependency 1 has an extraneous left name",
       [&](DesignAccount& a) { a.cover[0].left = ids("A B D"); }},
      {"a trivial cover dependency", "a trivial dependency",
       [&](DesignAccount& a) {
         a.cover.push_back({ids("B"), id("B")});
       }},
      {"a lossy synthesis", "synthesis: the join is lossy",
       [&](DesignAccount& a) {
         // All four names are covered, but the two schemas share D alone, which determines neither
         // side.
         a.synthesis = {ids("A D"), ids("B C D")};
       }},
      {"a synthesis that does not cover every name", "synthesis: does not cover every name",
       [](DesignAccount& a) { a.synthesis.pop_back(); }},
      {"a synthesis that loses a dependency", "synthesis: does not preserve",
       [&](DesignAccount& a) {
         // A, B -> C is lost: no schema holds C beside B, and A alone does not give C.
         a.synthesis = {ids("A B"), ids("A C"), ids("B D")};
       }},
      {"a synthesis schema inside another", "schema 3 lies inside schema 1",
       [&](DesignAccount& a) { a.synthesis.push_back(ids("B C")); }},
      {"a synthesis schema not in 3NF", "schema 1 is not in 3NF",
       [&](DesignAccount& a) { a.synthesis = {ids("A B C D")}; }},
      {"a BCNF schema not in BCNF", "schema 1 is not in BCNF",
       [&](DesignAccount& a) {
         // In (A, B, C), C -> B holds while C does not reach A. That breaks BCNF though the schema
         // is in 3NF.
         a.bcnf = {ids("A B C"), ids("B D")};
       }},
      {"a lossy BCNF decomposition", "BCNF decomposition: the join is lossy",
       [&](DesignAccount& a) {
         // The schemas are in BCNF one by one, but {A} shares no name with the others.
         a.bcnf = {ids("B D"), ids("B C"), ids("A")};
       }},
      {"a lost list missing a lost dependency", "wrong lost dependencies",
       [](DesignAccount& a) { a.bcnfLost.clear(); }},
      {"a lost list with a kept dependency", "wrong lost dependencies",
       [](DesignAccount& a) { a.bcnfLost.push_back(2); }},
      {"an insufficient repair", "do not preserve every dependency",
       [](DesignAccount& a) { a.repair.clear(); }},
      {"a repair that misses the lost dependency", "do not preserve every dependency",
       [&](DesignAccount& a) { a.repair = {ids("A B")}; }},
      {"a repair of too many schemas", "more schemas than one a lost dependency plus one",
       [&](DesignAccount& a) {
         // One dependency, B -> D, is lost, so two schemas are the most allowed and three are too
         // many.
         a.repair = {ids("B D"), ids("A B"), ids("A C")};
       }},
      {"a name that is no name of the problem", "no name of the problem",
       [](DesignAccount& a) { a.cover[0].right = NameTable::kNoName; }},
  };
  for (const auto& c : cases) {
    // A fresh account for each case keeps one break from leaking into the next.
    DesignAccount account = sound();
    c.breakIt(account);
    const std::vector<std::string> faults = check_design(problem_, account);
    // One matching fault is enough, since a single break can upset several checks at once.
    EXPECT_TRUE(std::any_of(faults.begin(), faults.end(),
                            [&](const std::string& f) { return f.find(c.fault) != f.npos; }))
        << c.what << ": " << ::testing::PrintToString(faults);
  }
}

// The checker's own judgement, by the definitions: it objects to a claimed
// normal form exactly when the claim is not the schema's form.
TEST(DesignCheckerFormTest, JudgesNormalFormsByTheDefinitions) {
  // The last row carries no remark: its keys are {A, C} and {B, C}, and C -> D hangs on a part of
  // them, hence 1NF.
  const struct {
    const char* problem;
    NormalForm form;
  } cases[] = {
      {"(A, B, C)\n\nA -> B\nB -> C\n", NormalForm::k2NF},        // transitive
      {"(A, B, C)\n\nA, B -> C\nC -> B\n", NormalForm::k3NF},     // B is prime
      {"(A, B, C, D)\n\nA, B -> C\nB -> D\n", NormalForm::k1NF},  // partial
      {"(A, B, C)\n\n-> A\n", NormalForm::k1NF},  // the empty set is a proper part of {B, C}
      {"(A, B)\n\nA -> B\nB -> A\n", NormalForm::kBCNF},
      {"(A, B, C)\n\nD -> A\n", NormalForm::kBCNF},  // nothing holds inside
      {"( )\n\nA -> B\n", NormalForm::kBCNF},        // the empty schema
      {"(A, B, C, D)\n\nA -> B\nB -> A\nC -> D\n", NormalForm::k1NF},
  };
  for (const auto& c : cases) {
    const Problem problem = read_problem(c.problem);
    // Trying all four forms shows that the true one passes as well as that the other three are
    // refused.
    for (NormalForm claim :
         {NormalForm::k1NF, NormalForm::k2NF, NormalForm::k3NF, NormalForm::kBCNF}) {
      // Apart from the claimed form the account stays empty, so other faults are expected and the
      // exact message is searched for.
      DesignAccount account;
      account.schemas.resize(1);
      account.schemas[0].normalForm = claim;
      const auto faults = check_design(problem, account);
      const bool objects = std::find(faults.begin(), faults.end(),
                                     "schema line 1: wrong normal form") != faults.end();
      EXPECT_EQ(objects, claim != c.form) << c.problem << static_cast<int>(claim);
    }
  }
}

TEST(DesignCheckerRepairTest, NoRepairWhereNothingNeedsOne) {
  // Both dependencies lie inside a schema, and the shared B determines C, so the join is lossless
  // and nothing is lost.
  const Problem problem = read_problem("(A, B)\n(B, C)\n\nA -> B\nB -> C\n");
  DesignAccount account;
  const NameTable& table = *problem.decomposition->table();
  account.repair = {{table.find("A"), table.find("C")}};
  const auto faults = check_design(problem, account);
  EXPECT_NE(std::find(faults.begin(), faults.end(), "repair: a repair where nothing needs one"),
            faults.end());
  account.repair.clear();
  // The rest of the account is still unfilled and may draw faults, so just those that begin with
  // "repair" fail the test; rfind from position 0 gives 0 exactly for these.
  for (const auto& fault : check_design(problem, account))
    EXPECT_NE(fault.rfind("repair", 0), 0u) << fault;
}

}  // namespace
}  // namespace depkeep
