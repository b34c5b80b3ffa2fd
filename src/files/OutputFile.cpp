#include "files/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "base/AdbException.h"

namespace depkeep {

namespace {

// Large enough that the kernel sees few writes.
constexpr std::size_t kBufferSize = 1 << 16;

// Where a path leads: the final name of a regular file (existing or not) to
// replace, a descriptor already open, or nothing when the path is to be
// opened and written directly.
struct Destination {
  std::optional<std::string> replaced;
  std::optional<struct stat> existing;  // the regular file there now
  std::optional<int> descriptor;        // the open descriptor that the path names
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

bool all_digits(const std::string& text) {
  return !text.empty() && text.size() < 10 &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

// The descriptor of this process that `path` names (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N, or any other spelling of the process's own
// descriptor folder), or nothing.
std::optional<int> named_descriptor(const std::string& path) {
  const std::string name = path.substr(path.find_last_of('/') + 1);
  if (!all_digits(name)) return std::nullopt;
  const std::unique_ptr<char, decltype(&std::free)> folder(
      realpath(folder_of(path).c_str(), nullptr), &std::free);
  if (!folder) return std::nullopt;
  const std::string canonical = folder.get();
  const std::string own = "/proc/" + std::to_string(getpid()) + "/";
  const bool ownFolder = canonical == own + "fd";
  const bool threadFolder = canonical.rfind(own + "task/", 0) == 0 && canonical.size() > 3 &&
                            canonical.compare(canonical.size() - 3, 3, "/fd") == 0;
  if (!ownFolder && !threadFolder) return std::nullopt;
  return std::stoi(name);
}

Destination find_destination(const std::string& path) {
  // Follows links one by one, as open() would, to the name that a rename
  // must replace. Whatever is in doubt is left to a direct open, which then
  // fails or succeeds as it always has.
  constexpr int kMaxLinks = 40;  // the kernel's own limit
  std::string current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    // An open descriptor is written where it stands, as a shell redirection
    // writes it: following it to a file would replace that file.
    if (const std::optional<int> descriptor = named_descriptor(current))
      return {std::nullopt, std::nullopt, descriptor};
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0) {
      // No file yet: it will be created here, unless the name can only be a
      // folder's.
      if (errno == ENOENT && current.back() != '/') return {current, std::nullopt, std::nullopt};
      return {};
    }
    if (S_ISREG(info.st_mode)) return {current, info, std::nullopt};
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

// Whether renaming over `target` (a regular file described by `file`) would
// be refused: in a sticky folder only the owner of the file or of the folder
// may replace it. Root is taken to be allowed.
bool rename_refused(const std::string& target, const struct stat& file) {
  const uid_t self = geteuid();
  if (self == 0 || file.st_uid == self) return false;
  struct stat folder {};
  if (stat(folder_of(target).c_str(), &folder) != 0) return false;
  return (folder.st_mode & S_ISVTX) != 0 && folder.st_uid != self;
}

// A copy of descriptor `descriptor` for writing, or -1 when it is not open
// for writing.
int duplicate_for_writing(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return -1;
  return fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
}

// Opens the existing regular file `target` for writing over it, neither
// created nor truncated; -1 when that fails or it is no longer the file
// `old` describes.
int open_in_place(const std::string& target, const struct stat& old) {
  const int descriptor = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return -1;
  struct stat now {};
  if (fstat(descriptor, &now) != 0 || now.st_dev != old.st_dev || now.st_ino != old.st_ino) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

}  // namespace

OutputFile::OutputFile(std::string path) : std::ostream(nullptr), path_(std::move(path)) {
  const std::string failure = "Hiba a fajl megnyitasa soran: " + path_;
  // An empty name names no file.
  if (path_.empty()) throw AdbException(failure);
  const Destination destination = find_destination(path_);
  int descriptor = -1;
  if (destination.descriptor) {
    descriptor = duplicate_for_writing(*destination.descriptor);
    if (descriptor < 0) throw AdbException(failure);
  } else if (destination.existing && rename_refused(*destination.replaced, *destination.existing)) {
    // The file may be written but not replaced: it is written over in
    // place, from a copy held in memory, so that it changes only once the
    // whole report is ready.
    if (faccessat(AT_FDCWD, destination.replaced->c_str(), W_OK, AT_EACCESS) != 0)
      throw AdbException(failure);
    descriptor = open_in_place(*destination.replaced, *destination.existing);
    if (descriptor < 0) throw AdbException(failure);
    held_ = std::make_unique<std::stringbuf>(std::ios::out);
  } else if (destination.replaced) {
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
  if (held_) {
    rdbuf(held_.get());
  } else {
    rdbuf(buffer_.get());
  }
}

OutputFile::~OutputFile() = default;

void OutputFile::commit() {
  flush();
  bool written = !fail();
  if (held_) written = written && writeHeld();
  // Writing as a user clears the set-id bits; they are set once more.
  if (keptMode_) written = written && fchmod(buffer_->descriptor(), *keptMode_) == 0;
  // On a pipe or a device there is no disk to wait for.
  if (replacement_ || held_) written = written && fsync(buffer_->descriptor()) == 0;
  written = buffer_->close() && written;
  if (replacement_) written = written && replacement_->replace_target();
  if (!written) throw AdbException("Hiba a fajl irasa soran: " + path_);
}

bool OutputFile::writeHeld() {
  // Written over the old content from its start, and cut to length only
  // then, so that the file is never shorter than what is already written.
  const std::string text = held_->str();
  const auto size = static_cast<std::streamsize>(text.size());
  return buffer_->sputn(text.data(), size) == size && buffer_->pubsync() == 0 &&
         ftruncate(buffer_->descriptor(), static_cast<off_t>(text.size())) == 0;
}

}  // namespace depkeep
