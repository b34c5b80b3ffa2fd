/*
 * Cuts input into lines by one rule for line ends, either from a stream into a string or over
 * memory as views that stay valid only as long as the caller's text.
 */
#include "base/LineReader.h"

#include <cstring>

namespace depkeep {

bool read_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool next_line(std::string_view text, std::size_t& position, std::string_view& line) {
  if (position >= text.size()) {
    line = {};
    return false;
  }
  const char* start = text.data() + position;
  const std::size_t rest = text.size() - position;
  const auto* feed = static_cast<const char*>(std::memchr(start, '\n', rest));
  if (feed == nullptr) {  // the last line, without a line feed: a carriage return ends it
    line = std::string_view(start, rest - (start[rest - 1] == '\r' ? 1 : 0));
    position = text.size();
    return true;
  }
  std::size_t length = static_cast<std::size_t>(feed - start);
  // Advances by the full length before the carriage return is dropped: "ab\r\n" read from 0 gives
  // "ab" and position 4.
  position += length + 1;
  if (length > 0 && start[length - 1] == '\r') --length;
  line = std::string_view(start, length);
  return true;
}

}  // namespace depkeep
