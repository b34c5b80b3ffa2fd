// Times a whole process: runs COMMAND RUNS times and prints the shortest
// wall time in seconds and the largest peak resident size in MiB.
//   depkeep_measure RUNS [--stdout FILE] COMMAND [ARGS...]
// The clock runs from just before the spawn to the child's exit, so the
// figure is the process's own, without a shell's start-up around it.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

int main(int argc, char** argv) {
  // Standard output goes to /dev/null, or with --stdout FILE to FILE,
  // written anew by each run.
  const char* output = "/dev/null";
  int first = 2;  // of the command
  if (argc > 3 && std::strcmp(argv[2], "--stdout") == 0) {
    output = argv[3];
    first = 4;
  }
  if (argc < first + 1) {
    std::fprintf(stderr, "usage: depkeep_measure RUNS [--stdout FILE] COMMAND [ARGS...]\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  double best = 1e300;
  long peakKib = 0;
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    pid_t child;
    if (posix_spawnp(&child, argv[first], &quiet, nullptr, argv + first, environ) != 0) {
      std::perror(argv[first]);
      return 2;
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status)) {
      std::fprintf(stderr, "%s did not exit normally\n", argv[first]);
      return 2;
    }
    best = std::min(best, took.count());
    peakKib = std::max(peakKib, usage.ru_maxrss);
  }
  std::printf("%.4f %.1f\n", best, peakKib / 1024.0);
  return 0;
}
