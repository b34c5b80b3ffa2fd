#include "files/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "base/AdbException.h"

namespace depkeep {

namespace {

// Large enough that the kernel sees few writes.
constexpr std::size_t kBufferSize = 1 << 16;

// Where a path leads: the final name of a regular file (existing or not) to
// replace, or nothing when the path is to be written directly.
struct Destination {
  std::optional<std::string> replaced;
  std::optional<struct stat> existing;  // the regular file there now
};

bool in_proc(const std::string& folder) { return (folder + "/").rfind("/proc/", 0) == 0; }

std::optional<std::string> read_link(const std::string& link) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = readlink(link.c_str(), target.data(), target.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

Destination find_destination(const std::string& path) {
  // Follows links one by one, as open() would, to the name that a rename
  // must replace. Whatever is in doubt is left to a direct open, which then
  // fails or succeeds as it always has.
  constexpr int kMaxLinks = 40;  // the kernel's own limit
  std::string current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0) {
      // No file yet: it will be created here, unless the name can only be a
      // folder's.
      if (errno == ENOENT && current.back() != '/') return {current, std::nullopt};
      return {};
    }
    if (S_ISREG(info.st_mode)) return {current, info};
    // A link inside /proc stands for an open descriptor, not for a name.
    if (!S_ISLNK(info.st_mode) || in_proc(folder_of(current))) return {};
    const std::optional<std::string> next = read_link(current);
    if (!next || next->empty()) return {};
    current = next->front() == '/' ? *next : folder_of(current) + "/" + *next;
  }
  return {};
}

// Gives the new file the old one's owner and group where the user may, as
// an editor would; a change of owner may clear the set-id bits, so the
// permission bits follow, and must be kept, lest a private report become
// readable.
bool keep_attributes(int descriptor, const struct stat& old) {
  if (fchown(descriptor, old.st_uid, old.st_gid) != 0) {
    [[maybe_unused]] const int ignored = fchown(descriptor, static_cast<uid_t>(-1), old.st_gid);
  }
  return fchmod(descriptor, old.st_mode & 07777) == 0;
}

}  // namespace

OutputFile::OutputFile(std::string path) : std::ostream(nullptr), path_(std::move(path)) {
  const std::string failure = "Hiba a fajl megnyitasa soran: " + path_;
  const Destination destination = find_destination(path_);
  int descriptor = -1;
  if (destination.replaced) {
    // Renaming could replace a file that the user may not write, so such a
    // file stays a failure to open, as it is for a direct open.
    if (destination.existing &&
        faccessat(AT_FDCWD, destination.replaced->c_str(), W_OK, AT_EACCESS) != 0)
      throw AdbException(failure);
    // Private until its permission bits are set.
    replacement_ =
        TemporaryFile::create_beside(*destination.replaced, destination.existing ? 0600 : 0666);
    if (!replacement_ || (destination.existing &&
                          !keep_attributes(replacement_->descriptor(), *destination.existing)))
      throw AdbException(failure);
    if (destination.existing) keptMode_ = destination.existing->st_mode & 07777;
    descriptor = replacement_->release_descriptor();
  } else {
    descriptor = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) throw AdbException(failure);
  }
  // The buffer owns the descriptor from here on and closes it.
  buffer_ = std::make_unique<DescriptorBuffer>(descriptor, kBufferSize);
  rdbuf(buffer_.get());
}

OutputFile::~OutputFile() = default;

void OutputFile::commit() {
  flush();
  bool written = !fail();
  // Writing as a user clears the set-id bits; they are set once more.
  if (keptMode_) written = written && fchmod(buffer_->descriptor(), *keptMode_) == 0;
  // On a pipe or a device there is no disk to wait for.
  if (replacement_) written = written && fsync(buffer_->descriptor()) == 0;
  written = buffer_->close() && written;
  if (replacement_) written = written && replacement_->replace_target();
  if (!written) throw AdbException("Hiba a fajl irasa soran: " + path_);
}

}  // namespace depkeep
