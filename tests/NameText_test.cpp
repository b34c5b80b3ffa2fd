#include "report/NameText.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace depkeep {
namespace {

TEST(NameTextTest, Utf8IsKeptAndValidatedStrictly) {
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain ASCII", true},
      {std::string("nul\0inside", 10), true},
      {"\xC3\xA1rv\xC3\xADz \xC5\x91", true},  // Hungarian letters
      {"\xF0\x9F\x98\x80", true},              // four bytes
      {"\xE1", false},                         // a Latin-2 byte alone
      {"\xC3", false},                         // cut short
      {"\xC0\x80", false},                     // overlong
      {"\xED\xA0\x80", false},                 // a surrogate
      {"\xF4\x90\x80\x80", false},             // past U+10FFFF
      {"\x80", false},                         // a stray continuation byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_utf8(c.text), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(to_utf8(c.text), c.text);
    }
  }
}

// Every byte of ISO 8859-2 converts as the C library's iconv converts it.
TEST(NameTextTest, OtherNamesAreReadAsLatin2) {
  iconv_t converter = iconv_open("UTF-8", "ISO-8859-2");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPointer = in;
    char* outPointer = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    ASSERT_NE(iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft),
              static_cast<std::size_t>(-1));
    EXPECT_EQ(to_utf8(std::string(1, in[0])), std::string(out, sizeof out - outLeft)) << byte;
  }
  iconv_close(converter);
  // A name with one invalid byte is read as Latin-2 whole.
  EXPECT_EQ(to_utf8("\xE1\xC5\x91"), "\xC3\xA1\xC4\xB9\xC2\x91");
}

// For a terminal, control characters show as \xHH and a backslash doubles,
// so that no two names look alike and none drives the terminal.
TEST(NameTextTest, VisibleNamesEscapeControlCharactersAndBackslashes) {
  const struct {
    std::string name, shown;
  } cases[] = {
      {"plain", "plain"},
      {"\xC3\xA1rv\xC3\xADz", "\xC3\xA1rv\xC3\xADz"},
      {"\x1B[31m", "\\x1b[31m"},
      {std::string("nul\0tab\tcr\r", 11), "nul\\x00tab\\x09cr\\x0d"},
      {"\x7F", "\\x7f"},
      {"\xC2\x80\xC2\x9F\xC2\xA0", "\\x80\\x9f\xC2\xA0"},  // C1 controls in UTF-8; U+00A0 stays
      {"\x9B\xE1", "\\x9b\xC3\xA1"},                       // a C1 control read as ISO 8859-2
      {"\\x1b", "\\\\x1b"},
      {"a\\", "a\\\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_visible(c.name), c.shown) << c.name;
}

}  // namespace
}  // namespace depkeep
