/*
 * Streams the echoed problem first, then the verdict for the given flag.
 */
#include "report/Report.h"

#include "files/FileTools.h"

namespace depkeep {

void write_report(const std::string& text, bool preserved, std::ostream& out) {
  copy_lines(text, out);
  out << '\n' << verdict_text(preserved);
}

}  // namespace depkeep
