/*
 * Splits text at separators outside quotes, and converts between int and decimal text. The
 * tokenizer keeps its position on the start of a token or at the end of the text, which the
 * constructor and nextToken both restore by skipping separators.
 */
#include "StringTokenizer.h"

#include <climits>
#include <utility>

#include "AdbException.h"

namespace depkeep {

StringTokenizer::StringTokenizer(std::string text, std::string separators, char quote)
    : text_(std::move(text)), separators_(std::move(separators)), quote_(quote) {
  for (char c : separators_) isSeparator_[static_cast<unsigned char>(c)] = true;
  isSeparator_[0] = false;
  skipSeparators();
}

bool StringTokenizer::is_separator(char c) const {
  return isSeparator_[static_cast<unsigned char>(c)];
}

bool StringTokenizer::hasMoreTokens() const { return position_ < text_.size(); }

void StringTokenizer::skipSeparators() {
  while (position_ < text_.size() && is_separator(text_[position_])) ++position_;
}

std::string StringTokenizer::nextToken() {
  const std::size_t start = position_;
  std::size_t end = start;
  bool quoted = false;
  while (end < text_.size()) {
    const char c = text_[end];
    if (!quoted && is_separator(c)) break;
    ++end;
    // The quote is already inside the token when the state flips. With comma as separator and the
    // apostrophe as quote, a',b',c gives a',b' and then c.
    if (c == quote_) quoted = !quoted;
  }
  position_ = end;
  // Without this skip, trailing separators would make hasMoreTokens promise a token that is empty.
  skipSeparators();
  return text_.substr(start, end - start);
}

std::string itos(int n) {
  if (n == 0) return "0";
  // Unsigned arithmetic gives the magnitude of INT_MIN too.
  unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  std::string digits;
  while (magnitude != 0) {
    // Digits come out lowest first, so each goes in front: 120 grows as 0, 20, 120.
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  }
  if (n < 0) digits.insert(digits.begin(), '-');
  return digits;
}

int stoi(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return 0;
  const std::size_t last = text.find_last_not_of(' ');
  std::size_t i = first;
  const bool negative = text[i] == '-';
  // For a lone minus sign this moves past last, so the loop never runs and the result is 0.
  if (negative) ++i;
  // The magnitude is checked against the limit before it can overflow.
  const unsigned long long limit = negative ? static_cast<unsigned long long>(INT_MAX) + 1
                                            : static_cast<unsigned long long>(INT_MAX);
  unsigned long long magnitude = 0;
  for (; i <= last; ++i) {
    const int digit = text[i] - '0';
    // A blank between digits fails here too, since only the ends were trimmed.
    if (digit < 0 || digit > 9) throw AdbException("Nem alakithato szamma: " + text);
    magnitude = magnitude * 10 + static_cast<unsigned>(digit);
    if (magnitude > limit) throw AdbException("Nem alakithato szamma: " + text);
  }
  // Negated in the wider type because the magnitude of INT_MIN, 2147483648, does not fit an int.
  return negative ? static_cast<int>(0ll - static_cast<long long>(magnitude))
                  : static_cast<int>(magnitude);
}

}  // namespace depkeep
