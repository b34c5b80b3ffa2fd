#ifndef DEPKEEP_DESIGN_NORMAL_FORMS_H_
#define DEPKEEP_DESIGN_NORMAL_FORMS_H_

#include <vector>

#include "design/DesignAccount.h"
#include "design/Keys.h"
#include "design/SchemaScope.h"

namespace depkeep {

// Judges `schema` whose keys `keys` found, filling `design` (its keys as
// ids, the highest form, a witness for each form that fails). `hints` are
// dependencies that hold in the schema; when `hintsCover` tells they imply
// all that do, checking them decides BCNF and 3NF. With every key and
// antikey known the answer is exact (a form fails iff some antikey M and
// A in M, non-prime for 3NF, have A in (M - A)+; 2NF iff some key K and B
// in K have a non-prime name in (K - B)+); with the keys cut, cheaper
// arguments decide what they can and the rest stays undecided.
void judge_forms(SchemaScope& schema, const KeySearch& keys,
                 const std::vector<LocalDependency>& hints, bool hintsCover, Budget& budget,
                 SchemaDesign& design);

}  // namespace depkeep

#endif  // DEPKEEP_DESIGN_NORMAL_FORMS_H_
