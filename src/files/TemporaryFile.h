#ifndef DEPKEEP_FILES_TEMPORARY_FILE_H_
#define DEPKEEP_FILES_TEMPORARY_FILE_H_

#include <sys/types.h>

#include <memory>
#include <string>

namespace depkeep {

// The folder that holds the last name of `path`: "." for a bare name, "/"
// for a name in the root.
std::string folder_of(const std::string& path);

// A new file with a unique hidden name in the folder of a target file, open
// for writing, that either replaces the target whole or disappears: it is
// removed when destroyed, unless it has been renamed over the target.
class TemporaryFile {
 public:
  // Creates the file beside `target` (in the same folder, so that renaming
  // it over `target` is atomic) with `mode`, less the umask. nullptr when it
  // cannot be created; errno then says why.
  static std::unique_ptr<TemporaryFile> create_beside(const std::string& target, mode_t mode);

  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  // Closes the descriptor if it is still held, and removes the file unless
  // it has replaced the target.
  ~TemporaryFile();

  const std::string& name() const { return name_; }
  // The open descriptor, -1 once released.
  int descriptor() const { return descriptor_; }
  // Hands the descriptor over to the caller, who closes it from now on.
  int release_descriptor();

  // Renames the file over the target, atomically, and asks for the folder's
  // new entry to reach the disk. False when the rename failed: the target
  // is then untouched, and the file is still removed on destruction.
  bool replace_target();

 private:
  TemporaryFile(std::string target, std::string name, int descriptor);

  std::string target_;
  std::string name_;
  int descriptor_;
  bool replaced_ = false;
};

}  // namespace depkeep

#endif  // DEPKEEP_FILES_TEMPORARY_FILE_H_
