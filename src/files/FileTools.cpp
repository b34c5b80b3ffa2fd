#include "files/FileTools.h"

#include "base/AdbException.h"
#include "base/HugePages.h"

namespace depkeep {

std::unique_ptr<std::ifstream> safe_iopen(std::string path) {
  auto stream = std::make_unique<std::ifstream>(path, std::ios::in);
  if (stream->fail()) throw AdbException("Hiba a fajl megnyitasa soran: " + path);
  return stream;
}

std::unique_ptr<OutputFile> safe_oopen(std::string path) {
  return std::make_unique<OutputFile>(std::move(path));
}

void safe_iclose(std::unique_ptr<std::ifstream> stream) { stream->close(); }

void safe_oclose(std::unique_ptr<OutputFile> stream, const std::string& /*path*/) {
  // The stream names its own path in its message.
  stream->commit();
}

namespace {

// How many bytes a seekable stream holds after its position; 0 when it
// cannot tell (a pipe, say).
std::size_t remaining_size(std::istream& in, const std::string& path) {
  std::streambuf& buffer = *in.rdbuf();
  const std::streampos here = buffer.pubseekoff(0, std::ios::cur, std::ios::in);
  if (here < 0) return 0;
  const std::streampos end = buffer.pubseekoff(0, std::ios::end, std::ios::in);
  if (buffer.pubseekpos(here, std::ios::in) != here)
    throw AdbException("Hiba a fajl olvasasa soran: " + path);
  return end > here ? static_cast<std::size_t>(end - here) : 0;
}

}  // namespace

std::string read_content(std::istream& in, const std::string& path) {
  // Reads straight into the string; once a first read has succeeded (so
  // `in` is no folder), a seekable file's size saves regrowing it.
  std::string content(1 << 16, '\0');
  std::size_t used = 0;
  bool sized = false;
  for (;;) {
    in.read(&content[used], static_cast<std::streamsize>(content.size() - used));
    used += static_cast<std::size_t>(in.gcount());
    if (!in) break;
    const std::size_t rest = sized ? 0 : remaining_size(in, path);
    sized = true;
    // One byte more than the rest, so that the read after it meets the end.
    const std::size_t size = rest > 0 ? used + rest + 1 : content.size() * 2;
    content.reserve(size);
    advise_huge_pages(content.data() + used, size - used);
    content.resize(size);
  }
  if (in.bad() || !in.eof()) throw AdbException("Hiba a fajl olvasasa soran: " + path);
  content.resize(used);
  return content;
}

void copy_content(std::istream& in, std::ostream& out) {
  // Whole lines go into the stream's buffer; the report is flushed once, at
  // its close, which checks that it was written.
  // A carriage return that ends the input is echoed, as in copy_lines.
  std::string line;
  while (std::getline(in, line)) {
    if (!in.eof() && !line.empty() && line.back() == '\r') line.pop_back();
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.put('\n');
  }
  out.put('\n');
}

void copy_lines(std::string_view text, std::ostream& out) {
  // Line by line, the output is the text without the carriage returns that
  // end lines, and with a line feed after a last line that lacks one.
  std::size_t from = 0;
  for (std::size_t cr = text.find('\r'); cr != std::string_view::npos;
       cr = text.find('\r', cr + 1)) {
    if (cr + 1 == text.size() || text[cr + 1] != '\n') continue;
    out.write(text.data() + from, static_cast<std::streamsize>(cr - from));
    from = cr + 1;
  }
  out.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
  if (!text.empty() && text.back() != '\n') out.put('\n');
  out.put('\n');
}

}  // namespace depkeep
