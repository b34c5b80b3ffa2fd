#ifndef DEPKEEP_LINE_READER_H_
#define DEPKEEP_LINE_READER_H_

#include <istream>
#include <string>

namespace depkeep {

// Reads one line of a text file into `line`: everything up to the next line
// feed, which is consumed. A carriage return directly before that line feed
// belongs to the line end, on every platform; a lone carriage return is an
// ordinary character. A last line without a line feed still counts.
// Returns false, and leaves `line` empty, when no character is left.
bool read_line(std::istream& in, std::string& line);

}  // namespace depkeep

#endif  // DEPKEEP_LINE_READER_H_
