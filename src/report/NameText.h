#ifndef DEPKEEP_REPORT_NAME_TEXT_H_
#define DEPKEEP_REPORT_NAME_TEXT_H_

#include <string>
#include <string_view>

namespace depkeep {

// Names are bytes, as the problem file holds them; the outputs for programs
// and people (JSON, the explanation, the page) are UTF-8. A name whose bytes
// are valid UTF-8 is written as it stands; any other name is read as
// ISO 8859-2, the report's encoding.
bool is_utf8(std::string_view text);
// Appends `name` to `out` in UTF-8, as above.
void append_utf8(std::string_view name, std::string& out);
std::string to_utf8(std::string_view name);

}  // namespace depkeep

#endif  // DEPKEEP_REPORT_NAME_TEXT_H_
