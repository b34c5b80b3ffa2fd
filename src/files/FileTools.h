#ifndef DEPKEEP_FILES_FILE_TOOLS_H_
#define DEPKEEP_FILES_FILE_TOOLS_H_

#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "files/OutputFile.h"

namespace depkeep {

// Opens `path` for reading. Throws AdbException
// "Hiba a fajl megnyitasa soran: " + path when it cannot be opened.
std::unique_ptr<std::ifstream> safe_iopen(std::string path);

// Opens `path` for writing, as an OutputFile: a regular file (or an absent
// one) is replaced whole at safe_oclose, or stays untouched. Throws
// AdbException "Hiba a fajl megnyitasa soran: " + path when it cannot be
// opened (an absent file is then not created).
std::unique_ptr<OutputFile> safe_oopen(std::string path);

// Closes and releases a stream from safe_iopen.
void safe_iclose(std::unique_ptr<std::ifstream> stream);

// Commits and releases a stream from safe_oopen. Throws AdbException
// "Hiba a fajl irasa soran: " + path when anything written to it was lost
// (a full disk, say), so a failed report never passes for a written one; a
// regular file is then untouched. A stream released without this call
// (when a failure ends the run) leaves a regular file untouched too.
void safe_oclose(std::unique_ptr<OutputFile> stream, const std::string& path);

// The whole content of `in`, byte for byte. Throws AdbException
// "Hiba a fajl olvasasa soran: " + path when a read fails before the end
// (`path` naming a folder, say), so a failed read never passes for a short
// problem.
std::string read_content(std::istream& in, const std::string& path);

// Copies `in` to `out` line by line (cut at line feeds, a carriage return
// before a line feed dropped; one that ends the input stays, unlike in the
// problem file's reading), each line followed by a line end, then writes one
// more line end.
void copy_content(std::istream& in, std::ostream& out);

// Writes what copy_content would write for an input holding `text`, in a
// few large writes instead of one a line.
void copy_lines(std::string_view text, std::ostream& out);

}  // namespace depkeep

#endif  // DEPKEEP_FILES_FILE_TOOLS_H_
