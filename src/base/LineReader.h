#ifndef DEPKEEP_BASE_LINE_READER_H_
#define DEPKEEP_BASE_LINE_READER_H_

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

namespace depkeep {

// Reads one line of a text file into `line`: everything up to the next line
// feed, which is consumed. A carriage return directly before that line feed
// belongs to the line end, on every platform, and so does one that ends the
// input; any other carriage return is an ordinary character. A last line
// without a line feed still counts.
// Returns false, and leaves `line` empty, when no character is left.
bool read_line(std::istream& in, std::string& line);

// The same cut over text in memory, without copies: sets `line` to the line
// that starts at `position` (a view into `text`) and moves `position` past
// its line end. Returns false, and leaves `line` empty, when no character is
// left. Over the same bytes it gives exactly the lines read_line gives.
bool next_line(std::string_view text, std::size_t& position, std::string_view& line);

}  // namespace depkeep

#endif  // DEPKEEP_BASE_LINE_READER_H_
