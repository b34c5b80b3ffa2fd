#ifndef DEPKEEP_PROBLEM_STRING_TOKENIZER_H_
#define DEPKEEP_PROBLEM_STRING_TOKENIZER_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace depkeep {

// The rules that cut tokens from text: which characters separate tokens and
// which character quotes. StringTokenizer hands tokens out one at a time;
// code that only needs views into a line uses the rules directly.
class TokenRules {
 public:
  TokenRules(std::string_view separators, char quote);

  // True when `c` is one of the separators; the NUL character never is.
  bool is_separator(char c) const { return isSeparator_[static_cast<unsigned char>(c)]; }
  // The first position from `position` on that holds no separator.
  std::size_t skipSeparators(std::string_view text, std::size_t position) const;
  // Where the token that starts at `position` ends: at the first separator
  // outside quotes, or at the end of `text`.
  std::size_t tokenEnd(std::string_view text, std::size_t position) const;

 private:
  std::array<bool, 256> isSeparator_{};
  std::array<bool, 256> endsRun_{};  // a separator or the quote
  char quote_;
};

// Splits a line into tokens: maximal runs of non-separator characters, where
// separators between a quote character and the next one are ordinary
// characters. Quote characters stay in the token; an unclosed quote runs to
// the end of the text. Every token handed out while hasMoreTokens() is true
// is non-empty. Never fails.
class StringTokenizer {
 public:
  // Skips the separators at the start of `text`.
  StringTokenizer(std::string text, std::string separators, char quote);

  // True when `c` is one of the separators; the NUL character never is.
  bool is_separator(char c) const { return rules_.is_separator(c); }
  bool hasMoreTokens() const;
  // The next token, then skips the separators after it. On an exhausted
  // tokenizer returns "" and changes nothing.
  std::string nextToken();

 private:
  std::string text_;
  std::size_t position_ = 0;  // the remaining text starts here
  TokenRules rules_;
};

// The decimal text of `n`: no plus sign, no leading zeros.
std::string itos(int n);

// The integer that `text` spells, after trimming blanks (spaces only) at
// both ends: an optional "-" and decimal digits. Blank text and a lone "-"
// give 0. Throws AdbException "Nem alakithato szamma: " + text (as passed)
// for any other character, or when the value does not fit an int.
// Call it qualified: for a std::string argument, unqualified lookup also
// finds std::stoi.
int stoi(std::string text);

}  // namespace depkeep

#endif  // DEPKEEP_PROBLEM_STRING_TOKENIZER_H_
