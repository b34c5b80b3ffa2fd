#ifndef DEPKEEP_REPORT_DESIGN_JSON_H_
#define DEPKEEP_REPORT_DESIGN_JSON_H_

#include "design/DesignAccount.h"
#include "problem/Problem.h"
#include "report/JsonNames.h"
#include "report/TextStream.h"

namespace depkeep {

// Writes the design account of `problem` to `out` as the members
// "universe", "schemas", "cover", "synthesis", "bcnf" and "repair", in that
// order, each after a comma: ,"universe":{...},"schemas":[...],... Lines
// are problem-file lines; names are JSON strings as the rest of the
// document writes them. The account goes straight to `out`: on many
// schemas its text is tens of megabytes.
void write_design_json(const Problem& problem, const DesignAccount& account,
                       const EncodedNames& names, TextStream& out);

}  // namespace depkeep

#endif  // DEPKEEP_REPORT_DESIGN_JSON_H_
