/*
 * Pins down itos and stoi with tables for each direction, texts that must be refused, and a round
 * trip through both. Calls are written depkeep::stoi because a std::string argument would also
 * bring std::stoi into the lookup.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "base/AdbException.h"
#include "expect_failure.h"
#include "problem/StringTokenizer.h"

namespace depkeep {
namespace {

TEST(NumberConversionTest, Itos) {
  const struct {
    int number;
    std::string text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {-42, "-42"},
      {1000, "1000"},
      {-10, "-10"},
      {INT_MAX, "2147483647"},
      {INT_MIN, "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(itos(c.number), c.text);
}

// Spaces around the number and leading zeros are ignored; a text without digits, even a lone
// minus, gives 0.
TEST(NumberConversionTest, StoiConverts) {
  const struct {
    std::string text;
    int number;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {"  42  ", 42},
      {"-42", -42},
      {" -007 ", -7},
      {"", 0},
      {"    ", 0},
      {"-", 0},
      {" - ", 0},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"00000000000000000000012", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(depkeep::stoi(c.text), c.number) << '"' << c.text << '"';
}

// The message must repeat the text untrimmed. Only spaces are skipped, not tabs, and values one
// past either int limit are refused.
TEST(NumberConversionTest, StoiRejectsWithTheTextAsPassed) {
  for (const std::string text :
       {"12x4", "+5", "\t5", "5\t", "1 2", "1.5", "--1", "-+1", "x", " 12x4 ", "2147483648",
        "-2147483649", "99999999999999999999", "-99999999999999999999"})
    expect_failure([&] { depkeep::stoi(text); }, "Nem alakithato szamma: " + text);
}

TEST(NumberConversionTest, RoundTrip) {
  for (int n : {0, 1, -1, 9, 10, -99, 123456789, INT_MAX, INT_MIN, INT_MIN + 1})
    EXPECT_EQ(depkeep::stoi(itos(n)), n);
}

}  // namespace
}  // namespace depkeep
