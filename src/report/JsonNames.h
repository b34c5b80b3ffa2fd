#ifndef DEPKEEP_REPORT_JSON_NAMES_H_
#define DEPKEEP_REPORT_JSON_NAMES_H_

#include <rapidjson/stringbuffer.h>

#include <cstddef>
#include <vector>

#include "problem/NameTable.h"

namespace depkeep {

// Names as JSON strings, distinct names distinct strings: valid UTF-8 as it
// stands; any other name read as ISO 8859-2, unless that reading is the
// bytes of another name, when each byte outside a valid UTF-8 sequence is
// the escape \uDCXX (XX the byte). Each name of the table is encoded once,
// quotes included: large accounts name the same names millions of times.
class EncodedNames {
 public:
  explicit EncodedNames(const NameTable& names);

  const char* data(NameId id) const { return textBegin_ + start_[id]; }
  std::size_t size(NameId id) const { return start_[id + 1] - start_[id]; }

 private:
  rapidjson::StringBuffer text_;
  const char* textBegin_ = nullptr;  // text_'s, read once: reading it writes
  std::vector<std::size_t> start_;
};

}  // namespace depkeep

#endif  // DEPKEEP_REPORT_JSON_NAMES_H_
