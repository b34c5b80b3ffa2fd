#ifndef DEPKEEP_FILES_OUTPUT_FILE_H_
#define DEPKEEP_FILES_OUTPUT_FILE_H_

#include <sys/types.h>

#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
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
// An existing regular file that the user may write but not replace (in a
// sticky folder, such as /tmp, a file of another user in a folder of
// another user) is written over in place instead: the report is held in
// memory, and the file is rewritten from its start and cut to length only
// at commit(), not atomically.
//
// A name of a descriptor this process has open (/dev/stdout, /dev/stderr,
// /dev/stdin, /dev/fd/N, /proc/self/fd/N) is written through that
// descriptor, as a shell redirection writes it: where it stands, appending
// if it appends, never truncated nor reopened. Anything else (a terminal, a
// named pipe, a device, another /proc link) is opened and written directly.
class OutputFile : public std::ostream {
 public:
  // Throws AdbException "Hiba a fajl megnyitasa soran: " + path when the
  // file cannot be written: an empty path, an existing regular file that
  // the user may not write, a folder where no file can be created (even if
  // the target itself is writable, unless it is written in place), a
  // descriptor not open for writing, or a failed open. Nothing is then
  // created or changed.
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
  // Writes the text held in memory over the file, and cuts it to length.
  bool writeHeld();

  std::string path_;
  std::unique_ptr<TemporaryFile> replacement_;  // none when written directly
  std::optional<mode_t> keptMode_;              // the replaced file's permission bits
  std::unique_ptr<std::stringbuf> held_;        // the text, when written over in place
  // Declared after the replacement, so that it closes the file first.
  std::unique_ptr<DescriptorBuffer> buffer_;
};

}  // namespace depkeep

#endif  // DEPKEEP_FILES_OUTPUT_FILE_H_
