#include "StringTokenizer.h"

#include <utility>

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
    if (c == quote_) quoted = !quoted;
  }
  position_ = end;
  skipSeparators();
  return text_.substr(start, end - start);
}

}  // namespace depkeep
