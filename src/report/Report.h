#ifndef DEPKEEP_REPORT_REPORT_H_
#define DEPKEEP_REPORT_REPORT_H_

// The report file: the problem echoed, then the verdict.

#include <ostream>
#include <string>

namespace depkeep {

// The verdicts in ISO 8859-2 bytes, whatever the locale or source encoding.
inline constexpr const char* kPreservedVerdict = "f\xFCgg\xF5s\xE9g\xF5rz\xF5";
inline constexpr const char* kNotPreservedVerdict = "nem f\xFCgg\xF5s\xE9g\xF5rz\xF5";

inline const char* verdict_text(bool preserved) {
  return preserved ? kPreservedVerdict : kNotPreservedVerdict;
}

// Writes the report on the problem read from `text`: each line of `text`
// with a line end, an empty line, another line end, and the verdict
// (without a line end).
void write_report(const std::string& text, bool preserved, std::ostream& out);

}  // namespace depkeep

#endif  // DEPKEEP_REPORT_REPORT_H_
