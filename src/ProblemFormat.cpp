#include "ProblemFormat.h"

#include <utility>

#include "StringTokenizer.h"

namespace depkeep {

void add_tokens(AttributeSet& set, std::string text) {
  StringTokenizer tokens(std::move(text), kNameSeparators, kNameQuote);
  while (tokens.hasMoreTokens()) set.add(tokens.nextToken());
}

}  // namespace depkeep
