/*
 * Pins down how AttributeSet orders, matches, intersects and moves its names. Most tests build
 * their sets through set_of and compare the text or the count, so order is checked along with
 * content. Sets made without a table are also mixed with sets that share one, since results must
 * depend on names alone.
 */
#include "problem/AttributeSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AdbException.h"
#include "expect_failure.h"
#include "reference/model.h"

namespace depkeep {
namespace {

AttributeSet set_of(const std::vector<std::string>& names) {
  AttributeSet set;
  for (const auto& n : names) set.add(n);
  return set;
}

using reference::names_of;

TEST(AttributeSetTest, AddKeepsFirstPositionAndExactNames) {
  // Six adds leave four names: the second "B" and "A" are dropped, while "b" and "'A'" stay,
  // because case and quotes are part of a name.
  AttributeSet set = set_of({"B", "A", "B", "b", "'A'", "A"});
  EXPECT_EQ(names_of(set), (std::vector<std::string>{"B", "A", "b", "'A'"}));
  EXPECT_EQ(set.toString(), "B,A,b,'A'");
  EXPECT_TRUE(set.contains("b"));
  EXPECT_FALSE(set.contains("a"));
  EXPECT_FALSE(set.contains("A'"));
}

TEST(AttributeSetTest, EmptySetText) { EXPECT_EQ(AttributeSet().toString(), "||"); }

TEST(AttributeSetTest, AddSetFollowsTheOtherSetsOrder) {
  AttributeSet set = set_of({"C"});
  // C is already present and keeps its place; A and B follow in the argument's order.
  set.add(set_of({"A", "C", "B"}));
  EXPECT_EQ(set.toString(), "C,A,B");
}

TEST(AttributeSetTest, ContainsSet) {
  AttributeSet set = set_of({"A", "B"});
  EXPECT_TRUE(set.contains(AttributeSet()));
  EXPECT_TRUE(AttributeSet().contains(AttributeSet()));
  EXPECT_TRUE(set.contains(set_of({"B", "A"})));
  EXPECT_FALSE(set.contains(set_of({"A", "C"})));
  EXPECT_FALSE(AttributeSet().contains(set_of({"A"})));
}

TEST(AttributeSetTest, IntersectKeepsThisSetsOrder) {
  EXPECT_EQ(set_of({"C", "B", "A"}).intersect(set_of({"A", "B"}))->toString(), "B,A");
  EXPECT_EQ(set_of({"A"}).intersect(AttributeSet())->count(), 0);
  EXPECT_EQ(AttributeSet().intersect(set_of({"A"}))->count(), 0);
}

TEST(AttributeSetTest, SetsWithSharedAndSeparateTablesAgree) {
  auto table = std::make_shared<NameTable>();
  AttributeSet shared1(table), shared2(table);
  shared1.add("A").add("B").add("C");
  shared2.add("C").add("A");
  // This set has its own table, filled in another order, so matching must go by name and not by
  // position in a table.
  AttributeSet separate = set_of({"C", "A", "D"});
  EXPECT_EQ(shared1.intersect(shared2)->toString(), "A,C");
  EXPECT_EQ(shared1.intersect(separate)->toString(), "A,C");
  EXPECT_EQ(separate.intersect(shared1)->toString(), "C,A");
  EXPECT_TRUE(shared1.contains(shared2));
  EXPECT_FALSE(shared1.contains(separate));
  shared2.add(separate);
  EXPECT_EQ(shared2.toString(), "C,A,D");
}

TEST(AttributeSetTest, LargeSetsStayExact) {
  // Past a few names membership moves to a hash index; it must agree.
  AttributeSet set;
  // 7 and 1000 share no factor, so each round yields all 1000 names once and the second adds only
  // duplicates. The first is n993, from 999 * 7 % 1000.
  for (int round = 0; round < 2; ++round)
    for (int i = 999; i >= 0; --i) set.add("n" + std::to_string(i * 7 % 1000));
  ASSERT_EQ(set.count(), 1000);
  EXPECT_EQ(set.get(0), "n993");
  for (int i = 0; i < 1000; ++i) EXPECT_TRUE(set.contains("n" + std::to_string(i)));
  EXPECT_FALSE(set.contains("n1000"));
  AttributeSet odd;
  for (int i = 1; i < 1000; i += 2) odd.add("n" + std::to_string(i));
  EXPECT_EQ(odd.intersect(set)->count(), 500);
  // 993 is odd, so the first name of the set survives the intersection and still leads.
  EXPECT_EQ(set.intersect(odd)->get(0), "n993");
}

TEST(AttributeSetTest, MovedFromSetsAreEmpty) {
  for (int size : {2, 5, 40}) {  // inline, heap, indexed
    AttributeSet from;
    for (int i = 0; i < size; ++i) from.add("n" + std::to_string(i));
    AttributeSet to(std::move(from));
    EXPECT_EQ(to.count(), size);
    EXPECT_EQ(to.get(size - 1), "n" + std::to_string(size - 1));
    EXPECT_EQ(from.count(), 0);  // NOLINT(bugprone-use-after-move): the state is the point
    EXPECT_FALSE(from.contains("n0"));
    AttributeSet assigned;
    assigned = std::move(to);
    EXPECT_EQ(assigned.count(), size);
    EXPECT_EQ(to.count(), 0);  // NOLINT(bugprone-use-after-move)
  }
}

TEST(AttributeSetTest, GetChecksItsIndex) {
  AttributeSet set = set_of({"A", "B"});
  EXPECT_EQ(set.get(1), "B");
  // 2 equals the count, the first index past the end. The smallest int is written as a difference
  // because its positive part does not fit an int literal.
  for (int bad : {-1, 2, -2147483647 - 1})
    expect_failure([&] { set.get(bad); }, "AttributeSet::get() - Tulindexeles");
}

}  // namespace
}  // namespace depkeep
