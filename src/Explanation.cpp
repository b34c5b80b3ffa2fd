#include "Explanation.h"

namespace depkeep {

void write_explanation(const Problem&, const Analysis& analysis, std::ostream& out) {
  out << (analysis.preserved ? "fuggosegorzo" : "nem fuggosegorzo") << '\n';
}

}  // namespace depkeep
