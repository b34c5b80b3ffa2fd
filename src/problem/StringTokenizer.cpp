/*
 * Splits text into tokens with lookup tables for separators and quotes, and converts between int
 * and decimal text. The tokenizer keeps its position at the next token's start or at the text's
 * end, so testing for more tokens is one comparison.
 */
#include "problem/StringTokenizer.h"

#include <climits>
#include <utility>

#include "base/AdbException.h"

namespace depkeep {

TokenRules::TokenRules(std::string_view separators, char quote) : quote_(quote) {
  for (char c : separators) isSeparator_[static_cast<unsigned char>(c)] = true;
  // Cleared before the copy below, so a zero byte neither separates tokens nor ends a run.
  isSeparator_[0] = false;
  endsRun_ = isSeparator_;
  endsRun_[static_cast<unsigned char>(quote)] = true;
}

std::size_t TokenRules::skipSeparators(std::string_view text, std::size_t position) const {
  while (position < text.size() && is_separator(text[position])) ++position;
  return position;
}

// Quotes may open mid-token: with blank and comma as separators, "a'b, c'd e" from 0 jumps from
// the quote at 1 past the one at 6 and ends at 8. The quotes stay in the token.
std::size_t TokenRules::tokenEnd(std::string_view text, std::size_t position) const {
  for (;;) {
    while (position < text.size() && !endsRun_[static_cast<unsigned char>(text[position])])
      ++position;
    if (position == text.size() || is_separator(text[position])) return position;
    // An opening quote: everything up to the closing one (or the end) belongs
    // to the token, separators included.
    const std::size_t close = text.find(quote_, position + 1);
    if (close == std::string_view::npos) return text.size();
    position = close + 1;
  }
}

StringTokenizer::StringTokenizer(std::string text, std::string separators, char quote)
    : text_(std::move(text)), rules_(separators, quote) {
  position_ = rules_.skipSeparators(text_, 0);
}

bool StringTokenizer::hasMoreTokens() const { return position_ < text_.size(); }

// Once the tokens are used up, this returns an empty string and the position stays at the end.
std::string StringTokenizer::nextToken() {
  const std::size_t start = position_;
  const std::size_t end = rules_.tokenEnd(text_, start);
  position_ = rules_.skipSeparators(text_, end);
  return text_.substr(start, end - start);
}

std::string itos(int n) {
  if (n == 0) return "0";
  // Unsigned arithmetic gives the magnitude of INT_MIN too.
  unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  std::string digits;
  while (magnitude != 0) {
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  }
  if (n < 0) digits.insert(digits.begin(), '-');
  return digits;
}

int stoi(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  // Blank or empty text counts as 0 rather than an error.
  if (first == std::string::npos) return 0;
  const std::size_t last = text.find_last_not_of(' ');
  std::size_t i = first;
  const bool negative = text[i] == '-';
  if (negative) ++i;
  // The magnitude is checked against the limit before it can overflow.
  const unsigned long long limit = negative ? static_cast<unsigned long long>(INT_MAX) + 1
                                            : static_cast<unsigned long long>(INT_MAX);
  unsigned long long magnitude = 0;
  for (; i <= last; ++i) {
    const int digit = text[i] - '0';
    if (digit < 0 || digit > 9) throw AdbException("Nem alakithato szamma: " + text);
    // The magnitude was at most 2147483648 before this step, so ten times that plus a digit fits
    // in 64 bits.
    magnitude = magnitude * 10 + static_cast<unsigned>(digit);
    if (magnitude > limit) throw AdbException("Nem alakithato szamma: " + text);
  }
  // Negated as long long because 2147483648, the magnitude of INT_MIN, does not fit in an int.
  return negative ? static_cast<int>(0ll - static_cast<long long>(magnitude))
                  : static_cast<int>(magnitude);
}

}  // namespace depkeep
