#include "LineReader.h"

namespace depkeep {

bool read_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  // eof() here means the line ended at the end of the input, not at a line feed.
  if (!in.eof() && !line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace depkeep
