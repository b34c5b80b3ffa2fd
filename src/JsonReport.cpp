#include "JsonReport.h"

namespace depkeep {

void write_json(const Problem&, const Analysis& analysis, std::ostream& out) {
  out << "{\"preserved\": " << (analysis.preserved ? "true" : "false") << "}\n";
}

}  // namespace depkeep
