#ifndef DEPKEEP_PROBLEM_FORMAT_H_
#define DEPKEEP_PROBLEM_FORMAT_H_

#include <string>

#include "AttributeSet.h"

namespace depkeep {

// How the problem file's lines split into attribute names, shared by the
// decomposition and dependency readers: blank, comma and parentheses
// separate names; apostrophes quote.
inline constexpr const char* kNameSeparators = " ,()";
inline constexpr char kNameQuote = '\'';

// Adds every name of `text` to `set`, in order.
void add_tokens(AttributeSet& set, std::string text);

}  // namespace depkeep

#endif  // DEPKEEP_PROBLEM_FORMAT_H_
