#ifndef DEPKEEP_FILES_MEMORY_INPUT_H_
#define DEPKEEP_FILES_MEMORY_INPUT_H_

#include <istream>
#include <streambuf>
#include <string_view>

namespace depkeep {

// An input stream over text already in memory, without copying it: the
// problem is read from a file once and then parsed and echoed from memory.
// The text must outlive the stream.
class MemoryInput : public std::istream {
 public:
  explicit MemoryInput(std::string_view text);

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(std::string_view text);
  };
  Buffer buffer_;
};

}  // namespace depkeep

#endif  // DEPKEEP_FILES_MEMORY_INPUT_H_
