#ifndef DEPKEEP_TESTS_CERTIFICATE_CHECKER_H_
#define DEPKEEP_TESTS_CERTIFICATE_CHECKER_H_

// An independent check of the certificates that analyze() gives: it works on
// names as text, with the closures of the literal algorithm, and trusts
// nothing of the engine.

#include <string>
#include <vector>

#include "analysis/Analysis.h"
#include "problem/Problem.h"

namespace depkeep {

// Checks every certificate of `analysis`:
// - a derivation starts from Z = X; a schema step adds names of its schema
//   that lie in (Z & R)+ & R; a dependency step cites a preserved
//   dependency whose left side lies in Z and adds names of its right side;
//   a derivation step cites a preserved dependency whose left side lies in
//   Z and adds names its derivation reached (its left side and what its
//   steps added, as written), or, with `from`, replays that derivation's
//   steps from the `from`-th on, each of which must hold on Z as they grow
//   it, and adds names they added; every step adds a name Z lacked; Y
//   lies in Z after the last step; citations never go round in a circle;
// - a lost dependency's closure is exactly the smallest set holding X that
//   no schema adds to, and its missing names are exactly Y's names outside
//   it;
// - the overall verdict is the conjunction.
// Returns a description of each fault found; empty when all hold.
std::vector<std::string> check_certificates(const Problem& problem, const Analysis& analysis);

// Checks that `json`, the --json document written for `analysis` of
// `problem`, says what `analysis` says of the lost dependencies: "format"
// 4 comes first; every dependency has its entry, in order; a lost one's
// closure, a list of names or {"of": LINE, "adds": [...]} (with perhaps
// "drops": [...], names of that Z) expanded through the earlier lost
// dependency on LINE (never a later one, nor a preserved one), is exactly
// its Z, as names. Names are compared as UTF-8 text, so
// the problem's names should be UTF-8. Returns a description of each fault.
std::vector<std::string> check_json_closures(const Problem& problem, const Analysis& analysis,
                                             const std::string& json);

}  // namespace depkeep

#endif  // DEPKEEP_TESTS_CERTIFICATE_CHECKER_H_
