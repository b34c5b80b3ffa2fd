// Dropping schemas that lie inside another, where the other is far longer
// (a search a name) and where it is not (a merge).

#include "design/Synthesis.h"

#include <gtest/gtest.h>

#include <vector>

namespace depkeep {
namespace {

TEST(SynthesisTest, DropContainedKeepsOnlySchemasInNoOther) {
  NameList wide;
  for (NameId a = 0; a < 40; ++a) wide.push_back(a);
  const struct {
    const char* what;
    std::vector<NameList> schemas, kept;
  } cases[] = {
      {"inside a far longer one", {{3, 7}, wide, {39}, {3, 50}, {}}, {wide, {3, 50}}},
      {"the first of equal ones stays", {{1, 2}, {1, 2}, {2, 3}}, {{1, 2}, {2, 3}}},
      {"inside a slightly longer one", {{1, 2, 3}, {0, 1, 2, 3}, {1, 4}}, {{0, 1, 2, 3}, {1, 4}}},
      {"only empty ones: the first", {{}, {}}, {{}}},
  };
  for (const auto& c : cases) {
    std::vector<NameList> schemas = c.schemas;
    drop_contained(schemas, 64);
    EXPECT_EQ(schemas, c.kept) << c.what;
  }
}

}  // namespace
}  // namespace depkeep
