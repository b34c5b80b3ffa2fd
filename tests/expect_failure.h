#ifndef DEPKEEP_TESTS_EXPECT_FAILURE_H_
#define DEPKEEP_TESTS_EXPECT_FAILURE_H_

#include <gtest/gtest.h>

#include <string>

#include "base/AdbException.h"

namespace depkeep {

// Runs `action` and expects it to throw AdbException with `message`.
template <typename Action>
void expect_failure(const Action& action, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "no failure; expected: " << message;
  } catch (const AdbException& failure) {
    EXPECT_EQ(failure.getMessage(), message);
  }
}

}  // namespace depkeep

#endif  // DEPKEEP_TESTS_EXPECT_FAILURE_H_
