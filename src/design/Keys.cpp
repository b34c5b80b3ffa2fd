#include "design/Keys.h"

namespace depkeep {

bool reduce_to_key(SchemaScope& schema, LocalSet& set, const Budget& budget) {
  // Names no dependency derives stay in every superkey; what they reach
  // beyond them can go at once: (S & M) + (S - (S & M)+) is still a
  // superkey, as its closure holds S.
  LocalSet fixed(schema.size());
  set.forEach([&](std::size_t i) {
    if (!schema.closure().derivable(schema.name(i))) fixed.add(i);
  });
  if (!fixed.empty()) {
    LocalSet reached = schema.close(fixed);
    reached -= fixed;
    set -= reached;
  }
  // A name of each cycle serves as well as all of them (a ring's
  // universe, whose every name is a key). The reduction below would drop
  // the others too, each at the cost of a closure: the first name of the
  // cycle in the set stays until it is tried itself, and implies them. The
  // fixed names stay: no name gives them, so each is a cycle of its own.
  set = schema.onePerCycle(set);
  for (std::size_t i = schema.size(); i-- > 0;) {
    if (!set.has(i) || fixed.has(i)) continue;
    // Each check is a closure: on a schema of many names over a large
    // problem, the reduction alone can pass the budget many times over.
    if (budget.spent()) return false;
    // The set is a superkey, so it stays one without i exactly when the
    // rest reaches i; that closure may stop sooner than one covering R.
    set.remove(i);
    if (!schema.reaches(set, i)) set.add(i);
  }
  return true;
}

namespace {

class KeyFinder {
 public:
  KeyFinder(SchemaScope& schema, const std::vector<LocalDependency>& hints, std::size_t maxKeys,
            Budget& budget)
      : schema_(schema),
        hints_(hints),
        maxKeys_(maxKeys),
        budget_(budget),
        words_((schema.size() + 63) / 64) {}

  KeySearch run(bool hintsCover) {
    hintsCover_ = hintsCover;
    transversals_.push_back(LocalSet(schema_.size()));
    if (!addReduced(LocalSet::full(schema_.size()))) return finish();
    for (;;) {
      if (!followHints()) return finish();
      if (hintsCover) {
        result_.complete = true;
        return finish();
      }
      // Berge's steps for the keys found since the last round.
      for (; incorporated_ < result_.keys.size(); ++incorporated_) {
        updateTransversals(result_.keys[incorporated_]);
        if (transversalsGaveUp_) return spend();
      }
      // The complements of the minimal transversals: each a superkey holds
      // a key not found yet.
      bool found = false;
      result_.antikeys.clear();
      for (std::size_t t = 0; t < transversals_.size() && !found; ++t) {
        if (budget_.spent()) return spend();
        LocalSet candidate = LocalSet::full(schema_.size());
        candidate -= transversals_[t];
        if (schema_.superkey(candidate)) {
          found = true;
          if (!addReduced(std::move(candidate))) return finish();
        } else {
          result_.antikeys.push_back(std::move(candidate));
        }
      }
      if (!found) {
        result_.complete = true;
        result_.antikeysKnown = true;
        return finish();
      }
    }
  }

 private:
  KeySearch& finish() { return result_; }
  KeySearch& spend() {
    result_.budgetSpent = true;
    return result_;
  }

  bool known(const LocalSet& set) const {
    for (const LocalSet& key : result_.keys)
      if (key.subsetOf(set)) return true;
    return false;
  }

  // Lists the key inside `superkey`; false when the limit or the budget
  // stops the search.
  bool addReduced(LocalSet superkey) {
    if (!reduce_to_key(schema_, superkey, budget_)) {
      spend();
      return false;
    }
    return add(std::move(superkey));
  }

  // Lists `key`; false when the limit or the budget stops the search.
  bool add(LocalSet key) {
    if (result_.keys.size() >= maxKeys_) return false;
    schema_.noteKey(key);
    result_.keys.push_back(std::move(key));
    if (budget_.spent()) {
      spend();
      return false;
    }
    return true;
  }

  // Lucchesi and Osborn over the hints, from the next key not yet
  // followed; false when stopped.
  bool followHints() {
    for (; followed_ < result_.keys.size(); ++followed_) {
      for (const LocalDependency& hint : hints_) {
        // Most candidates hold a known key: built in one set kept for its
        // storage, a new one is copied out only when it is not.
        candidate_ = result_.keys[followed_];
        candidate_ -= hint.right;
        candidate_ |= hint.left;
        // Each set operation reads the sets whole: on a large schema (the
        // universe) that is many steps, not one.
        budget_.spend((result_.keys.size() + 3) * words_);
        if (known(candidate_)) continue;
        if (budget_.spent()) {
          spend();
          return false;
        }
        if (!addReduced(LocalSet(candidate_))) return false;
      }
    }
    return true;
  }

  // Berge's step: the minimal transversals of the keys with `key` added.
  void updateTransversals(const LocalSet& key) {
    if (transversalsGaveUp_) return;
    std::vector<LocalSet> hitting, next;
    std::vector<const LocalSet*> missing;
    for (const LocalSet& t : transversals_) {
      if (t.intersects(key)) {
        hitting.push_back(t);
      } else {
        missing.push_back(&t);
      }
    }
    next = hitting;
    for (const LocalSet* t : missing) {
      key.forEach([&](std::size_t a) {
        LocalSet grown = *t;
        grown.add(a);
        budget_.spend((hitting.size() + 1) * words_);
        for (const LocalSet& h : hitting)
          if (h.subsetOf(grown)) return;
        next.push_back(std::move(grown));
      });
      if (budget_.spent()) {
        transversalsGaveUp_ = true;
        return;
      }
    }
    transversals_ = std::move(next);
  }

  SchemaScope& schema_;
  const std::vector<LocalDependency>& hints_;
  std::size_t maxKeys_;
  Budget& budget_;
  const std::size_t words_;  // in each set of the schema
  KeySearch result_;
  std::size_t followed_ = 0;
  LocalSet candidate_;
  std::vector<LocalSet> transversals_;
  bool transversalsGaveUp_ = false;
  bool hintsCover_ = false;
  std::size_t incorporated_ = 0;  // keys the transversals account for
};

}  // namespace

KeySearch find_keys(SchemaScope& schema, const std::vector<LocalDependency>& hints, bool hintsCover,
                    std::size_t maxKeys, Budget& budget) {
  KeyFinder finder(schema, hints, maxKeys, budget);
  return finder.run(hintsCover);
}

}  // namespace depkeep
