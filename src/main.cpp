// depkeep: decides whether a decomposition of a relation schema preserves a
// set of functional dependencies, and writes a report: the problem echoed,
// then the verdict. --explain and --json add, on standard output, what
// proves each answer.

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "Options.h"
#include "analysis/Analysis.h"
#include "base/AdbException.h"
#include "base/HugePages.h"
#include "base/SideThread.h"
#include "files/FileTools.h"
#include "problem/Problem.h"
#include "problem/ProblemWarnings.h"
#include "report/Explanation.h"
#include "report/Failure.h"
#include "report/JsonReport.h"
#include "report/Report.h"

namespace {

int run(const depkeep::Options& options) {
  const std::string& problemPath = options.paths[0];
  const std::string& reportPath = options.paths[1];
  // The problem is read once, and both judged and echoed from that text, so
  // the report always shows what was judged, even when the report replaces
  // the problem file or the problem comes from a pipe.
  auto problemFile = depkeep::safe_iopen(problemPath);
  const std::string text = depkeep::read_content(*problemFile, problemPath);
  depkeep::safe_iclose(std::move(problemFile));
  // The lists and their index take about four times the text, and the
  // accounts with their writing tens of times. The heap grows for them at
  // once (up to a point) and in huge pages: faulting in small pages one by
  // one would cost more than filling them.
  constexpr std::size_t kHeapStep = std::size_t{256} << 20;
  depkeep::prefer_huge_pages_for_heap(
      std::max(4 * text.size(), std::min(64 * text.size(), kHeapStep)));
  const depkeep::Problem problem = depkeep::read_problem(text);
  const bool accounting = options.explain || options.json;
  depkeep::DesignLimits limits;
  limits.maxKeys = options.maxKeys;
  // The warnings read only the text and the problem: on a large problem
  // they are found beside the deciders.
  std::vector<depkeep::ProblemWarning> warnings;
  std::optional<depkeep::SideThread> warning;
  if (accounting && depkeep::worth_side_threads(problem))
    warning.emplace([&] { warnings = depkeep::problem_warnings(text, problem); });
  const depkeep::Analysis analysis =
      accounting ? depkeep::analyze(problem, limits) : depkeep::Analysis{};
  if (warning) {
    warning->join();
  } else if (accounting) {
    warnings = depkeep::problem_warnings(text, problem);
  }

  // Only now, with the whole problem read, is the report opened; a regular
  // file is replaced whole when the report is closed.
  auto report = depkeep::safe_oopen(reportPath);
  const bool preserved =
      accounting ? analysis.preserved : problem.decomposition->keeps(*problem.dependencies);
  depkeep::write_report(text, preserved, *report);
  depkeep::safe_oclose(std::move(report), reportPath);

  // Standard output gets the account only once the report is safe, so a
  // failed run prints nothing there.
  if (options.json) depkeep::write_json(problem, analysis, std::cout, warnings);
  if (options.explain) depkeep::write_explanation(problem, analysis, std::cout, warnings);
  std::cout.flush();
  if (!std::cout) throw depkeep::AdbException("Hiba a szabvanyos kimenet irasa soran");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that leaves early (`| head`) makes a write fail, which is then
  // reported with status 1, instead of ending the run by a signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  try {
    const depkeep::Options options = depkeep::parse_options(argc, argv);
    if (options.help) {
      std::cout << depkeep::help_text() << std::flush;
      return std::cout ? 0 : 1;
    }
    if (options.version) {
      std::cout << "depkeep " << depkeep::kVersion << std::endl;
      return std::cout ? 0 : 1;
    }
    if (options.paths.size() < 2) {
      std::cerr << depkeep::kUsage << std::endl;
      return 1;
    }
    return run(options);
  } catch (...) {
    const depkeep::FailureReport failure = depkeep::report_current_failure();
    std::cerr << failure.message << std::endl;
    return failure.status;
  }
}
