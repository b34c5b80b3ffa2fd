#ifndef DEPKEEP_TESTS_PROGRAM_RUNNER_H_
#define DEPKEEP_TESTS_PROGRAM_RUNNER_H_

// Runs a program as a child process, for end-to-end tests: with arguments,
// a file as standard input, limits, and its standard output and standard
// error captured.

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace depkeep {

struct ProgramOptions {
  std::string input = "/dev/null";  // the file read as standard input
  std::string output;               // a file to take standard output; empty: captured
  int outputDescriptor = -1;        // a descriptor to take standard output, when not -1
  rlim_t memoryLimit = 0;           // the address space, when not 0
  // The largest file the program may write, when not 0: a write past it
  // fails (SIGXFSZ is ignored), as on a full disk.
  rlim_t fileSizeLimit = 0;
  std::string folder;  // where relative paths start, when not empty
  uid_t user = 0;      // runs as this user (and group of the same number), when not 0
};

struct ProgramOutcome {
  int status = -1;     // the exit status, or 128 + the signal that ended it
  std::string output;  // standard output, unless it went to a file
  std::string errors;  // standard error
};

// A started program. Destroying it while the program runs kills it.
class RunningProgram {
 public:
  RunningProgram(const std::string& binary, const std::vector<std::string>& args,
                 const ProgramOptions& options = {})
      : output_(options.output.empty() && options.outputDescriptor < 0 ? capture_file() : -1),
        errors_(capture_file()) {
    std::vector<std::string> words{binary};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      // Only async-signal-safe calls from here on.
      const int input = open(options.input.c_str(), O_RDONLY);
      const int output = options.outputDescriptor >= 0 ? options.outputDescriptor
                         : options.output.empty()
                             ? output_
                             : open(options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (input < 0 || output < 0) _exit(126);
      if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) _exit(126);
      dup2(input, 0);
      dup2(output, 1);
      dup2(errors_, 2);
      if (options.memoryLimit != 0) {
        const rlimit limit{options.memoryLimit, options.memoryLimit};
        setrlimit(RLIMIT_AS, &limit);
      }
      if (options.user != 0 &&
          (setgroups(0, nullptr) != 0 || setgid(options.user) != 0 || setuid(options.user) != 0))
        _exit(126);
      if (options.fileSizeLimit != 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
  }

  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  ~RunningProgram() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
    close(errors_);
  }

  // Sends `signal`; the program may have ended already.
  void kill(int signal) const { ::kill(pid_, signal); }

  // True once the program has ended; `outcome` then holds what wait() gives.
  bool ended(ProgramOutcome& outcome) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    outcome = finish(status);
    return true;
  }

  // Waits for the program to end.
  ProgramOutcome wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    return finish(status);
  }

 private:
  // An anonymous file: it vanishes with its descriptor.
  static int capture_file() {
    std::string name = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    name += "/depkeep_capture_XXXXXX";
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0) throw std::runtime_error("cannot create " + name);
    unlink(name.c_str());
    return descriptor;
  }

  static std::string content(int descriptor) {
    std::string text;
    if (descriptor < 0) return text;
    char buffer[1 << 16];
    ssize_t length = 0;
    for (off_t at = 0; (length = pread(descriptor, buffer, sizeof buffer, at)) > 0; at += length)
      text.append(buffer, static_cast<std::size_t>(length));
    return text;
  }

  ProgramOutcome finish(int status) {
    pid_ = -1;
    ProgramOutcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.output = content(output_);
    outcome.errors = content(errors_);
    return outcome;
  }

  int output_;
  int errors_;
  pid_t pid_ = -1;
};

// Runs the program to its end.
inline ProgramOutcome run_program(const std::string& binary, const std::vector<std::string>& args,
                                  const ProgramOptions& options = {}) {
  return RunningProgram(binary, args, options).wait();
}

}  // namespace depkeep

#endif  // DEPKEEP_TESTS_PROGRAM_RUNNER_H_
