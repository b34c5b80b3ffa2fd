#include "files/TemporaryFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

namespace depkeep {

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::unique_ptr<TemporaryFile> TemporaryFile::create_beside(const std::string& target,
                                                            mode_t mode) {
  // The kernel applies the umask and a folder's default ACL to the mode, as
  // for any new file.
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // O_EXCL, not the seed, makes the name unique; the seed only makes a clash
  // rare, and cannot fail as a random device may.
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  std::mt19937_64 random(static_cast<std::uint64_t>(now) ^ static_cast<std::uint64_t>(getpid()));
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
  const std::string prefix = folder_of(target) + "/.depkeep-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 10; ++i) name += kLetters[letter(random)];
    const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor >= 0)
      return std::unique_ptr<TemporaryFile>(new TemporaryFile(target, std::move(name), descriptor));
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

TemporaryFile::TemporaryFile(std::string target, std::string name, int descriptor)
    : target_(std::move(target)), name_(std::move(name)), descriptor_(descriptor) {}

TemporaryFile::~TemporaryFile() {
  if (descriptor_ >= 0) close(descriptor_);
  if (!replaced_) unlink(name_.c_str());
}

int TemporaryFile::release_descriptor() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  return descriptor;
}

bool TemporaryFile::replace_target() {
  if (std::rename(name_.c_str(), target_.c_str()) != 0) return false;
  replaced_ = true;
  // Without this the rename itself may be lost with the power. Some file
  // systems cannot sync a folder; the report is in place all the same.
  const int folder = open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}

}  // namespace depkeep
