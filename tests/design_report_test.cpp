// The design account as --json and --explain tell it, on the hand-built
// account of a textbook problem.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "analysis/Analysis.h"
#include "design_example.h"
#include "report/Explanation.h"
#include "report/JsonReport.h"

namespace depkeep {
namespace {

// Fixture for the report tests: the account under test is the hand-built one from DesignExample,
// while the rest of the analysis comes from a real run over the same problem. The writers are thus
// judged on fixed data, and a change in how keys or splits are computed does not alter the
// expected texts.
class DesignReportTest : public ::testing::Test, protected DesignExample {
 protected:
  // The base DesignExample is constructed before the members, so problem_ is ready when analyze()
  // reads it. The assignment in the body must come after that run, as it replaces the design the
  // run computed.
  DesignReportTest() : analysis_(analyze(problem_)) { analysis_.design = sound(); }

  // What follows `from` in the output of `write`.
  template <typename Write>
  std::string tail(Write write, const std::string& from) {
    std::ostringstream out;
    // Both writers take the same four arguments, which lets one helper serve them. The empty
    // warning list is why the JSON ends with "warnings":[].
    write(problem_, analysis_, out, std::vector<ProblemWarning>{});
    const std::string text = out.str();
    const std::size_t start = text.find(from);
    // When `from` is missing, substr(npos) would throw; returning the whole text makes a failed
    // comparison print everything that was written.
    return start == std::string::npos ? text : text.substr(start);
  }

  // GoogleTest builds a new fixture for each test, so a test may change this account without
  // affecting the others.
  Analysis analysis_;
};

// The comparison runs to the final newline, so a field added anywhere after "universe" breaks it.
// Dependencies are named by their line in the problem, as in the explanation: 4 is A, B -> C and 6
// is B -> D.
TEST_F(DesignReportTest, Json) {
  // A schema lists a witness only for the forms it fails: the 3NF one has just BCNF, and the BCNF
  // one has no "violations" at all. "key" appears only under 2NF, where it names the key that the
  // left side is a proper part of.
  EXPECT_EQ(
      tail(write_json, ",\"universe\":"),
      ",\"universe\":{\"names\":[\"A\",\"B\",\"C\",\"D\"],\"keys\":[[\"A\",\"B\"],[\"A\",\"C\"]],"
      "\"normal_form\":\"1NF\",\"violations\":{\"BCNF\":{\"left\":[\"B\"],"
      "\"right\":\"D\",\"outside\":\"A\",\"steps\":[{\"dependency\":6,\"adds\":[\"D\"]}]},"
      "\"3NF\":{\"left\":[\"B\"],"
      "\"right\":\"D\",\"outside\":\"A\",\"steps\":[{\"dependency\":6,\"adds\":[\"D\"]}]},"
      "\"2NF\":{\"left\":[\"B\"],\"right\":\"D\",\"outside\":\"A\",\"key\":[\"A\",\"B\"],"
      "\"steps\":[{\"dependency\":6,\"adds\":[\"D\"]}]}}},"
      "\"schemas\":[{\"line\":1,\"keys\":[[\"A\",\"B\"],[\"A\",\"C\"]],"
      "\"normal_form\":\"3NF\",\"violations\":{\"BCNF\":{\"left\":[\"C\"],"
      "\"right\":\"B\",\"outside\":\"A\",\"steps\":[{\"dependency\":5,\"adds\":[\"B\"]}]}}},"
      "{\"line\":2,\"keys\":[[\"C\"]],"
      "\"normal_form\":\"BCNF\"}],"
      "\"cover\":[{\"left\":[\"A\",\"B\"],\"right\":[\"C\"]},{\"left\":[\"C\"],\"right\":[\"B\"]},"
      "{\"left\":[\"B\"],\"right\":[\"D\"]}],\"synthesis\":[{\"names\":[\"A\",\"B\",\"C\"]},"
      "{\"names\":[\"B\",\"D\"]}],\"bcnf\":{\"schemas\":[{\"names\":[\"B\",\"D\"]},{\"names\":["
      "\"B\",\"C\"]},"
      "{\"names\":[\"A\",\"C\"]}],\"lost\":[4]},\"repair\":[{\"names\":[\"B\",\"D\"]}],"
      "\"warnings\":[]}\n");
}

TEST_F(DesignReportTest, Explanation) {
  // The expected results can be checked by hand. In (A, B, C), C reaches B and D but not A, so {C}
  // is no superkey; yet B is in the key {A, B}, so 3NF holds. Over all names, B -> D breaks 2NF
  // too, since D is in no key and {B} is part of {A, B}. The repair adds only (B, D): the given
  // schemas already join losslessly through C -> D, and B -> D is the dependency they lose.
  EXPECT_EQ(tail(write_explanation, "Tervezes:"),
            "Tervezes: kulcsok, normalformak, felbontasok. X+ az X lezartja az osszes\n"
            "fuggoseg szerint. Egy R semaban ervenyes minden X -> (X+ es R kozos resze)\n"
            "fuggoseg, ahol X az R resze. R kulcsa egy minimalis K, amelyre K+ tartalmazza\n"
            "R-t; elsodleges az a nev, amely valamely kulcsban szerepel. BCNF: minden\n"
            "ervenyes X -> A (A nincs X-ben) bal oldala szuperkulcs; 3NF: vagy A elsodleges;\n"
            "2NF: nem elsodleges nev nem fugg egy kulcs valodi reszetol.\n"
            "\n"
            "(A, B, C) sema (1. sor)\n"
            "  Kulcsok (2): {A, B}, {A, C}\n"
            "  Elsodleges nevek: A, B, C\n"
            "  Normalforma: 3NF\n"
            "  Nem BCNF: C -> B ervenyes a semaban,\n"
            "    de {C} nem szuperkulcs: lezartjabol hianyzik A.\n"
            "    Levezetes: Z = {C}\n"
            "      1. C -> B (5. sor): bal oldala Z-ben van, ad: B\n"
            "\n"
            "(C, D) sema (2. sor)\n"
            "  Kulcsok (1): {C}\n"
            "  Elsodleges nevek: C\n"
            "  Normalforma: BCNF\n"
            "\n"
            "Az osszes nev egy semakent: (A, B, C, D)\n"
            "  Kulcsok (2): {A, B}, {A, C}\n"
            "  Elsodleges nevek: A, B, C\n"
            "  Normalforma: 1NF\n"
            "  Nem BCNF: B -> D ervenyes a semaban,\n"
            "    de {B} nem szuperkulcs: lezartjabol hianyzik A.\n"
            "    Levezetes: Z = {B}\n"
            "      1. B -> D (6. sor): bal oldala Z-ben van, ad: D\n"
            "  Nem 3NF: ugyanez a fuggoseg (B -> D);\n"
            "    {B} nem szuperkulcs (lezartjabol hianyzik A), es D nem elsodleges.\n"
            "  Nem 2NF: ugyanez a fuggoseg (B -> D);\n"
            "    {B} a(z) {A, B} kulcs valodi resze, es D nem elsodleges (reszleges fuggoseg).\n"
            "\n"
            "Minimalis fedes: egyenerteku a fuggosegekkel, jobb oldalan egy-egy nev, es\n"
            "sem fuggoseg, sem bal oldali nev nem hagyhato el belole. Feladatfajlba\n"
            "masolhato sorai:\n"
            "A, B -> C\n"
            "C -> B\n"
            "B -> D\n"
            "\n"
            "3NF szintezis a minimalis fedesbol: veszteseg nelkul osszekapcsolhato,\n"
            "megorzi a fuggosegeket, minden semaja 3NF, es egyik sem resze egy masiknak.\n"
            "Semasorai:\n"
            "(A, B, C)\n"
            "(B, D)\n"
            "\n"
            "BCNF felbontas az osszes nevbol: veszteseg nelkul osszekapcsolhato, es minden\n"
            "semaja BCNF. Semasorai:\n"
            "(B, D)\n"
            "(B, C)\n"
            "(A, C)\n"
            "Nem orzi meg ezeket a fuggosegeket:\n"
            "  A, B -> C (4. sor)\n"
            "\n"
            "Javitas: a feladat semai ezekkel a sorokkal kiegeszitve megorzik az osszes\n"
            "fuggoseget, es veszteseg nelkul osszekapcsolhatok:\n"
            "(B, D)\n");
}

TEST_F(DesignReportTest, PartsTheBudgetCutAreNullAndSaidToBeCut) {
  // Only the flags are cleared; the lists stay filled, so the writers must go by the flags and not
  // by whether a list is empty.
  analysis_.design.coverDone = analysis_.design.synthesisDone = false;
  analysis_.design.bcnfDone = analysis_.design.repairDone = false;
  // A cut part is null and not [], because an empty repair is a valid finished answer: nothing
  // needs adding.
  EXPECT_NE(tail(write_json, ",\"cover\":")
                .find(",\"cover\":null,\"synthesis\":null,\"bcnf\":null,\"repair\":null,"),
            std::string::npos);
  const std::string explained = tail(write_explanation, "Minimalis fedes");
  std::size_t cuts = 0;
  // Stepping one past each hit keeps find() from returning the same place forever.
  for (std::size_t at = 0;
       (at = explained.find("a lepeskorlat elfogyott", at)) != std::string::npos; ++at)
    ++cuts;
  // One notice for each of the four flags cleared above.
  EXPECT_EQ(cuts, 4u) << explained;
}

}  // namespace
}  // namespace depkeep
