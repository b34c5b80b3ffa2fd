#ifndef DEPKEEP_PROBLEM_PROBLEM_WARNINGS_H_
#define DEPKEEP_PROBLEM_PROBLEM_WARNINGS_H_

#include <string>
#include <vector>

#include "problem/Problem.h"

namespace depkeep {

// A line of a problem that reads, but most likely not as its writer meant.
struct ProblemWarning {
  long long line;    // the file's line, counted from 1
  std::string text;  // what was read, and the likely fix; names as the file spells them
};

// The warnings about `text`, which `problem` was read from, ordered by line:
//  - a schema line holding "->" (the empty line before the dependencies is
//    missing; only the first such line is named);
//  - a schema line whose first name stands before its "(" ("R1(A, B)");
//  - two parenthesised lists on one schema line ("(A, B), (C, D)");
//  - a schema line with the same names as an earlier one;
//  - unquoted names holding braces or brackets ("{A} -> {B, C}");
//  - a name found only in dependencies that spells schema names glued
//    together ("A -> BC" with B and C in schemas).
// Of each kind the first 100 are named, and a last warning tells from
// which line on others were left out. Never changes what the problem
// means; the time is near-linear in the text.
std::vector<ProblemWarning> problem_warnings(const std::string& text, const Problem& problem);

}  // namespace depkeep

#endif  // DEPKEEP_PROBLEM_PROBLEM_WARNINGS_H_
