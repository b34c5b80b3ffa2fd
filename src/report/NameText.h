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
// The length of the valid UTF-8 sequence (one character) that starts at
// `at` in `text`; 0 when none starts there.
std::size_t utf8_length_at(std::string_view text, std::size_t at);
// Appends `name` to `out` in UTF-8, as above.
void append_utf8(std::string_view name, std::string& out);
std::string to_utf8(std::string_view name);

// A name for a person to read on a terminal: in UTF-8 as above, with each
// control character (U+0000 to U+001F, U+007F, U+0080 to U+009F) written
// as \x and its code in two lowercase hex digits, and each backslash
// doubled, so that a name can neither drive the terminal nor pass for
// another: `\x1b` shows a name holding ESC, and `\\x1b` one holding the
// four characters.
std::string to_visible(std::string_view name);
// True when to_visible(name) is `name` itself: printable ASCII, no backslash.
bool shows_as_is(std::string_view name);

}  // namespace depkeep

#endif  // DEPKEEP_REPORT_NAME_TEXT_H_
