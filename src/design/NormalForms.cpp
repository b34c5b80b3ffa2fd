#include "design/NormalForms.h"

#include <algorithm>
#include <utility>

namespace depkeep {

namespace {

constexpr int kBcnf = 0, k3nf = 1, k2nf = 2;

class FormJudge {
 public:
  FormJudge(SchemaScope& schema, const KeySearch& keys, Budget& budget, SchemaDesign& design)
      : schema_(schema), keys_(keys), budget_(budget), design_(design), primes_(schema.size()) {
    for (const LocalSet& key : keys.keys) primes_ |= key;
    nonPrime_ = LocalSet::full(schema.size());
    nonPrime_ -= primes_;
    if (!keys.complete) nonPrime_ = provenNonPrime();
  }

  void run(const std::vector<LocalDependency>& hints, bool hintsCover) {
    // Hints that imply all that holds, and add no name to their left
    // sides: only trivial dependencies hold, and the schema is in BCNF (a
    // schema of many names and no dependency would close each key less a
    // name to find nothing).
    if (hintsCover && std::all_of(hints.begin(), hints.end(), [](const LocalDependency& hint) {
          return hint.right.subsetOf(hint.left);
        })) {
      design_.normalForm = NormalForm::kBCNF;
      return;
    }
    fromKeys();
    fromHints(hints);
    if (keys_.antikeysKnown) fromAntikeys();
    decide(hintsCover);
  }

 private:
  bool failed(int form) const { return design_.fails[form]; }

  // Names no key holds, when the keys are cut: those the names in every
  // key (A with A outside (R - A)+) reach beyond themselves; a key holding
  // such a name would stay a superkey without it.
  LocalSet provenNonPrime() {
    LocalSet core(schema_.size());
    for (std::size_t a = 0; a < schema_.size(); ++a) {
      if (budget_.spent()) return LocalSet(schema_.size());
      LocalSet rest = LocalSet::full(schema_.size());
      rest.remove(a);
      if (!schema_.reaches(rest, a)) core.add(a);
    }
    LocalSet result = schema_.close(core);
    result -= core;
    return result;
  }

  // Records X -> A as the witness of `form` and of every stronger form
  // still without one; X shrinks while it keeps deriving A.
  void record(int weakest, LocalSet x, std::size_t a, const LocalSet* key) {
    if (std::all_of(design_.fails.begin(), design_.fails.begin() + weakest + 1,
                    [](bool f) { return f; }))
      return;
    // On a large X (a key of most of a large schema), a name the
    // derivation of A from X does without goes without a closure of its
    // own: X less it still derives A. The same names go as when each is
    // tried, in far fewer closures. On a few names each is tried, as
    // reading a derivation costs a closure more.
    constexpr std::size_t kWide = 16;
    const bool wide = x.count() > kWide;
    LocalSet needed = x;
    if (wide && !budget_.spent()) schema_.reaches(x, a, needed);
    x.forEach([&](std::size_t i) {
      if (!needed.has(i)) {
        x.remove(i);
        return;
      }
      if (budget_.spent()) return;
      x.remove(i);
      if (!(wide ? schema_.reaches(x, a, needed) : schema_.reaches(x, a))) x.add(i);
    });
    Violation violation;
    LocalSet reached = schema_.close(x);
    for (std::size_t i = 0; i < schema_.size(); ++i)
      if (!reached.has(i)) {
        violation.outside = schema_.name(i);
        break;
      }
    violation.left = schema_.ids(x);
    violation.right = schema_.name(a);
    violation.steps = schema_.derive(x, a);
    if (key && weakest == k2nf) violation.key = schema_.ids(*key);
    for (int form = weakest; form >= kBcnf; --form) {
      if (design_.fails[form]) continue;
      design_.fails[form] = true;
      design_.violations[form] = violation;
      if (form != k2nf) design_.violations[form].key.clear();
    }
  }

  // X = K - B for each key K and B in K: X is no superkey, so any name it
  // reaches beyond itself breaks BCNF, and a non-prime one breaks 2NF.
  void fromKeys() {
    for (const LocalSet& key : keys_.keys) {
      if (failed(k2nf) || budget_.spent()) return;
      key.forEach([&](std::size_t b) {
        if (failed(k2nf) || budget_.spent()) return;
        LocalSet x = key;
        x.remove(b);
        LocalSet gained = schema_.close(x);
        gained -= x;
        if (gained.empty()) return;
        std::size_t nonPrime = schema_.size(), any = schema_.size();
        gained.forEach([&](std::size_t a) {
          if (any == schema_.size()) any = a;
          if (nonPrime == schema_.size() && nonPrime_.has(a)) nonPrime = a;
        });
        if (nonPrime < schema_.size()) {
          record(k2nf, x, nonPrime, &key);
        } else {
          record(kBcnf, x, any, nullptr);
        }
      });
    }
  }

  // A hint X -> Y with a name of Y outside X, X no superkey.
  void fromHints(const std::vector<LocalDependency>& hints) {
    for (const LocalDependency& hint : hints) {
      if (failed(k3nf) || budget_.spent()) return;
      LocalSet gained = hint.right;
      gained -= hint.left;
      if (gained.empty()) continue;
      std::size_t nonPrime = schema_.size(), any = schema_.size();
      gained.forEach([&](std::size_t a) {
        if (any == schema_.size()) any = a;
        if (nonPrime == schema_.size() && nonPrime_.has(a)) nonPrime = a;
      });
      if (failed(kBcnf) && nonPrime == schema_.size()) continue;
      if (schema_.superkey(hint.left)) continue;
      record(nonPrime < schema_.size() ? k3nf : kBcnf, hint.left,
             nonPrime < schema_.size() ? nonPrime : any, nullptr);
    }
  }

  // Every violation lies below an antikey M: some A of M in (M - A)+.
  void fromAntikeys() {
    for (const LocalSet& m : keys_.antikeys) {
      if (failed(k3nf) || budget_.spent()) return;
      m.forEach([&](std::size_t a) {
        if (failed(k3nf) || budget_.spent()) return;
        const bool nonPrime = nonPrime_.has(a);
        if (failed(kBcnf) && !nonPrime) return;
        LocalSet x = m;
        x.remove(a);
        if (schema_.reaches(x, a)) record(nonPrime ? k3nf : kBcnf, x, a, nullptr);
      });
    }
  }

  // Whether each form holds: true, false, or unknown (-1).
  void decide(bool hintsCover) {
    const bool exact = keys_.complete && (keys_.antikeysKnown || hintsCover) && !budget_.spent();
    int holds[3];
    for (int form = kBcnf; form <= k2nf; ++form) holds[form] = failed(form) ? 0 : -1;
    if (exact) {
      for (int form = kBcnf; form <= k2nf; ++form)
        if (holds[form] < 0) holds[form] = 1;
    }
    // 2NF needs only the keys: a partial dependency shows below a key.
    if (holds[k2nf] < 0 && keys_.complete && !budget_.spent()) holds[k2nf] = 1;
    // No non-prime name, no 3NF violation.
    if (holds[k3nf] < 0 && primes_.count() == schema_.size()) holds[k3nf] = 1;
    if (holds[kBcnf] < 0 && !budget_.spent()) holds[kBcnf] = pairLemma();
    if (holds[kBcnf] == 1) holds[k3nf] = 1;
    if (holds[k3nf] == 1) holds[k2nf] = 1;
    // The highest form that holds, when every higher one is known to fail;
    // a higher form left open leaves the answer open too.
    NormalForm form = NormalForm::k1NF;
    const std::pair<int, NormalForm> fromHighest[] = {
        {kBcnf, NormalForm::kBCNF}, {k3nf, NormalForm::k3NF}, {k2nf, NormalForm::k2NF}};
    for (const auto& [index, named] : fromHighest) {
      if (holds[index] < 0) {
        form = NormalForm::kUndecided;
        break;
      }
      if (holds[index] == 1) {
        form = named;
        break;
      }
    }
    design_.normalForm = form;
  }

  // With no pair A, B having A in (R - AB)+ the schema is in BCNF; a pair
  // with A in (R - AB)+ but B not gives a violation. 1: holds, 0: fails,
  // -1: neither argument settles it.
  int pairLemma() {
    bool open = false;
    for (std::size_t a = 0; a < schema_.size(); ++a) {
      for (std::size_t b = 0; b < schema_.size(); ++b) {
        if (a == b) continue;
        if (budget_.spent()) return -1;
        LocalSet x = LocalSet::full(schema_.size());
        x.remove(a);
        x.remove(b);
        const LocalSet reached = schema_.close(x);
        if (!reached.has(a)) continue;
        if (!reached.has(b)) {
          record(kBcnf, x, a, nullptr);
          return 0;
        }
        open = true;
      }
    }
    return open ? -1 : 1;
  }

  SchemaScope& schema_;
  const KeySearch& keys_;
  Budget& budget_;
  SchemaDesign& design_;
  LocalSet primes_;
  LocalSet nonPrime_;  // names known to be in no key
};

}  // namespace

void judge_forms(SchemaScope& schema, const KeySearch& keys,
                 const std::vector<LocalDependency>& hints, bool hintsCover, Budget& budget,
                 SchemaDesign& design) {
  for (const LocalSet& key : keys.keys) design.keys.push_back(schema.ids(key));
  design.keysComplete = keys.complete;
  FormJudge(schema, keys, budget, design).run(hints, hintsCover);
}

}  // namespace depkeep
