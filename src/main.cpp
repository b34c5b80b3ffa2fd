// depkeep: decides whether a decomposition of a relation schema preserves a
// set of functional dependencies, and writes a report: the problem echoed,
// then the verdict.

#include <iostream>
#include <string>

#include "AdbException.h"
#include "FileTools.h"
#include "HugePages.h"
#include "Problem.h"

namespace {

int run(const std::string& problemPath, const std::string& reportPath) {
  // The problem is read once, and both judged and echoed from that text, so
  // the report always shows what was judged, even when the report replaces
  // the problem file or the problem comes from a pipe.
  auto problemFile = depkeep::safe_iopen(problemPath);
  const std::string text = depkeep::read_content(*problemFile, problemPath);
  depkeep::safe_iclose(std::move(problemFile));
  // The lists and their index take about four times the text.
  depkeep::prefer_huge_pages_for_heap(4 * text.size());
  const depkeep::Problem problem = depkeep::read_problem(text);

  // Only now, with the whole problem read, is the report created or emptied.
  auto report = depkeep::safe_oopen(reportPath);
  depkeep::write_report(text, problem, *report);
  depkeep::safe_oclose(std::move(report), reportPath);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "Hasznalat: depkeep <input_file> <output_file>" << std::endl;
    return 1;
  }
  try {
    return run(argv[1], argv[2]);
  } catch (const depkeep::AdbException& failure) {
    std::cerr << "Hiba tortent: \n" << failure.getMessage() << std::endl;
    return 1;
  } catch (...) {
    std::cerr << "Ismeretlen hiba" << std::endl;
    return 3;
  }
}
