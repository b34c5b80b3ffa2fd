/*
 * Opens, reads, copies and closes files, turning failures to open, to read content or to finish
 * writing into an AdbException that names the path.
 */
#include "FileTools.h"

#include "AdbException.h"
#include "LineReader.h"

namespace depkeep {

std::unique_ptr<std::ifstream> safe_iopen(std::string path) {
  auto stream = std::make_unique<std::ifstream>(path, std::ios::in);
  if (stream->fail()) throw AdbException("Hiba a fajl megnyitasa soran: " + path);
  return stream;
}

std::unique_ptr<std::ofstream> safe_oopen(std::string path) {
  auto stream = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc);
  if (stream->fail()) throw AdbException("Hiba a fajl megnyitasa soran: " + path);
  return stream;
}

void safe_iclose(std::unique_ptr<std::ifstream> stream) { stream->close(); }

// Output is buffered, so a full disk may show only at the flush or the close; both are checked
// before the file counts as written.
void safe_oclose(std::unique_ptr<std::ofstream> stream, const std::string& path) {
  stream->flush();
  const bool written = !stream->fail();
  stream->close();
  if (!written || stream->fail()) throw AdbException("Hiba a fajl irasa soran: " + path);
}

std::string read_content(std::istream& in, const std::string& path) {
  std::string content;
  char chunk[1 << 16];
  // The last read is usually short and fails, yet its bytes count: a 10-byte file fails the first
  // read with gcount() 10.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    content.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (in.eof()) break;
  }
  // Only reaching the end of the input is success; a loop that stopped for another reason has read
  // just a part.
  if (in.bad() || !in.eof()) throw AdbException("Hiba a fajl olvasasa soran: " + path);
  return content;
}

void copy_content(std::istream& in, std::ostream& out) {
  // Whole lines go into the stream's buffer; the report is flushed once, at
  // its close, which checks that it was written.
  std::string line;
  while (read_line(in, line)) {
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.put('\n');
  }
  // Leaves an empty line after the copied text.
  out.put('\n');
}

}  // namespace depkeep
