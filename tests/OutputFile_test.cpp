/*
 * Checks that written text stays in a separate file beside the target until commit puts it in
 * place. Without a commit, the target must keep its old content or stay absent. Listing the folder
 * after the OutputFile is gone also exposes leftovers.
 */
#include "files/OutputFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "expect_failure.h"
#include "folder_test.h"

namespace depkeep {
namespace {

class OutputFileTest : public FolderTest {
 protected:
  std::set<std::string> entries() const { return FolderTest::entries(dir_); }
};

TEST_F(OutputFileTest, NothingChangesUntilCommitAndCommitReplacesWhole) {
  const std::string target = path("report.txt");
  for (const bool existed : {true, false}) {
    // The first round's commit leaves a target behind, so each round starts by clearing it.
    std::filesystem::remove(target);
    if (existed) std::ofstream(target) << "old";
    {
      OutputFile file(target);
      file << "new";
      file.flush();
      EXPECT_EQ(entries().size(), existed ? 2u : 1u);  // the target, if any, and the new file
      EXPECT_EQ(std::filesystem::exists(target) ? read(target) : "none", existed ? "old" : "none");
      file.commit();
    }
    EXPECT_EQ(read(target), "new");
    EXPECT_EQ(entries(), std::set<std::string>{"report.txt"});
  }
}

TEST_F(OutputFileTest, AFailureBeforeCommitLeavesTheTargetAsItWas) {
  // What unwinding does when a run fails (out of memory, say) midway.
  const std::string target = path("report.txt");
  for (const bool existed : {true, false}) {
    std::filesystem::remove(target);
    if (existed) std::ofstream(target) << "old";
    try {
      OutputFile file(target);
      // A mebibyte is more than stream buffers usually hold, so the failure comes after real
      // output.
      file << std::string(1 << 20, 'x');
      // Unwinding destroys the uncommitted file before the handler is entered, so the checks below
      // see the folder after cleanup.
      throw std::runtime_error("failed while writing");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(entries(), existed ? std::set<std::string>{"report.txt"} : std::set<std::string>{});
    if (existed) {
      EXPECT_EQ(read(target), "old");
    }
  }
}

TEST_F(OutputFileTest, FailuresToOpenAndToWrite) {
  expect_failure([&] { OutputFile file(path("no/folder/report.txt")); },
                 "Hiba a fajl megnyitasa soran: " + path("no/folder/report.txt"));
  expect_failure([&] { OutputFile file(dir_); }, "Hiba a fajl megnyitasa soran: " + dir_);
  expect_failure(
      [] {
        // On Linux this device opens normally but fails writes as if the disk were full, which
        // separates write errors from open errors.
        OutputFile file("/dev/full");
        file << "text";
        file.commit();
      },
      "Hiba a fajl irasa soran: /dev/full");
  EXPECT_TRUE(entries().empty());
}

}  // namespace
}  // namespace depkeep
