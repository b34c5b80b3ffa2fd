#ifndef DEPKEEP_PRESERVE_PROOF_H_
#define DEPKEEP_PRESERVE_PROOF_H_

// What the preservation test answers for one dependency, and what proves it.

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "problem/NameTable.h"

namespace depkeep {

// One step of a derivation of X -> Y that starts from Z = X. A schema step
// adds names of schema R that lie in (Z & R)+ & R, + being the closure under
// all the dependencies; a dependency step cites a preserved dependency
// whose left side lies in Z and adds names of its right side; a derivation
// step cites a preserved dependency D whose left side lies in Z and adds
// names that D's own derivation reached (its left side, or what its steps
// added), so that a walk that took in what an earlier walk reached need not
// repeat it; or, with `from`, replays the steps of D's derivation from the
// `from`-th on (each still valid on Z as it grows) and adds names they
// added, so that a walk that ran into the path of an earlier one need not
// list it again. Every step adds at least one name that Z lacked.
struct ProofStep {
  enum class Kind { kSchema, kDependency, kDerivation };
  Kind kind = Kind::kSchema;
  int index = 0;             // the schema's or the cited dependency's index, from 0
  std::vector<NameId> adds;  // in the order they joined Z
  int from = 0;              // a derivation step's first replayed step, from 1; 0 for all
};

// A lost dependency's Z: the names the walk reached itself, X's first, in
// the order they joined, then, if the walk took in a remembered Z whole,
// that Z, shared, so that lost Zs taking in the same Z, or along a chain
// each the next, cost only their own names. The Z taken in is another lost
// dependency's, in its own order, or else in the order the schemas first
// name its names.
struct LostClosure {
  LostClosure(std::vector<NameId> ownNames, std::shared_ptr<const LostClosure> restOfZ)
      : own(std::move(ownNames)),
        rest(std::move(restOfZ)),
        size(own.size() + (rest != nullptr ? rest->size : 0)) {}

  std::vector<NameId> own;
  std::shared_ptr<const LostClosure> rest;
  std::size_t size;  // of Z

  // Z's names, in order.
  std::vector<NameId> names() const {
    std::vector<NameId> all;
    for (const LostClosure* part = this; part != nullptr; part = part->rest.get())
      all.insert(all.end(), part->own.begin(), part->own.end());
    return all;
  }
};

// What settles one dependency X -> Y.
struct DependencyAccount {
  bool preserved = false;
  // Preserved by one schema alone, which holds X and Y: its index. The
  // derivation is then the one step of that schema adding Y's names outside
  // X, which derivation() spells out; no step is kept here, as most
  // dependencies of large problems are of this kind.
  int heldBy = -1;
  // Preserved otherwise: the derivation; after its last step Y lies in Z
  // (none when Y lies in X). Citations only go to dependencies whose own
  // derivations do not lead back here.
  std::vector<ProofStep> steps;
  // Lost: Z, the smallest set holding X that no schema adds to (one shared
  // by the lost dependencies with the same left side), and the names of Y
  // outside it (never empty).
  std::shared_ptr<const LostClosure> closure;
  std::vector<NameId> missing;
};

}  // namespace depkeep

#endif  // DEPKEEP_PRESERVE_PROOF_H_
