// What the problem's warnings name, on texts that read but most likely not
// as meant, and on texts that draw none.

#include "problem/ProblemWarnings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace depkeep {
namespace {

// "LINE: text" for each warning on `text`.
std::vector<std::string> warnings_of(const std::string& text) {
  std::vector<std::string> shown;
  for (const ProblemWarning& warning : problem_warnings(text, read_problem(text)))
    shown.push_back(std::to_string(warning.line) + ": " + warning.text);
  return shown;
}

TEST(ProblemWarnings, NameEachSuspectLineAndItsFix) {
  const struct {
    const char* text;
    std::vector<std::string> warnings;
  } cases[] = {
      {"(A, B, C)\n\nA -> BC\nBC -> A\n",
       {"3: A(z) 3. sor \"BC\" neve egyik semaban sincs, de a(z) B, C nevek egybeirasa. Ha kulon "
        "nevek, vesszo valassza el oket: \"B, C\""}},
      // The longest schema names are not always the split.
      {"(AB, A, BC)\n\nA -> ABC\n",
       {"3: A(z) 3. sor \"ABC\" neve egyik semaban sincs, de a(z) A, BC nevek egybeirasa. Ha kulon "
        "nevek, vesszo valassza el oket: \"A, BC\""}},
      {"(A, B)\nA -> B\nB -> A\n",
       {"2: A(z) 2. sor \"->\"-t tartalmaz, megis semakent olvasva: a semak utan hianyzik az ures "
        "sor. Tegyen egy ures sort a fuggosegek ele."}},
      {"R1(A, B)\n\n",
       {"1: A(z) 1. sor elejen \"R1\" a sema egyik neve lesz, nem a sema neve. Ha a sema neve, "
        "hagyja el: \"(A, B)\""}},
      {"(A, B, C), (A, D)\n\n",
       {"1: A(z) 1. sor 2 zarojeles listat tartalmaz, es ezek nevei egy semaba kerulnek. Ha kulon "
        "semak, irja oket kulon sorba: \"(A, B, C)\", \"(A, D)\""}},
      {"(A, B)\n\n{A} -> [B]\n",
       {"3: A(z) 3. sor neveiben a zarojel a nev resze: \"{A}\", \"[B]\". A nevek zarojel nelkul "
        "allnak: \"A -> B\""}},
      {"(A, B)\n(C)\n(B, A)\n\n",
       {"3: A(z) 3. sor semaja ugyanaz, mint a(z) 1. sore: az ismetles elhagyhato."}},
      // Brackets far down, across CR LF line ends and a last line without LF.
      {"(A, B, C)\n\nA -> B\r\n\r\nB -> C\r\n[C] -> A\r\nA -> {B}\r",
       {"6: A(z) 6. sor neveiben a zarojel a nev resze: \"[C]\". A nevek zarojel nelkul allnak: "
        "\"C -> A\"",
        "7: A(z) 7. sor neveiben a zarojel a nev resze: \"{B}\". A nevek zarojel nelkul allnak: "
        "\"A -> B\""}},
      // Quoted parentheses and brackets belong to their names.
      {"R ('x(y)', B), (C)\n\n'[A]' -> B\n",
       {"1: A(z) 1. sor elejen \"R\" a sema egyik neve lesz, nem a sema neve. Ha a sema neve, "
        "hagyja el: \"('x(y)', B), (C)\"",
        "1: A(z) 1. sor 2 zarojeles listat tartalmaz, es ezek nevei egy semaba kerulnek. Ha kulon "
        "semak, irja oket kulon sorba: \"('x(y)', B)\", \"(C)\""}},
      // Each repeat names the first schema of its names, in whatever order.
      {"(A, B, C)\n(C, A, D)\n(B, C, A)\n(D, C, A)\n\n",
       {"3: A(z) 3. sor semaja ugyanaz, mint a(z) 1. sore: az ismetles elhagyhato.",
        "4: A(z) 4. sor semaja ugyanaz, mint a(z) 2. sore: az ismetles elhagyhato."}},
      // Ordered by line, whatever found them.
      {"(A, B)\n(A, B)\n\nA -> AB\n",
       {"2: A(z) 2. sor semaja ugyanaz, mint a(z) 1. sore: az ismetles elhagyhato.",
        "4: A(z) 4. sor \"AB\" neve egyik semaban sincs, de a(z) A, B nevek egybeirasa. Ha kulon "
        "nevek, vesszo valassza el oket: \"A, B\""}},
  };
  for (const auto& c : cases) EXPECT_EQ(warnings_of(c.text), c.warnings) << c.text;
}

TEST(ProblemWarnings, PlainProblemsDrawNone) {
  for (const char* text : {
           "", "(A, B)\n(B, C)\n\nA -> B\nB -> C\n",
           "(A, B)\n\nA -> X\n",                  // a name of no schema, not glued
           "('{x}', 'R(1)', y)\n\n'{x}' -> y\n",  // quoted names say what they mean
           "(A, 'B C')\n\nA -> 'B C'\n",          // quoted: never split
           "(A, B)\n( A )\n\n",                   // different schemas
       }) {
    EXPECT_EQ(warnings_of(text), std::vector<std::string>{}) << text;
  }
}

TEST(ProblemWarnings, LongGluedNamesAreLeftAloneAndEachKindIsCapped) {
  // A name past the bound is not split, however it is made.
  EXPECT_EQ(warnings_of("(A)\n\nA -> " + std::string(40, 'A') + "\n"), std::vector<std::string>{});
  // 300 different glued names (A and B spelt in binary) and 300 lines
  // with braces: 100 of each kind, and a note from where others are left out.
  std::string text = "(A, B)\n\n";
  for (int i = 0; i < 300; ++i) {
    std::string glued = "B";
    for (int bits = i; bits > 0; bits /= 2) glued += bits % 2 ? "B" : "A";
    text += "A -> " + glued + "\n{A} -> B\n";
  }
  const std::vector<std::string> warnings = warnings_of(text);
  ASSERT_EQ(warnings.size(), 2 * 100u + 2);
  EXPECT_EQ(warnings[1],
            "5: A(z) 5. sor \"BB\" neve egyik semaban sincs, de a(z) B, B nevek "
            "egybeirasa. Ha kulon nevek, vesszo valassza el oket: \"B, B\"");
  const std::string note = "tobb hasonlo figyelmeztetes elmarad: fajtankent az elso 100 all itt.";
  // Glued names on lines 5, 7, ... ("B" on line 3 is a name); braces on 4, 6, ...
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), "205: A(z) 205. sortol " + note),
            warnings.end());
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), "204: A(z) 204. sortol " + note),
            warnings.end());

  // Three schemas, each repeated 50 times in turn: the first 100 repeats by
  // line are named, each with its first line, whatever order found them.
  std::string repeated;
  for (int i = 0; i < 50; ++i) repeated += "(A, B)\n(C, B)\n(A, C)\n";
  const std::vector<std::string> repeats = warnings_of(repeated + "\n");
  ASSERT_EQ(repeats.size(), 101u);
  for (int line = 4; line < 104; ++line) {
    EXPECT_EQ(repeats[static_cast<std::size_t>(line - 4)],
              std::to_string(line) + ": A(z) " + std::to_string(line) +
                  ". sor semaja ugyanaz, mint a(z) " + std::to_string((line - 1) % 3 + 1) +
                  ". sore: az ismetles elhagyhato.");
  }
  EXPECT_EQ(repeats.back(), "104: A(z) 104. sortol " + note);
}

}  // namespace
}  // namespace depkeep
