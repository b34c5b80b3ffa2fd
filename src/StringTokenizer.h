#ifndef DEPKEEP_STRING_TOKENIZER_H_
#define DEPKEEP_STRING_TOKENIZER_H_

#include <array>
#include <cstddef>
#include <string>

namespace depkeep {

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
  bool is_separator(char c) const;
  bool hasMoreTokens() const;
  // The next token, then skips the separators after it. On an exhausted
  // tokenizer returns "" and changes nothing.
  std::string nextToken();

 private:
  void skipSeparators();

  std::string text_;
  std::size_t position_ = 0;  // the remaining text starts here
  std::string separators_;
  char quote_;
  std::array<bool, 256> isSeparator_{};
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

#endif  // DEPKEEP_STRING_TOKENIZER_H_
