#ifndef DEPKEEP_DESIGN_KEYS_H_
#define DEPKEEP_DESIGN_KEYS_H_

#include <cstddef>
#include <vector>

#include "design/LocalSet.h"
#include "design/SchemaScope.h"

namespace depkeep {

// A dependency X -> Y that holds in a schema, both sides inside it.
struct LocalDependency {
  LocalSet left;
  LocalSet right;
};

struct KeySearch {
  std::vector<LocalSet> keys;  // in the order found
  bool complete = false;       // every key is listed
  // When `antikeysKnown`: every maximal subset of the schema that holds no
  // key (no superkey), each checked to be none.
  bool antikeysKnown = false;
  std::vector<LocalSet> antikeys;
  bool budgetSpent = false;  // the budget, not the key limit, stopped it
};

// The keys of `schema`. New keys come from the known ones through `hints`
// (Lucchesi and Osborn: for key K and X -> Y, X + (K - Y) is a superkey);
// when `hintsCover` tells that the hints imply every dependency that holds
// in the schema, that alone finds every key. Otherwise the maximal sets
// holding no known key (the complements of the minimal transversals of the
// keys) are checked: one that is a superkey holds a new key; when none is,
// the list is complete and those sets are the antikeys. Stops after
// `maxKeys` keys, or when `budget` is spent.
KeySearch find_keys(SchemaScope& schema, const std::vector<LocalDependency>& hints, bool hintsCover,
                    std::size_t maxKeys, Budget& budget);

// Shrinks the superkey `set` of `schema` to a key inside it, dropping
// names from the last place back. False, with `set` still a superkey but
// perhaps not a key, when `budget` is spent first.
bool reduce_to_key(SchemaScope& schema, LocalSet& set, const Budget& budget);

}  // namespace depkeep

#endif  // DEPKEEP_DESIGN_KEYS_H_
