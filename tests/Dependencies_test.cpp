#include "problem/Dependencies.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/AdbException.h"
#include "expect_failure.h"
#include "problem/StringTokenizer.h"

namespace depkeep {
namespace {

// The closure of `names` (one line of names) under the dependency lines.
std::string closure_text(const std::string& dependencyLines, const std::string& names) {
  std::istringstream in(dependencyLines);
  Dependencies dependencies(&in);
  AttributeSet set(dependencies.table());
  StringTokenizer tokens(names, " ", '\'');
  while (tokens.hasMoreTokens()) set.add(tokens.nextToken());
  return dependencies.close_set(set)->toString();
}

TEST(DependenciesTest, CloseSetOrderTable) {
  const struct {
    std::string dependencies;
    std::string set;
    std::string closure;
  } cases[] = {
      {"", "B A", "B,A"},
      {"A -> B\nB -> C\nC -> A\n", "C", "C,A,B"},    // A in pass 1, B in pass 2
      {"C -> D\nB -> C\nA -> B\n", "A", "A,B,C,D"},  // one pass each
      {"A -> B\nB -> C\n", "A", "A,B,C"},            // both in pass 1
      {"A -> C B\nA -> D C\n", "A", "A,C,B,D"},
      {"A -> B\n", "", "||"},
      {"B -> C\n-> A\nA -> B\n", "", "A,B,C"},  // an empty left side always applies
      {"A B -> C\nC -> A\n", "B C", "B,C,A"},
      {"A -> B\n", "a", "a"},  // case matters
      {"A -> A\nA -> \n", "A", "A"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(closure_text(c.dependencies, c.set), c.closure) << c.dependencies << "/" << c.set;
}

TEST(DependenciesTest, CloseSetOfASetWithAnotherTable) {
  std::istringstream in("A -> B\nB -> C\n");
  Dependencies dependencies(&in);
  AttributeSet set;  // a table of its own
  set.add("X").add("A");
  EXPECT_EQ(dependencies.close_set(set)->toString(), "X,A,B,C");
  EXPECT_EQ(set.toString(), "X,A");
}

TEST(DependenciesTest, GetChecksItsIndex) {
  std::istringstream in("A -> B\n");
  Dependencies dependencies(&in);
  EXPECT_EQ(dependencies.get(0).right().toString(), "B");
  for (int bad : {-1, 1})
    expect_failure([&] { dependencies.get(bad); }, "Dependencies::get() - Tulindexeles");
}

}  // namespace
}  // namespace depkeep
