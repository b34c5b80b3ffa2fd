#ifndef DEPKEEP_BASE_ADB_EXCEPTION_H_
#define DEPKEEP_BASE_ADB_EXCEPTION_H_

#include <exception>
#include <string>
#include <utility>

namespace depkeep {

// The program's one failure type. Every failure the program reports itself
// travels as an AdbException to the single handler in main, which prints
// getMessage() and exits with status 1.
class AdbException : public std::exception {
 public:
  explicit AdbException(std::string message) : message_(std::move(message)) {}

  std::string getMessage() const { return message_; }

 private:
  std::string message_;
};

}  // namespace depkeep

#endif  // DEPKEEP_BASE_ADB_EXCEPTION_H_
