// The literal algorithm as a whole program, for comparison with depkeep:
//   depkeep_literal PROBLEM REPORT
// Same input and report; ordered name lists, linear search, and closures
// recomputed by full passes for every schema visit.

#include <fstream>
#include <iostream>
#include <iterator>

#include "problem/Problem.h"
#include "reference/reference.h"
#include "report/Report.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: depkeep_literal PROBLEM REPORT\n";
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  const depkeep::Problem problem = depkeep::read_problem(text);
  auto names = [](const depkeep::AttributeSet& set) {
    depkeep::reference::Names result;
    for (int i = 0; i < set.count(); ++i) result.push_back(set.get(i));
    return result;
  };
  depkeep::reference::Problem literal;
  for (int j = 0; j < problem.decomposition->count(); ++j)
    literal.schemas.push_back(names(problem.decomposition->get(j)));
  for (int i = 0; i < problem.dependencies->count(); ++i)
    literal.fds.push_back(
        {names(problem.dependencies->get(i).left()), names(problem.dependencies->get(i).right())});
  const bool preserved = depkeep::reference::keeps_all(literal);
  std::ofstream report(argv[2], std::ios::binary);
  report << text << "\n\n"
         << (preserved ? depkeep::kPreservedVerdict : depkeep::kNotPreservedVerdict);
  return 0;
}
