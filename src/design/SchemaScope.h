#ifndef DEPKEEP_DESIGN_SCHEMA_SCOPE_H_
#define DEPKEEP_DESIGN_SCHEMA_SCOPE_H_

#include <cstdint>
#include <vector>

#include "design/Closure.h"
#include "design/DesignAccount.h"
#include "design/LocalSet.h"

namespace depkeep {

// The steps a schema's judgement may spend (closure work and set
// operations), counted, never timed.
class Budget {
 public:
  Budget(const Closure& closure, std::uint64_t limit)
      : closure_(closure), start_(closure.work()), limit_(limit) {}
  void spend(std::uint64_t steps) { extra_ += steps; }
  // The steps spent beyond the closure's work.
  std::uint64_t extra() const { return extra_; }
  bool spent() const { return closure_.work() - start_ + extra_ > limit_; }

 private:
  const Closure& closure_;
  std::uint64_t start_;
  std::uint64_t limit_;
  std::uint64_t extra_ = 0;
};

// One schema R seen through a closure engine: its names by place, and
// closures of its subsets cut back to R. Sets the engine's scope to R; one
// scope at a time per engine.
class SchemaScope {
 public:
  // `localOf` is scratch of one slot a name of the problem, shared by
  // every scope of the engine. `prover` closes under the file's own list
  // (which `closure`'s is equivalent to), for derivations that cite it.
  SchemaScope(Closure& closure, Closure& prover, std::vector<std::uint32_t>& localOf,
              const NameId* first, const NameId* last);

  std::size_t size() const { return names_.size(); }
  NameId name(std::size_t i) const { return names_[i]; }
  const NameList& names() const { return names_; }
  Closure& closure() { return closure_; }

  // X+ & R, for X inside R.
  LocalSet close(const LocalSet& x);
  // True when X+ holds R.
  bool superkey(const LocalSet& x);
  // X less the names that an earlier name of X implies through a cycle of
  // single-name left sides: the same closure, so a superkey stays one.
  LocalSet onePerCycle(const LocalSet& x);
  // True when X+ holds the name at place `target`.
  bool reaches(const LocalSet& x, std::size_t target);
  // The same, and then sets `support` to the names of X that a derivation
  // of the target uses: X less any other name still reaches it.
  bool reaches(const LocalSet& x, std::size_t target, LocalSet& support);
  // Notes a key of R: one of one name stops the closures of reaches() and
  // superkey() that reach it.
  void noteKey(const LocalSet& key);

  // The steps that derive the name at place `target` from `x` under the
  // file's list; `x`+ must hold it.
  std::vector<DesignStep> derive(const LocalSet& x, std::size_t target);

  // The names of `x`, ascending ids.
  NameList ids(const LocalSet& x) const;
  // The place of a name of R.
  std::size_t local(NameId a) const { return localOf_[a]; }

 private:
  // The names of `x`, in a list the next call reuses: a judgement closes
  // many small sets.
  const NameList& seed(const LocalSet& x);

  Closure& closure_;
  Closure& prover_;
  std::vector<std::uint32_t>& localOf_;
  NameList names_;
  NameList seed_;
};

}  // namespace depkeep

#endif  // DEPKEEP_DESIGN_SCHEMA_SCOPE_H_
