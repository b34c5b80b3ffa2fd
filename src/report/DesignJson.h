#ifndef DEPKEEP_REPORT_DESIGN_JSON_H_
#define DEPKEEP_REPORT_DESIGN_JSON_H_

#include <string>
#include <vector>

#include "design/DesignAccount.h"
#include "problem/Problem.h"
#include "report/JsonNames.h"

namespace depkeep {

// One top-level member of the JSON document: its key, and its value as
// JSON text.
struct JsonMember {
  const char* key;
  std::string value;
};

// The design account of `problem` as the members "universe", "schemas",
// "cover", "synthesis", "bcnf" and "repair", in that order. Lines are
// problem-file lines; names are JSON strings as the rest of the document
// writes them.
std::vector<JsonMember> design_json(const Problem& problem, const DesignAccount& account,
                                    const EncodedNames& names);

}  // namespace depkeep

#endif  // DEPKEEP_REPORT_DESIGN_JSON_H_
