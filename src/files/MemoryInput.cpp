#include "files/MemoryInput.h"

namespace depkeep {

MemoryInput::Buffer::Buffer(std::string_view text) {
  // The get area is only read, never written through, so dropping const is safe.
  char* begin = const_cast<char*>(text.data());
  setg(begin, begin, begin + text.size());
}

MemoryInput::MemoryInput(std::string_view text) : std::istream(nullptr), buffer_(text) {
  rdbuf(&buffer_);
}

}  // namespace depkeep
