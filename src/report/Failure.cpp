/*
 * Rethrows the exception being handled to sort it by type into an exit status and message.
 */
#include "report/Failure.h"

#include "base/AdbException.h"

namespace depkeep {

FailureReport report_current_failure() {
  try {
    throw;
  } catch (const AdbException& failure) {
    return {1, "Hiba tortent: \n" + failure.getMessage()};
  } catch (...) {
    return {3, "Ismeretlen hiba"};
  }
}

}  // namespace depkeep
