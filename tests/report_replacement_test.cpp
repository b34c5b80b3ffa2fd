// End to end: a report that names a regular file is replaced whole or not
// at all (killed midway, out of room, failing), keeps the file's link,
// permission bits and owner; anything else is written directly.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "folder_test.h"
#include "program_runner.h"

namespace depkeep {
namespace {

const std::string kPreserved = "f\xFCgg\xF5s\xE9g\xF5rz\xF5";
const std::string kProblem = "(A, B)\n(B, C)\n\nA -> B\nB -> C\nC -> A\n";
const std::string kReport = kProblem + "\n\n" + kPreserved;

std::string failure(const std::string& message) { return "Hiba tortent: \n" + message + "\n"; }

// A problem of `lines` dependencies inside one schema, and its report.
struct LargeProblem {
  std::string text;
  std::string report;
};

LargeProblem large_problem(int lines) {
  LargeProblem problem;
  for (int i = 0; i < lines; ++i) problem.text += "n" + std::to_string(i) + ", ";
  problem.text += "\n\n";
  for (int i = 0; i < lines; ++i)
    problem.text += "n" + std::to_string(i % 1000) + " -> n" + std::to_string(i % 997) + "\n";
  problem.report = problem.text + "\n\n" + kPreserved;
  return problem;
}

class ReportReplacementTest : public FolderTest {
 protected:
  void TearDown() override {
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
    FolderTest::TearDown();
  }

  // Mounts a new tmpfs with `options` at `name`; false (the test should be
  // skipped) where mounting is not allowed.
  bool mount_tmpfs(const std::string& name, const std::string& options) {
    mkdir(path(name).c_str(), 0755);
    if (mount("tmpfs", path(name).c_str(), "tmpfs", 0, options.c_str()) != 0) {
      mount_error_ = std::strerror(errno);
      return false;
    }
    mounts_.push_back(path(name));
    return true;
  }

  ProgramOutcome run(const std::vector<std::string>& args, const ProgramOptions& options = {}) {
    return run_program(DEPKEEP_BINARY, args, options);
  }

  std::vector<std::string> mounts_;
  std::string mount_error_;
};

TEST_F(ReportReplacementTest, KilledWhileWritingLeavesTheOldFileOrTheWholeReport) {
  const LargeProblem problem = large_problem(1000000);  // about 24 MB
  ASSERT_GT(problem.text.size(), 20u << 20);
  struct Case {
    std::string name;
    std::string report;  // the report's path, relative to the folder
    std::string old;     // what it holds before the run
  };
  const Case cases[] = {
      {"onto an existing report", "report.txt", "old report\n"},
      {"onto the problem itself", "problem.txt", problem.text},
  };
  // Kills land from the moment the folder first changes (a new file, or the
  // report's own size or time) on through the writing, which takes a few
  // hundred milliseconds; a run that ends first is checked all the same.
  const int delaysMs[] = {0, 20, 60, 150, 300};
  using Clock = std::chrono::steady_clock;
  for (const Case& c : cases) {
    for (const int delay : delaysMs) {
      write("problem.txt", problem.text);
      write(c.report, c.old);
      const std::set<std::string> before = entries(dir_);
      struct stat old {};
      stat(path(c.report).c_str(), &old);
      const auto changed = [&] {
        struct stat now {};
        return entries(dir_) != before || stat(path(c.report).c_str(), &now) != 0 ||
               now.st_size != old.st_size || now.st_ino != old.st_ino ||
               now.st_mtim.tv_nsec != old.st_mtim.tv_nsec ||
               now.st_mtim.tv_sec != old.st_mtim.tv_sec;
      };
      RunningProgram program(DEPKEEP_BINARY, {path("problem.txt"), path(c.report)});
      ProgramOutcome outcome;
      bool ended = false;
      while (!(ended = program.ended(outcome)) && !changed())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const auto deadline = Clock::now() + std::chrono::milliseconds(delay);
      while (!ended && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ended = program.ended(outcome);
      }
      if (!ended) {
        program.kill(SIGKILL);
        outcome = program.wait();
      }
      const std::string after = read(path(c.report));
      const std::string context = c.name + ", killed " + std::to_string(delay) + " ms in";
      EXPECT_TRUE(outcome.status == 0 || outcome.status == 128 + SIGKILL) << context;
      if (outcome.status == 0) {
        EXPECT_TRUE(after == problem.report) << context;
      } else {
        EXPECT_TRUE(after == c.old || after == problem.report)
            << context << ": the file holds " << after.size() << " bytes";
      }
      // A killed run may leave its unfinished file; that is all it leaves.
      for (const std::string& name : entries(dir_))
        if (before.count(name) == 0) std::filesystem::remove(path(name));
    }
  }
}

TEST_F(ReportReplacementTest, RunningOutOfRoomLeavesTheOldFileAndNothingElse) {
  // A file size limit fails a write as a full disk does, and needs no mount.
  const LargeProblem problem = large_problem(20000);  // about 400 KB
  write("problem.txt", problem.text);
  const struct {
    std::string report;
    std::string old;
  } cases[] = {
      {"report.txt", "old report\n"},
      {"problem.txt", problem.text},
  };
  for (const auto& c : cases) {
    write(c.report, c.old);
    const std::set<std::string> before = entries(dir_);
    ProgramOptions limited;
    limited.fileSizeLimit = 64 << 10;
    const ProgramOutcome outcome = run({path("problem.txt"), path(c.report)}, limited);
    EXPECT_EQ(outcome.status, 1) << c.report;
    EXPECT_EQ(outcome.errors, failure("Hiba a fajl irasa soran: " + path(c.report)));
    EXPECT_TRUE(read(path(c.report)) == c.old) << c.report;
    EXPECT_EQ(entries(dir_), before);
  }
}

TEST_F(ReportReplacementTest, AFullFileSystemLeavesTheOldFileAndNothingElse) {
  if (!mount_tmpfs("full", "size=1m"))
    GTEST_SKIP() << "cannot mount a tmpfs here (" << mount_error_ << ")";
  const LargeProblem problem = large_problem(20000);  // about 400 KB
  const std::string outside = write("problem.txt", problem.text);
  const std::string inside = write("full/problem.txt", problem.text);
  const std::string report = write("full/report.txt", "old report\n");
  // Fill the rest of the file system but for a few pages.
  {
    std::ofstream filler(path("full/filler"), std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
  }
  std::filesystem::resize_file(path("full/filler"),
                               std::filesystem::file_size(path("full/filler")) - (64 << 10));
  const struct {
    std::string problem;
    std::string report;
    std::string old;
  } cases[] = {
      {outside, report, "old report\n"},
      {inside, inside, problem.text},
  };
  for (const auto& c : cases) {
    const std::set<std::string> before = entries(path("full"));
    const ProgramOutcome outcome = run({c.problem, c.report});
    EXPECT_EQ(outcome.status, 1) << c.report;
    EXPECT_EQ(outcome.errors, failure("Hiba a fajl irasa soran: " + c.report));
    EXPECT_TRUE(read(c.report) == c.old) << c.report;
    EXPECT_EQ(entries(path("full")), before);
  }
}

TEST_F(ReportReplacementTest, AFolderWithoutRoomForANewFileFailsToOpenTheReport) {
  // The report itself could be written in place, but then not whole or not
  // at all, so this is a failure to open it, and the report stays as it is.
  std::string folder = "locked";
  if (geteuid() == 0) {
    // Permissions do not stop root; a file system with no inode left does.
    if (!mount_tmpfs(folder, "size=64k,nr_inodes=2"))
      GTEST_SKIP() << "cannot mount a tmpfs here (" << mount_error_ << ")";
    write(folder + "/report.txt", "old report\n");
  } else {
    mkdir(path(folder).c_str(), 0755);
    write(folder + "/report.txt", "old report\n");
    chmod(path(folder).c_str(), 0555);
  }
  const std::string report = path(folder + "/report.txt");
  const ProgramOutcome outcome = run({write("problem.txt", kProblem), report});
  chmod(path(folder).c_str(), 0755);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.errors, failure("Hiba a fajl megnyitasa soran: " + report));
  EXPECT_EQ(read(report), "old report\n");
  EXPECT_EQ(entries(path(folder)), std::set<std::string>{"report.txt"});
}

TEST_F(ReportReplacementTest, ALinkStaysALinkAndItsFinalTargetIsReplaced) {
  const std::string problem = write("problem.txt", kProblem);
  mkdir(path("elsewhere").c_str(), 0755);
  const struct {
    std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
    std::string target;                                      // the file finally written
  } cases[] = {
      {{{"link", "report.txt"}}, "report.txt"},
      {{{"link", "middle"}, {"middle", "report.txt"}}, "report.txt"},
      {{{"link", path("elsewhere/report.txt")}}, "elsewhere/report.txt"},
      {{{"link", "elsewhere/../elsewhere/report.txt"}}, "elsewhere/report.txt"},
      // A relative link is taken from the link's own folder.
      {{{"link", "elsewhere/inner"}, {"elsewhere/inner", "report.txt"}}, "elsewhere/report.txt"},
  };
  for (const auto& c : cases) {
    for (const bool targetExists : {true, false}) {
      std::filesystem::remove(path(c.target));
      if (targetExists) write(c.target, "old report\n");
      for (const auto& [name, to] : c.links) {
        std::filesystem::remove(path(name));
        std::filesystem::create_symlink(to, path(name));
      }
      const std::set<std::string> here = entries(dir_);
      const std::set<std::string> there = entries(path("elsewhere"));
      const ProgramOutcome outcome = run({problem, path("link")});
      const std::string context = c.target + (targetExists ? "" : ", new");
      EXPECT_EQ(outcome.status, 0) << context;
      EXPECT_EQ(outcome.errors, "") << context;
      for (const auto& [name, to] : c.links)
        EXPECT_EQ(std::filesystem::read_symlink(path(name)), to) << context;
      EXPECT_EQ(read(path(c.target)), kReport) << context;
      EXPECT_TRUE(
          std::filesystem::is_regular_file(std::filesystem::symlink_status(path(c.target))));
      std::set<std::string> expectedHere = here;
      std::set<std::string> expectedThere = there;
      (c.target.rfind("elsewhere/", 0) == 0 ? expectedThere : expectedHere)
          .insert(std::filesystem::path(c.target).filename().string());
      EXPECT_EQ(entries(dir_), expectedHere) << context;
      EXPECT_EQ(entries(path("elsewhere")), expectedThere) << context;
    }
  }
}

TEST_F(ReportReplacementTest, AnExistingFileKeepsItsPermissionBitsAndANewOneFollowsTheUmask) {
  const std::string problem = write("problem.txt", kProblem);
  const std::string report = path("report.txt");
  for (const mode_t mode : {0600, 0640, 0604, 0666, 0755, 02750}) {
    write("report.txt", "old report\n");
    chmod(report.c_str(), mode);
    const ProgramOutcome outcome = run({problem, report});
    struct stat info {};
    stat(report.c_str(), &info);
    EXPECT_EQ(outcome.status, 0) << std::oct << mode;
    EXPECT_EQ(read(report), kReport);
    EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << (info.st_mode & 07777);
  }
  for (const mode_t mask : {022, 027, 077}) {
    std::filesystem::remove(report);
    const mode_t saved = umask(mask);
    const ProgramOutcome outcome = run({problem, report});
    umask(saved);
    struct stat info {};
    stat(report.c_str(), &info);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask) << std::oct << (info.st_mode & 07777);
  }
}

TEST_F(ReportReplacementTest, AFileTheUserMayNotWriteStaysAFailureToOpen) {
  const std::string problem = write("problem.txt", kProblem);
  const std::string report = write("report.txt", "old report\n");
  chmod(report.c_str(), 0444);
  const ProgramOutcome outcome = run({problem, report});
  if (geteuid() == 0) {
    // Root may write any file, in place as by renaming.
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(read(report), kReport);
  } else {
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.errors, failure("Hiba a fajl megnyitasa soran: " + report));
    EXPECT_EQ(read(report), "old report\n");
  }
  EXPECT_EQ(entries(dir_), (std::set<std::string>{"problem.txt", "report.txt"}));
}

TEST_F(ReportReplacementTest, AFileOfAnotherOwnerKeepsItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
  const std::string report = write("report.txt", "old report\n");
  ASSERT_EQ(chown(report.c_str(), 12345, 23456), 0);
  const ProgramOutcome outcome = run({write("problem.txt", kProblem), report});
  struct stat info {};
  stat(report.c_str(), &info);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(read(report), kReport);
  EXPECT_EQ(info.st_uid, 12345u);
  EXPECT_EQ(info.st_gid, 23456u);
}

TEST_F(ReportReplacementTest, AnythingButARegularFileIsWrittenDirectly) {
  const std::string problem = write("problem.txt", kProblem);

  // Standard output, captured through an anonymous file.
  ProgramOutcome outcome = run({problem, "/dev/stdout"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output, kReport);

  // Standard output sent to a named file: the same file is written, and the
  // folder gains nothing.
  ProgramOptions toFile;
  toFile.output = write("out.txt", "");
  struct stat before {};
  stat(toFile.output.c_str(), &before);
  const std::set<std::string> names = entries(dir_);
  outcome = run({problem, "/dev/stdout"}, toFile);
  struct stat after {};
  stat(toFile.output.c_str(), &after);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(read(toFile.output), kReport);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(entries(dir_), names);

  // A named pipe stays a pipe, read as it is written.
  const std::string fifo = path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ProgramOptions fromFifo;
  fromFifo.input = fifo;
  RunningProgram reader("/bin/cat", {}, fromFifo);
  outcome = run({problem, fifo});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(reader.wait().output, kReport);
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));

  // A device that is always full.
  outcome = run({problem, "/dev/full"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.errors, failure("Hiba a fajl irasa soran: /dev/full"));
}

// A name of a descriptor already open is written where the descriptor
// stands, as a shell redirection writes it: appending if it appends, into a
// pipe, never truncated nor reopened, and the folder gains nothing.
TEST_F(ReportReplacementTest, ANamedDescriptorIsWrittenWhereItStands) {
  const std::string problem = write("problem.txt", kProblem);
  for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    const std::string log = write("log.txt", "an earlier line\n");
    struct stat before {};
    stat(log.c_str(), &before);
    const std::set<std::string> names = entries(dir_);
    ProgramOptions appending;
    appending.outputDescriptor = open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    const ProgramOutcome outcome = run({problem, name}, appending);
    close(appending.outputDescriptor);
    struct stat after {};
    stat(log.c_str(), &after);
    EXPECT_EQ(outcome.status, 0) << name;
    EXPECT_EQ(read(log), "an earlier line\n" + kReport) << name;
    EXPECT_EQ(after.st_ino, before.st_ino) << name;
    EXPECT_EQ(entries(dir_), names) << name;
  }

  // `{ echo header; depkeep --json p.txt /dev/stdout; } > out.txt`: the
  // report follows the header, and the account follows the report.
  const std::string out = path("out.txt");
  ProgramOptions afterHeader;
  afterHeader.outputDescriptor = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_EQ(::write(afterHeader.outputDescriptor, "header\n", 7), 7);
  ProgramOutcome outcome = run({"--json", problem, "/dev/stdout"}, afterHeader);
  close(afterHeader.outputDescriptor);
  EXPECT_EQ(outcome.status, 0);
  const std::string written = read(out);
  EXPECT_EQ(written.substr(0, 7 + kReport.size()), "header\n" + kReport);
  EXPECT_EQ(written.substr(7 + kReport.size(), 11), "{\"format\":5");
  EXPECT_EQ(written.back(), '\n');

  // A pipe, as a process substitution >(...) gives.
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  ProgramOptions intoPipe;
  intoPipe.outputDescriptor = ends[1];
  outcome = run({problem, "/dev/fd/1"}, intoPipe);
  close(ends[1]);
  std::string piped(2 * kReport.size(), '\0');
  piped.resize(static_cast<std::size_t>(::read(ends[0], piped.data(), piped.size())));
  close(ends[0]);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(piped, kReport);

  // Standard error is a descriptor as well.
  outcome = run({problem, "/dev/stderr"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.errors, kReport);

  // A descriptor not open, or open only for reading, cannot be written.
  for (const char* name : {"/dev/fd/999", "/dev/stdin"}) {
    outcome = run({problem, name});
    EXPECT_EQ(outcome.status, 1) << name;
    EXPECT_EQ(outcome.errors, failure(std::string("Hiba a fajl megnyitasa soran: ") + name));
  }
}

// In a sticky folder (as /tmp is), a file of another user in a folder of
// another user may be written but not replaced: it is written over in place
// once the whole report is ready, keeping its owner; a file the user may not
// write stays a failure to open.
TEST_F(ReportReplacementTest, AFileThatMayNotBeReplacedIsWrittenInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may run the program as another user here";
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  const std::string problem = write("problem.txt", kProblem);
  ASSERT_EQ(chmod(problem.c_str(), 0644), 0);
  const std::string shared = path("shared");
  ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(chown(shared.c_str(), 12345, 12345), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string old(3 * kReport.size(), 'o');  // longer than the report
  const std::string report = write("shared/report.txt", old);
  ASSERT_EQ(chown(report.c_str(), 23456, 23456), 0);
  ProgramOptions asAnother;
  asAnother.user = 34567;
  // A copy of the program that the other user may run wherever the build
  // lies (a private folder, say).
  const std::string program = path("depkeep");
  std::filesystem::copy_file(DEPKEEP_BINARY, program);
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  auto run = [&](const std::vector<std::string>& args) {
    return run_program(program, args, asAnother);
  };

  ASSERT_EQ(chmod(report.c_str(), 0644), 0);
  ProgramOutcome outcome = run({problem, report});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.errors, failure("Hiba a fajl megnyitasa soran: " + report));
  EXPECT_EQ(read(report), old);

  ASSERT_EQ(chmod(report.c_str(), 0666), 0);
  struct stat before {};
  stat(report.c_str(), &before);
  outcome = run({problem, report});
  struct stat after {};
  stat(report.c_str(), &after);
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_EQ(read(report), kReport);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, 23456u);
  EXPECT_EQ(entries(shared), std::set<std::string>{"report.txt"});
  std::filesystem::remove(program);
}

}  // namespace
}  // namespace depkeep
