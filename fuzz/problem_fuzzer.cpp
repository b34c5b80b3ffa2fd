// libFuzzer target: arbitrary bytes as a problem file, through the whole
// pipeline of a run, in memory: read, decide, write the report. Checks:
//  - the run ends with a report or an AdbException, nothing else (any other
//    exception escapes and is reported as a crash);
//  - the only AdbException a text can cause is a dependency line without
//    an arrow;
//  - the report is the input's lines, each with a line end, an empty line,
//    a line end and one of the two verdicts;
//  - engines that remember every closure and walk they finish (or those
//    past a few steps) give the same verdict;
//  - the account of every dependency agrees with the verdict, and, for
//    problems with few names, every certificate passes the independent
//    checker, also from the remembering engines;
//  - for problems with few names, the verdict agrees with the definition of
//    preservation, and each dependency's with the literal algorithm;
//  - the lossless-join verdict agrees with a dense chase, and its
//    certificate holds, on the same small problems;
//  - the design account (keys, normal forms and their witnesses, the
//    cover, the decompositions and the repair) passes its independent
//    checker, on the same small problems.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "analysis/Analysis.h"
#include "base/AdbException.h"
#include "lossless/LosslessJoin.h"
#include "preserve/PreservationEngine.h"
#include "problem/Problem.h"
#include "reference/certificate_checker.h"
#include "reference/design_checker.h"
#include "reference/lossless_reference.h"
#include "reference/model.h"
#include "reference/reference.h"
#include "report/Report.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// What the echo must be, by the line rules: lines end at LF; a CR just
// before the LF belongs to the line end; a last line without LF counts.
std::string expected_echo(std::string_view text) {
  std::string echo;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    const bool terminated = end != std::string_view::npos;
    if (!terminated) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (terminated && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    echo.append(line);
    echo += '\n';
    start = end + 1;
  }
  return echo + '\n';
}

using depkeep::reference::names_of;

// The lossless join, with and without each shortcut, against the
// dense chase; every certificate replayed or re-derived.
void check_lossless(const depkeep::Problem& problem, const depkeep::reference::Problem& model) {
  const bool expected = depkeep::reference::lossless_by_chase(model);
  for (const depkeep::LosslessShortcuts& shortcuts :
       {depkeep::LosslessShortcuts{}, depkeep::LosslessShortcuts{false},
        depkeep::LosslessShortcuts{true, 0}}) {
    const depkeep::LosslessAccount account =
        depkeep::decide_lossless(*problem.decomposition, *problem.dependencies, shortcuts);
    check(account.lossless == expected);
    check(depkeep::reference::certificate_fault(model, account, *problem.decomposition->table())
              .empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  depkeep::Problem problem;
  try {
    problem = depkeep::read_problem(text);
  } catch (const depkeep::AdbException& failure) {
    check(failure.getMessage().rfind("Hianyzo \"->\" a(z) ", 0) == 0);
    return 0;
  }
  std::ostringstream out;
  depkeep::write_report(text, problem.decomposition->keeps(*problem.dependencies), out);
  const std::string report = out.str();
  const std::string echo = expected_echo(text);
  check(report.compare(0, echo.size(), echo) == 0);
  const std::string verdict = report.substr(echo.size());
  const bool preserved = verdict == std::string("\n") + depkeep::kPreservedVerdict;
  check(preserved || verdict == std::string("\n") + depkeep::kNotPreservedVerdict);
  // The same answer from engines that remember every closure and walk they
  // finish, or those past a few steps (which later walks then take in).
  for (std::size_t memoAfter : {1, 8})
    check(depkeep::PreservationEngine(*problem.decomposition, *problem.dependencies, memoAfter)
              .preservesAll() == preserved);

  const depkeep::Analysis analysis = depkeep::analyze(problem);
  check(analysis.preserved == preserved);

  // Small enough for brute force: few names, narrow schemas.
  depkeep::reference::Problem model;
  std::set<std::string> names;
  const depkeep::Decomposition& schemas = *problem.decomposition;
  const depkeep::Dependencies& dependencies = *problem.dependencies;
  for (int j = 0; j < schemas.count(); ++j) {
    model.schemas.push_back(names_of(schemas.get(j)));
    if (model.schemas.back().size() > 8) return 0;
    names.insert(model.schemas.back().begin(), model.schemas.back().end());
  }
  for (int i = 0; i < dependencies.count(); ++i) {
    model.fds.push_back(
        {names_of(dependencies.get(i).left()), names_of(dependencies.get(i).right())});
    names.insert(model.fds.back().left.begin(), model.fds.back().left.end());
    names.insert(model.fds.back().right.begin(), model.fds.back().right.end());
  }
  if (names.size() > 12 || schemas.count() > 12 || dependencies.count() > 24) return 0;
  check(preserved == depkeep::reference::preserved_by_definition(model));
  check(depkeep::check_certificates(problem, analysis).empty());
  for (std::size_t memoAfter : {1, 8}) {
    depkeep::Analysis remembering;
    remembering.dependencies =
        depkeep::PreservationEngine(*problem.decomposition, *problem.dependencies, memoAfter)
            .accountForAll();
    for (const auto& account : remembering.dependencies)
      remembering.preserved = remembering.preserved && account.preserved;
    check(remembering.preserved == preserved);
    check(depkeep::check_certificates(problem, remembering).empty());
  }
  for (int i = 0; i < dependencies.count(); ++i)
    check(schemas.keeps(dependencies, i) ==
          depkeep::reference::keeps(model, static_cast<std::size_t>(i)));
  check_lossless(problem, model);
  check(depkeep::check_design(problem, analysis.design).empty());
  return 0;
}
