// The problem file's format: how lines split into names, and how the two
// section readers turn lines into schemas and dependencies.

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/AdbException.h"
#include "expect_failure.h"
#include "problem/Decomposition.h"
#include "problem/Dependencies.h"
#include "problem/StringTokenizer.h"
#include "reference/model.h"

namespace depkeep {
namespace {

using Names = std::vector<std::string>;

using reference::names_of;

// Cuts by the rules the tables below assume: blank, comma and both parentheses separate, the
// apostrophe quotes. Asking hasMoreTokens() first keeps out the empty string that nextToken()
// gives once the text is used up.
Names tokens_of(const std::string& text) {
  StringTokenizer tokens(text, " ,()", '\'');
  Names result;
  while (tokens.hasMoreTokens()) result.push_back(tokens.nextToken());
  return result;
}

// Quote characters stay in the token and may open in its middle: in "x'(a, b)'y z" the blank,
// comma and parentheses between the apostrophes do not cut, so the first token is "x'(a, b)'y".
TEST(StringTokenizerTest, Table) {
  const struct {
    std::string text;
    Names tokens;
  } cases[] = {
      {"(A, B, C)", {"A", "B", "C"}},
      {"", {}},
      {" , ( ) ", {}},
      {"R(A,B)", {"R", "A", "B"}},
      {"'A B', C", {"'A B'", "C"}},
      {"A, B'C D, E", {"A", "B'C D, E"}},  // an unclosed quote runs to the end
      {"x'(a, b)'y z", {"x'(a, b)'y", "z"}},
      {"a\tb", {"a\tb"}},  // tab is no separator
      {"A -> B", {"A", "->", "B"}},
      {std::string("x\0y z", 5), {std::string("x\0y", 3), "z"}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens_of(c.text), c.tokens) << c.text;
}

TEST(StringTokenizerTest, SeparatorsAndExhaustion) {
  // The lengths are given explicitly because a plain literal would end at its NUL, and both the
  // text and the separators contain one.
  StringTokenizer tokens(std::string(" a\0", 3), std::string(" \0", 2), '\'');
  EXPECT_TRUE(tokens.is_separator(' '));
  EXPECT_FALSE(tokens.is_separator('\0'));  // never a separator
  EXPECT_FALSE(tokens.is_separator(','));
  // The NUL stays in the token although it was listed among the separators.
  EXPECT_EQ(tokens.nextToken(), std::string("a\0", 2));
  EXPECT_FALSE(tokens.hasMoreTokens());
  // Asking past the end is allowed: it gives an empty string and leaves the tokenizer exhausted.
  EXPECT_EQ(tokens.nextToken(), "");
  EXPECT_FALSE(tokens.hasMoreTokens());
}

TEST(StringTokenizerTest, AgreesWithACharacterByCharacterCut) {
  // Random text and rules, the quote sometimes a separator too.
  std::mt19937 random(3);
  const std::string alphabet("ab ,'()\0x", 9);  // NUL included
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // The length is drawn once, from 0 to 15, so the empty text comes up too; it has no start to
    // check.
    for (std::size_t n = random() % 16; n > 0; --n) text += alphabet[random() % alphabet.size()];
    const char quote = alphabet[random() % alphabet.size()];
    const std::string separators = random() % 2 ? " ," : std::string(" ,") + quote;
    const TokenRules rules(separators, quote);
    // Every position is tried as a start, also one on a separator or inside a quotation; the cut
    // takes each start as unquoted, and on a separator the token is empty.
    for (std::size_t start = 0; start < text.size(); ++start) {
      std::size_t end = start;
      for (bool quoted = false; end < text.size(); ++end) {
        // The separator test must come before the quote test: a quote character that also
        // separates then ends the token instead of opening a quotation.
        if (!quoted && rules.is_separator(text[end])) break;
        if (text[end] == quote) quoted = !quoted;
      }
      EXPECT_EQ(rules.tokenEnd(text, start), end) << text << " from " << start;
    }
  }
}

// The first "->" splits the line, even inside quotes: "'A->B' -> C" gives the left side "'A", and
// the right side becomes the single name "B' -> C", as its apostrophe is never closed. A later
// arrow is an ordinary name when separators surround it, and part of a name when they do not.
// Repeated names count once, in order of first appearance.
TEST(ProblemFormatTest, LinesTable) {
  const struct {
    bool dependency;  // which section the line stands in
    std::string line;
    Names first;   // the schema, or the left side
    Names second;  // the right side
  } cases[] = {
      {false, "(A, B, C)", {"A", "B", "C"}, {}},
      {false, "A B A", {"A", "B"}, {}},
      {false, "R(A,B)", {"R", "A", "B"}, {}},
      {false, "   ", {}, {}},
      {false, " ,() ", {}, {}},
      {false, "a A 'a' a", {"a", "A", "'a'"}, {}},
      {true, "A, B -> C", {"A", "B"}, {"C"}},
      {true, "A->B", {"A"}, {"B"}},
      {true, "(A,B) -> (C)", {"A", "B"}, {"C"}},
      {true, "'first name' -> age", {"'first name'"}, {"age"}},
      {true, "A -> B -> C", {"A"}, {"B", "->", "C"}},
      {true, "A -> B->C", {"A"}, {"B->C"}},
      {true, "'A->B' -> C", {"'A"}, {"B' -> C"}},
      {true, "-> A", {}, {"A"}},
      {true, "A B ->", {"A", "B"}, {}},
      {true, "->", {}, {}},
      {true, "A -> B A B", {"A"}, {"B", "A"}},
  };
  for (const auto& c : cases) {
    // Both readers draw from one stream, so the decomposition must be built first. The leading
    // empty line ends its section at once, which leaves the tested line to the dependencies.
    std::istringstream in(c.dependency ? "\n" + c.line + "\n" : c.line + "\n");
    Decomposition decomposition(&in);
    Dependencies dependencies(&in);
    if (c.dependency) {
      EXPECT_EQ(decomposition.count(), 0) << c.line;
      // An assertion rather than an expectation, since get(0) below needs an element.
      ASSERT_EQ(dependencies.count(), 1) << c.line;
      EXPECT_EQ(names_of(dependencies.get(0).left()), c.first) << c.line;
      EXPECT_EQ(names_of(dependencies.get(0).right()), c.second) << c.line;
    } else {
      ASSERT_EQ(decomposition.count(), 1) << c.line;
      EXPECT_EQ(names_of(decomposition.get(0)), c.first) << c.line;
      EXPECT_EQ(dependencies.count(), 0) << c.line;
    }
  }
}

// Plain copies of the names, which outlive the readers and compare with ==.
struct Sections {
  std::vector<Names> schemas;
  std::vector<std::pair<Names, Names>> dependencies;
};

// Reads both sections from one stream, schemas first, as the second reader starts where the first
// one stopped.
Sections read(const std::string& text) {
  std::istringstream in(text);
  Decomposition decomposition(&in);
  // The third argument carries the line count on into the second section: after two schema lines
  // and the empty line, the first dependency line is number 4.
  Dependencies dependencies(&in, nullptr, decomposition.linesRead() + 1);
  Sections sections;
  for (int i = 0; i < decomposition.count(); ++i)
    sections.schemas.push_back(names_of(decomposition.get(i)));
  for (int i = 0; i < dependencies.count(); ++i)
    sections.dependencies.emplace_back(names_of(dependencies.get(i).left()),
                                       names_of(dependencies.get(i).right()));
  return sections;
}

// Only one carriage return belongs to a line end: a final "A -> B\r\r" leaves the name "B\r". A
// last line without a line feed still counts as a line.
TEST(ProblemFormatTest, SectionsTable) {
  using Fds = std::vector<std::pair<Names, Names>>;
  const struct {
    std::string text;
    std::vector<Names> schemas;
    Fds dependencies;
  } cases[] = {
      {"", {}, {}},
      {"(A, B)\n(B, C)\n\nA -> B\nB -> C\nC -> A\n",
       {{"A", "B"}, {"B", "C"}},
       {{{"A"}, {"B"}}, {{"B"}, {"C"}}, {{"C"}, {"A"}}}},
      {"\nA -> B\nC -> D", {}, {{{"A"}, {"B"}}, {{"C"}, {"D"}}}},
      {"A B\nC", {{"A", "B"}, {"C"}}, {}},
      {"A B\nC\n", {{"A", "B"}, {"C"}}, {}},
      // A line of blanks is a schema, not the section break.
      {"A B\n   \nA -> B\n", {{"A", "B"}, {}, {"A", "->", "B"}}, {}},
      // Empty and separator-only lines among the dependencies are skipped.
      {"A\n\n\nA -> B\n , \n\n", {{"A"}}, {{{"A"}, {"B"}}}},
      // A carriage return before a line feed is part of the line end ...
      {"A B\r\n\r\nA -> B\r\nB -> C", {{"A", "B"}}, {{{"A"}, {"B"}}, {{"B"}, {"C"}}}},
      // ... and so is one that ends the input; anywhere else it is an
      // ordinary character.
      {"A\rB\n\nA -> B\r", {{"A\rB"}}, {{{"A"}, {"B"}}}},
      {"A\rB\n\nA -> B\r\r", {{"A\rB"}}, {{{"A"}, {"B\r"}}}},
  };
  for (const auto& c : cases) {
    const Sections sections = read(c.text);
    EXPECT_EQ(sections.schemas, c.schemas) << c.text;
    EXPECT_EQ(sections.dependencies, c.dependencies) << c.text;
  }
}

// Gives the message of an AdbException, or a fixed text when reading succeeds, so that one
// comparison covers both outcomes. Other exceptions pass through and fail the test.
std::string failure_of(const std::string& text) {
  try {
    read(text);
  } catch (const AdbException& e) {
    return e.getMessage();
  }
  return "no failure";
}

TEST(ProblemFormatTest, DependencyLineWithoutArrowIsRejectedWithItsLineNumber) {
  EXPECT_EQ(failure_of("A B\nB C\n\nA -> B\nB C\n"), "Hianyzo \"->\" a(z) 5. sorban: B C");
  EXPECT_EQ(failure_of("\n\nx\n"), "Hianyzo \"->\" a(z) 3. sorban: x");
  // An arrow broken by a blank is no arrow, and the message quotes the line without its carriage
  // return.
  EXPECT_EQ(failure_of("A\n\n(A) - > B\r\n"), "Hianyzo \"->\" a(z) 3. sorban: (A) - > B");
  // A schema line is never checked for an arrow.
  EXPECT_EQ(failure_of("A -> B\n"), "no failure");
}

TEST(ProblemFormatTest, NullStreams) {
  // The lambda delays the construction, so that the exception is not thrown before expect_failure
  // is called.
  expect_failure([] { Decomposition(nullptr); },
                 "Decomposition constructor: null parameter passed");
  expect_failure([] { Dependencies(nullptr); }, "Dependencies constructor: null parameter passed");
}

}  // namespace
}  // namespace depkeep
