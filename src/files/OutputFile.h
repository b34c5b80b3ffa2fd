#ifndef DEPKEEP_FILES_OUTPUT_FILE_H_
#define DEPKEEP_FILES_OUTPUT_FILE_H_

#include <sys/types.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "files/DescriptorBuffer.h"
#include "files/TemporaryFile.h"

namespace depkeep {

// A file being written, which a failure never leaves half written when it
// is a regular file.
//
// When the path names a regular file, or no file yet (symbolic links are
// followed to their final target), the text goes to a new file in the
// target's folder, which commit() renames over the target: the target is
// either untouched or holds the whole text, even when the program is
// killed. A link stays a link; an existing file keeps its permission bits,
// and its owner and group where the user may set them; a new file gets the
// usual mode (0666 less the umask).
//
// Anything else (a terminal, a pipe, a device, or an open descriptor named
// through /proc, as /dev/stdout is) is opened and written directly.
class OutputFile : public std::ostream {
 public:
  // Throws AdbException "Hiba a fajl megnyitasa soran: " + path when the
  // file cannot be written: an existing regular file that the user may not
  // write, a folder where no file can be created (even if the target itself
  // is writable), or a failed open. Nothing is then created or changed.
  explicit OutputFile(std::string path);

  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Without commit(), a regular target stays untouched and the new file is
  // removed; a file opened directly keeps what was written to it.
  ~OutputFile() override;

  // Flushes the text, has it reach the disk, closes the file and puts it in
  // place. Throws AdbException "Hiba a fajl irasa soran: " + path when any
  // of it failed (a full disk, say); a regular target is then untouched.
  void commit();

 private:
  std::string path_;
  std::unique_ptr<TemporaryFile> replacement_;  // none when written directly
  std::optional<mode_t> keptMode_;              // the replaced file's permission bits
  // Declared after the replacement, so that it closes the file first.
  std::unique_ptr<DescriptorBuffer> buffer_;
};

}  // namespace depkeep

#endif  // DEPKEEP_FILES_OUTPUT_FILE_H_
