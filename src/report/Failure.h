#ifndef DEPKEEP_REPORT_FAILURE_H_
#define DEPKEEP_REPORT_FAILURE_H_

// How a failed run tells of its failure, shared by the program and the page.

#include <string>

namespace depkeep {

struct FailureReport {
  int status;           // the exit status
  std::string message;  // what goes to standard error, without the last line end
};

// The report of the exception being handled; call it only inside a catch
// block. An AdbException is "Hiba tortent: " on a line of its own, then its
// message, status 1; anything else is "Ismeretlen hiba", status 3.
FailureReport report_current_failure();

}  // namespace depkeep

#endif  // DEPKEEP_REPORT_FAILURE_H_
