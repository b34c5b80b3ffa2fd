#ifndef DEPKEEP_TESTS_REFERENCE_H_
#define DEPKEEP_TESTS_REFERENCE_H_

// Independent models of the preservation question, for differential tests:
// the literal algorithm (ordered name lists, linear search, full passes) and
// the definition itself (brute force over subsets, for small problems).

#include <random>
#include <string>
#include <vector>

namespace depkeep::reference {

using Names = std::vector<std::string>;

struct Fd {
  Names left;
  Names right;
};

struct Problem {
  std::vector<Names> schemas;
  std::vector<Fd> fds;
};

// Names of `x` in order, then the names that full passes over `fds` add,
// in the order they add them.
Names close(const std::vector<Fd>& fds, const Names& x);

// The literal test of one dependency: grow Z from the left side by
// Z := Z + ((Z & R)+ & R) over the schemas in order until nothing grows.
bool keeps(const Problem& problem, std::size_t index);
bool keeps_all(const Problem& problem);

// The definition: F is preserved when the union over the schemas R of
// { X -> (X+ & R) : X subset of R } implies every dependency of F.
// Brute force; for problems with at most about 12 distinct names.
bool preserved_by_definition(const Problem& problem);

// How large random problems get: each count is drawn from 0 to its maximum.
struct Shape {
  int maxSchemas;
  int maxSchemaSize;
  int maxFds;
  int maxLeft;
  int maxRight;
};

// A random problem over `pool`: duplicates, empty sides, empty schemas and
// names in no schema all occur.
Problem random_problem(std::mt19937& random, const Names& pool, const Shape& shape);

// A random chain over pairs of names: steps Ai, Bi -> Ai+1 and
// Ai, Bi -> Bi+1 in schemas {Ai, Bi, Ai+1} and {Ai, Bi, Bi+1} (in half the
// chains, each now and then missing), dependencies from the pairs to names further down the
// chain or to targets that only its far end gives, a little noise, all in
// a random order. It has 2 * `steps` + 3 names.
Problem random_chain_problem(std::mt19937& random, int steps);

// A funnel: a path A1 -> ... -> An -> T in schemas {Aj, Aj+1} (but for link
// `broken`, when it is from 1 to n - 1) and {An, T}, and `walks` names Xi
// with Xi -> Aj in {Xi, Aj} and Xi -> T. Xi joins the path at A1, or, when
// `scattered`, every third at a random link; with `behind`, every fourth
// also has Xi -> A1.
Problem funnel_problem(std::mt19937& random, int n, int walks, int broken, bool scattered,
                       bool behind);

// The problem as a problem file's text.
std::string to_text(const Problem& problem);

}  // namespace depkeep::reference

#endif  // DEPKEEP_TESTS_REFERENCE_H_
