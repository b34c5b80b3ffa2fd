#include "report/JsonNames.h"

#include <rapidjson/writer.h>

#include <string>
#include <string_view>

#include "report/NameText.h"

namespace depkeep {
namespace {

// A name that is not valid UTF-8, as a JSON string that no other name
// gives: its valid UTF-8 characters as they stand, and each other byte XX as
// the escape \uDCXX, a lone low surrogate, which valid UTF-8 never holds.
void write_undecodable(std::string_view name, rapidjson::StringBuffer& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  text.Put('"');
  for (std::size_t at = 0; at < name.size();) {
    std::size_t end = at;
    for (std::size_t length; end < name.size() && (length = utf8_length_at(name, end)) > 0;)
      end += length;
    if (end > at) {
      // The writer escapes the run; its quotes are dropped.
      rapidjson::StringBuffer run;
      rapidjson::Writer<rapidjson::StringBuffer> writer(run);
      writer.String(name.data() + at, static_cast<rapidjson::SizeType>(end - at));
      for (std::size_t k = 1; k + 1 < run.GetSize(); ++k) text.Put(run.GetString()[k]);
    }
    if (end < name.size()) {
      const auto byte = static_cast<unsigned char>(name[end]);
      for (const char c : {'\\', 'u', 'D', 'C', kHex[byte >> 4], kHex[byte & 0xF]}) text.Put(c);
      ++end;
    }
    at = end;
  }
  text.Put('"');
}

}  // namespace

EncodedNames::EncodedNames(const NameTable& names) {
  rapidjson::Writer<rapidjson::StringBuffer> writer(text_);
  start_.reserve(names.size() + 1);
  for (NameId id = 0; id < names.size(); ++id) {
    start_.push_back(text_.GetSize());
    const std::string_view name = names.name(id);
    writer.Reset(text_);
    if (is_utf8(name)) {
      writer.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
      continue;
    }
    // Read as ISO 8859-2, as files in that encoding mean it, unless that
    // reading is another name's own bytes: only then would two names meet.
    const std::string read = to_utf8(name);
    if (names.find(read) == NameTable::kNoName) {
      writer.String(read.data(), static_cast<rapidjson::SizeType>(read.size()));
    } else {
      write_undecodable(name, text_);
    }
  }
  start_.push_back(text_.GetSize());
  textBegin_ = text_.GetString();
}

}  // namespace depkeep
