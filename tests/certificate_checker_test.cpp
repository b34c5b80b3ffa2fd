// The independent certificate checker must reject what is broken, as a
// table of broken certificates and documents, and accept what holds.

#include "reference/certificate_checker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/Analysis.h"

namespace depkeep {
namespace {

// The JSON checker rejects documents whose closures say something else.
TEST(CertificateCheckerTest, RejectsBrokenJsonClosures) {
  // Lines 4 and 5 are lost with one Z, {A}; line 6 is lost with Z {C, D}.
  const std::string text = "A B\nC D\n\nA -> C\nA -> D\nC -> A\n";
  // Z starts as the left side and takes in what its part of a schema implies within that schema. C
  // implies A, and A implies D, so schema C D turns {C} into {C, D}. A lies only in schema A B and
  // does not imply B, so its Z stays {A}.
  const Problem problem = read_problem(text);
  const Analysis analysis = analyze(problem);
  // Kept apart from the entries because two cases below cut good at the place of "preserved" in
  // head, which is the same place in good, to leave out or replace the format field.
  const std::string head = "{\"format\":5,\"preserved\":false,\"dependencies\":[";
  // The closure is pasted in as raw JSON, so a case can give a list, a reference object or
  // something malformed; the names are put in quotes here without escaping.
  auto entry = [](int line, const std::string& left, const std::string& right,
                  const std::string& closure, const std::string& missing) {
    return "{\"line\":" + std::to_string(line) + ",\"left\":[\"" + left + "\"],\"right\":[\"" +
           right + "\"],\"preserved\":false,\"closure\":" + closure + ",\"missing\":[\"" + missing +
           "\"]}";
  };
  // Only the three closures vary; the lines, sides and missing names stay right, so a fault found
  // in such a document comes from a closure.
  auto document = [&](const std::string& four, const std::string& five, const std::string& six) {
    return head + entry(4, "A", "C", four, "C") + "," + entry(5, "A", "D", five, "D") + "," +
           entry(6, "C", "A", six, "A") + "]}";
  };
  const std::string good = document("[\"A\"]", "{\"of\":4,\"adds\":[]}", "[\"C\",\"D\"]");
  ASSERT_EQ(check_json_closures(problem, analysis, good), std::vector<std::string>{});
  // A reference may drop names of the Z it names.
  const std::string dropping =
      document("[\"A\"]", "[\"A\"]", "{\"of\":5,\"adds\":[\"C\",\"D\"],\"drops\":[\"A\"]}");
  ASSERT_EQ(check_json_closures(problem, analysis, dropping), std::vector<std::string>{});
  const struct {
    const char* what;
    std::string json;
  } cases[] = {
      {"no format", "{" + good.substr(head.find("\"preserved"))},
      {"a reference forward", document("{\"of\":5,\"adds\":[]}", "[\"A\"]", "[\"C\",\"D\"]")},
      {"a reference to itself", document("[\"A\"]", "{\"of\":5,\"adds\":[]}", "[\"C\",\"D\"]")},
      {"a reference to no line", document("[\"A\"]", "{\"of\":1,\"adds\":[]}", "[\"C\",\"D\"]")},
      {"a reference adding too much",
       document("[\"A\"]", "{\"of\":4,\"adds\":[\"C\"]}", "[\"C\",\"D\"]")},
      {"a reference to another Z", document("[\"A\"]", "[\"A\"]", "{\"of\":4,\"adds\":[]}")},
      {"a reference without adds", document("[\"A\"]", "{\"of\":4}", "[\"C\",\"D\"]")},
      {"a list too short", document("[]", "[\"A\"]", "[\"C\",\"D\"]")},
      {"a drop of a name the base lacks",
       document("[\"A\"]", "[\"A\"]", "{\"of\":5,\"adds\":[\"C\",\"D\"],\"drops\":[\"B\"]}")},
      {"a drop kept",
       document("[\"A\"]", "[\"A\"]", "{\"of\":5,\"adds\":[\"A\",\"C\",\"D\"],\"drops\":[\"A\"]}")},
      {"a drop too few", document("[\"A\"]", "[\"A\"]", "{\"of\":5,\"adds\":[\"C\",\"D\"]}")},
      {"drops that are no list",
       document("[\"A\"]", "[\"A\"]", "{\"of\":5,\"adds\":[\"C\",\"D\"],\"drops\":\"A\"}")},
      {"format 3", "{\"format\":3," + good.substr(head.find("\"preserved"))},
  };
  // Any fault counts as a rejection, so a new case should differ from an accepted document in one
  // respect only.
  for (const auto& c : cases)
    EXPECT_FALSE(check_json_closures(problem, analysis, c.json).empty()) << c.what;
}

// The checker itself must reject broken certificates.
TEST(CertificateCheckerTest, RejectsBrokenCertificates) {
  const std::string text = "A B\nB C\nC D\n\nA -> B\nB -> C\nA -> C\nD -> A\nA -> D\nA -> C\n";
  const Problem problem = read_problem(text);
  const Analysis good = analyze(problem);
  ASSERT_TRUE(check_certificates(problem, good).empty());
  // From {D}, schema C D gives C, since D implies every name through A. C alone implies nothing
  // more, so Z ends as {C, D} without A. The closure cases need this account to be lost.
  ASSERT_FALSE(good.dependencies[3].preserved);  // D -> A
  const NameId a = problem.dependencies->table()->find("A");
  const NameId d = problem.dependencies->table()->find("D");
  const NameId cName = problem.dependencies->table()->find("C");
  const struct {
    const char* what;
    // A plain function pointer, so the lambdas can capture nothing and get the name ids as
    // arguments.
    void (*breakIt)(Analysis&, NameId a, NameId d, NameId c);
  } cases[] = {
      {"a step dropped",
       [](Analysis& x, NameId, NameId, NameId) { x.dependencies[2].steps.pop_back(); }},
      {"a step adding a name its schema does not give",
       [](Analysis& x, NameId, NameId d, NameId) {
         x.dependencies[2].steps.back().adds.push_back(d);
       }},
      {"a citation of a lost dependency",
       [](Analysis& x, NameId, NameId, NameId) {
         // The right-hand side is built before the assignment, so it can still copy the names of
         // the old first step.
         x.dependencies[2].steps = {
             {ProofStep::Kind::kDependency, 3, x.dependencies[2].steps[0].adds}};
       }},
      {"a circle of citations",  // two copies of A -> C, each citing the other
       [](Analysis& x, NameId, NameId, NameId c) {
         x.dependencies[2].steps = {{ProofStep::Kind::kDependency, 5, {c}}};
         x.dependencies[5].steps = {{ProofStep::Kind::kDependency, 2, {c}}};
       }},
      {"a derivation citation of a lost dependency",
       [](Analysis& x, NameId, NameId, NameId c) {
         x.dependencies[2].steps = {{ProofStep::Kind::kDerivation, 3, {c}}};
       }},
      {"a derivation citation adding what that derivation did not reach",
       [](Analysis& x, NameId, NameId, NameId c) {  // A -> B reaches only A and B
         x.dependencies[2].steps = {{ProofStep::Kind::kDerivation, 0, {c}}};
       }},
      {"a derivation citation whose left side is not in Z",
       [](Analysis& x, NameId, NameId, NameId c) {  // B -> C, with Z = {A}
         x.dependencies[2].steps = {{ProofStep::Kind::kDerivation, 1, {c}}};
       }},
      {"a circle of derivation citations",
       [](Analysis& x, NameId, NameId, NameId c) {
         x.dependencies[2].steps = {{ProofStep::Kind::kDerivation, 5, {c}}};
         x.dependencies[5].steps = {{ProofStep::Kind::kDerivation, 2, {c}}};
       }},
      {"a replay from no such step",
       [](Analysis& x, NameId, NameId, NameId c) {
         // The last value is the step to replay from, counted from 1.
         x.dependencies[2].steps = {{ProofStep::Kind::kDerivation, 1, {c}, 2}};
       }},
      {"a replay of steps that do not hold here",   // A -> B's step needs only A,
       [](Analysis& x, NameId, NameId, NameId c) {  // but B -> C's needs B
         x.dependencies[2].steps = {{ProofStep::Kind::kDerivation, 1, {c}, 1}};
       }},
      {"a replay adding what the replayed steps do not add",
       [](Analysis& x, NameId, NameId d, NameId) {
         // A -> B's step stands on A, which Z has, so the replay itself may start; only the added
         // D is wrong.
         x.dependencies[2].steps = {{ProofStep::Kind::kDerivation, 0, {d}, 1}};
       }},
      {"a closure too small",
       [](Analysis& x, NameId, NameId, NameId) {
         auto z = x.dependencies[3].closure->names();
         z.pop_back();
         // A new closure replaces the pointer, because the copied analysis still shares the old
         // one with good. Of {C, D} one name is left: without D the left side is gone, and without
         // C schema C D would still add it.
         x.dependencies[3].closure = std::make_shared<const LostClosure>(z, nullptr);
       }},
      {"a closure too large",
       [](Analysis& x, NameId a, NameId, NameId) {
         auto z = x.dependencies[3].closure->names();
         // A is the right side of D -> A, so a Z that holds it would contradict the loss.
         z.push_back(a);
         x.dependencies[3].closure = std::make_shared<const LostClosure>(z, nullptr);
       }},
      {"a closure that takes in a name twice",
       [](Analysis& x, NameId, NameId, NameId) {
         auto z = x.dependencies[3].closure->names();
         // The last name now stands both among the closure's own names and in the rest it shares.
         // As a set Z is still {C, D}; only the repetition is wrong.
         auto rest = std::make_shared<const LostClosure>(std::vector<NameId>{z.back()}, nullptr);
         x.dependencies[3].closure = std::make_shared<const LostClosure>(z, rest);
       }},
      {"no missing name",
       [](Analysis& x, NameId, NameId, NameId) { x.dependencies[3].missing.clear(); }},
      {"a wrong overall verdict", [](Analysis& x, NameId, NameId, NameId) { x.preserved = true; }},
  };
  // A derivation citation that holds: B -> C's derivation reaches C.
  Analysis cited = good;
  // The first step is kept because it brings B, the left side the cited derivation needs.
  cited.dependencies[2].steps = {cited.dependencies[2].steps[0],
                                 {ProofStep::Kind::kDerivation, 1, {cName}}};
  ASSERT_EQ(check_certificates(problem, cited), std::vector<std::string>{});
  // And a replay that holds: A -> C (line 10) replays A -> C's derivation
  // (line 7) from its first step, which stands on A alone.
  Analysis replayed = good;
  replayed.dependencies[5].steps = {{ProofStep::Kind::kDerivation, 2, {cName}, 1}};
  ASSERT_EQ(check_certificates(problem, replayed), std::vector<std::string>{});
  for (const auto& c : cases) {
    // A fresh copy for each case, so that no breakage carries over to the next.
    Analysis broken = good;
    c.breakIt(broken, a, d, cName);
    EXPECT_FALSE(check_certificates(problem, broken).empty()) << c.what;
  }
}

}  // namespace
}  // namespace depkeep
