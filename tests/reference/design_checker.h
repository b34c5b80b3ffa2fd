#ifndef DEPKEEP_TESTS_DESIGN_CHECKER_H_
#define DEPKEEP_TESTS_DESIGN_CHECKER_H_

// An independent check of the design account: it works on names as text,
// by brute force over the subsets of the names, and trusts nothing of the
// decider. For small problems only (at most kDesignCheckNames names).

#include <cstddef>
#include <string>
#include <vector>

#include "design/DesignAccount.h"
#include "problem/Problem.h"

namespace depkeep {

inline constexpr std::size_t kDesignCheckNames = 12;

// Checks `account` as the design account of `problem` under `limits`:
// - the universe is every name in first-seen order, and there is one
//   judged schema a schema line;
// - for each schema and the universe: every key is a key (a minimal
//   superkey), listed once, at most limits.maxKeys of them, and all of
//   them when complete; the normal form is the one the definitions give
//   (or undecided), and exactly the forms above it have a witness; each
//   witness X -> A has X inside R, A in R outside X, steps that replay
//   (each cites a dependency whose left side lies in what was reached and
//   adds new names of its right side) and reach A, an outside name of R
//   beyond X+, A non-prime for 3NF and 2NF, and for 2NF X a proper part of
//   its key, a key of R;
// - the cover is equivalent to the dependencies, with one name on each
//   right side, no redundant dependency and no extraneous left name;
// - the synthesis covers the names, joins losslessly (by a chase),
//   preserves every dependency, is in 3NF schema by schema, and no schema
//   lies inside another;
// - the BCNF decomposition covers the names, joins losslessly, is in BCNF
//   schema by schema, and its lost lines are exactly those it loses;
// - the repair is empty when the schemas already preserve every
//   dependency and join losslessly; otherwise the schemas with it do, and
//   it has at most one schema a lost dependency plus one.
// Dependencies are judged under all of the problem's. Returns a
// description of each fault found; empty when the account is sound.
std::vector<std::string> check_design(const Problem& problem, const DesignAccount& account,
                                      const DesignLimits& limits = {});

}  // namespace depkeep

#endif  // DEPKEEP_TESTS_DESIGN_CHECKER_H_
