#ifndef DEPKEEP_TESTS_LOSSLESS_REFERENCE_H_
#define DEPKEEP_TESTS_LOSSLESS_REFERENCE_H_

// An independent model of the lossless-join question, for differential
// tests: the chase on a dense tableau by full passes; and a checker of the
// program's certificates that replays or re-derives each from the problem.

#include <string>

#include "lossless/LosslessJoin.h"
#include "reference/reference.h"

namespace depkeep {
class NameTable;
}

namespace depkeep::reference {

// The chase by definition: one row a schema, one column a name of the
// problem; pairs of rows that agree on a left side get their right sides
// made equal until nothing changes. True when some row is then
// distinguished on every name of the schemas. No schemas: false.
bool lossless_by_chase(const Problem& problem);

// Checks `account`, whose names are ids of `names`, as a certificate about
// `problem`: steps are replayed from the starting tableau; outside names are
// checked against closures computed here; a tableau must keep the start's
// shape, satisfy every dependency and lack the complete row; two tuples
// must satisfy every dependency, each schema must be distinguished in one
// of them (so the join of their projections holds the all-distinguished
// tuple), and neither may be complete. Returns what
// is wrong, or "" when the certificate holds.
std::string certificate_fault(const Problem& problem, const LosslessAccount& account,
                              const NameTable& names);

}  // namespace depkeep::reference

#endif  // DEPKEEP_TESTS_LOSSLESS_REFERENCE_H_
