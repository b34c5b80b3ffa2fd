#include "design/BcnfSplit.h"

#include <algorithm>
#include <utility>

#include "base/IdLists.h"
#include "base/SpanLookup.h"
#include "design/Synthesis.h"
#include "design/WorkLimit.h"

namespace depkeep {

namespace {

// (Y - AB)+ holds A.
bool pair_reaches(Closure& closure, const NameList& y, NameId a, NameId b) {
  NameList rest;
  rest.reserve(y.size());
  for (NameId c : y)
    if (c != a && c != b) rest.push_back(c);
  return closure.reaches(rest, a);
}

// A piece with a key of one name K, whose other names imply neither K nor
// one another, is in BCNF: a part of it without K adds nothing to itself,
// and a part with K is a superkey. The star's piece {K, A1 ... An}, where
// Tsou and Fischer would close the piece less each name in turn. Tries
// the name on the most left sides as K; costs two closures.
bool keyed_without_inner_dependency(const NameList& piece, Closure& closure) {
  if (piece.size() < 3) return false;
  NameId key = piece.front();
  for (NameId a : piece)
    if (closure.watcherCount(a) > closure.watcherCount(key)) key = a;
  closure.setScope(piece);
  if (!closure.coversScope({key})) return false;
  NameList rest;
  rest.reserve(piece.size() - 1);
  for (NameId a : piece)
    if (a != key) rest.push_back(a);
  // Were K in the closure of the rest, all K gives would be, and the rest
  // would imply its own names: so the rest implies none of them alone.
  return !closure.impliesWithin(rest);
}

// Tsou and Fischer on `start`, whose schemas are appended to `schemas`.
bool tsou_fischer(const NameList& start, Closure& closure, WorkLimit& limit,
                  std::vector<NameList>& schemas) {
  NameList z = start;
  for (;;) {
    NameList y = z;
    NameId last = NameTable::kNoName;
    // A pair that fails once fails for every smaller Y, so one pass over
    // the names leaves no pair that holds.
    for (std::size_t i = 0; i < y.size(); ++i) {
      if (limit.passed(closure.work())) {
        schemas.clear();
        return false;
      }
      const NameId a = y[i];
      NameList failed;  // names B with A outside (Y - AB)+
      for (;;) {
        NameList rest;
        for (NameId c : y)
          if (c != a) rest.push_back(c);
        if (!closure.reaches(rest, a)) break;  // then no B gives A either
        // Every B the derivation of A does without goes at once.
        NameList support = closure.support(a);
        std::sort(support.begin(), support.end());
        support.push_back(a);
        const std::size_t before = y.size();
        y.erase(std::remove_if(
                    y.begin(), y.end(),
                    [&](NameId c) {
                      return !std::binary_search(support.begin(), support.end() - 1, c) && c != a;
                    }),
                y.end());
        if (y.size() < before) last = a;
        bool dropped = false;
        for (NameId b : support) {
          if (b == a || std::find(failed.begin(), failed.end(), b) != failed.end()) continue;
          if (pair_reaches(closure, y, a, b)) {
            y.erase(std::find(y.begin(), y.end(), b));
            last = a;
            dropped = true;
            break;
          }
          failed.push_back(b);
        }
        if (!dropped) break;
      }
      i = static_cast<std::size_t>(std::find(y.begin(), y.end(), a) - y.begin());
    }
    schemas.push_back(y);
    if (last == NameTable::kNoName) break;
    z.erase(std::find(z.begin(), z.end(), last));
  }
  return true;
}

// The textbook split, on the dependencies the closure is made of: a
// schema S holding X -> A (A outside X) with X no superkey of S becomes
// X+ & S and S - (X+ & S - X), a lossless step that keeps X -> A whole.
// It keeps more dependencies than Tsou and Fischer alone, who then make
// each piece BCNF. Gives up, returning false and the pieces so far
// unsplit, once the closure's work and its own (a step a name of a piece,
// and a step a dependency tried) pass `limit`.
bool split_on_dependencies(const NameList& universe, Closure& closure, WorkLimit& limit,
                           std::vector<NameList>& pieces) {
  // Each piece with the first dependency worth trying on it: one that
  // split no schema holding the piece cannot split the piece (its left
  // side lies outside, or its right side inside the left, or the left
  // side is a superkey), nor can the one that split it.
  struct Piece {
    NameList names;
    std::size_t from;
  };
  std::vector<Piece> pending{{universe, 0}};
  pieces.clear();
  std::vector<std::uint32_t> inS(closure.nameCount(), 0);
  std::uint32_t mark = 0;
  std::vector<std::uint32_t> sortedLeft;
  std::uint64_t own = 0;
  // The piece's names that no split has dropped.
  auto withoutDropped = [&](NameList& s) {
    s.erase(std::remove_if(s.begin(), s.end(), [&](NameId a) { return inS[a] != mark; }), s.end());
    return std::move(s);
  };
  while (!pending.empty()) {
    Piece piece = std::move(pending.back());
    pending.pop_back();
    NameList& s = piece.names;
    own += s.size();
    ++mark;
    std::size_t live = s.size(), watching = 0;
    for (NameId a : s) {
      inS[a] = mark;
      watching += closure.watcherCount(a);
    }
    closure.setScope(s);
    // A small piece tries only the dependencies whose left side it holds,
    // not every one after `from`: a chain of splits that each peel one
    // dependency off a large schema leaves many small pieces.
    std::vector<int> within;
    const bool listed = watching < closure.count() - piece.from;
    if (listed) {
      own += watching;
      within = closure.dependenciesWithin(s);
    }
    std::size_t next =
        listed ? static_cast<std::size_t>(
                     std::lower_bound(within.begin(), within.end(), static_cast<int>(piece.from)) -
                     within.begin())
               : piece.from;
    const std::size_t end = listed ? within.size() : closure.count();
    // A superkey of S stays one as S loses names: the next dependency with
    // the same left side (a cover lists K -> A1, K -> A2, ...) needs no
    // closure of its own.
    NameList superkey;
    bool superkeyKnown = false;
    // What X -> A splits off goes to `pending`; the rest, S less what X
    // adds, stays here and tries the dependencies after X -> A, as it
    // would as a piece of its own.
    for (; next < end; ++next) {
      if (limit.passed(closure.work() + own)) {
        pieces.push_back(withoutDropped(s));
        for (Piece& rest : pending) pieces.push_back(std::move(rest.names));
        return false;
      }
      ++own;
      const std::size_t d = listed ? static_cast<std::size_t>(within[next]) : next;
      const IdSpan left = closure.leftIds(d);
      const IdSpan right = closure.rightIds(d);
      if (!std::all_of(left.begin(), left.end(), [&](NameId a) { return inS[a] == mark; }))
        continue;
      const SpanLookup inLeft(left, sortedLeft);
      if (!std::any_of(right.begin(), right.end(),
                       [&](NameId a) { return inS[a] == mark && !inLeft.has(a); }))
        continue;
      if (superkeyKnown && std::equal(left.begin(), left.end(), superkey.begin(), superkey.end()))
        continue;
      const NameList seed(left.begin(), left.end());
      auto isSuperkey = [&] {
        superkey = seed;
        superkeyKnown = true;
        if (seed.size() == 1) closure.markScopeKey(seed.front());
      };
      // A superkey of S, on cycles alone, or through a name whose closure
      // held S (a key of the scope, which stays one as S loses names):
      // where closures reach most names, each left side is a superkey, and
      // its closure stops at the first such name it meets.
      if (closure.cyclesCoverScope(seed) || closure.closeUntilScopeKey(seed)) {
        isSuperkey();
        continue;
      }
      const std::vector<NameId>& reached = closure.names();
      const auto heldCount = static_cast<std::size_t>(
          std::count_if(reached.begin(), reached.end(), [&](NameId a) { return inS[a] == mark; }));
      if (heldCount == live) {  // a superkey of S
        isSuperkey();
        continue;
      }
      // X+ & S in ascending order: S itself is, and a pass over it costs
      // less than sorting what X holds of it, where that is most of S (a
      // chain, where each step holds all below it).
      NameList held;
      held.reserve(heldCount);
      // A sort's n log n, with log n as the bits of n (and no log of 0).
      const std::size_t sortCost =
          heldCount * static_cast<std::size_t>(64 - __builtin_clzll(heldCount | 1));
      if (s.size() < sortCost) {
        own += s.size();
        for (NameId a : s)
          if (inS[a] == mark && closure.holds(a)) held.push_back(a);
      } else {
        own += sortCost;
        for (NameId a : reached)
          if (inS[a] == mark) held.push_back(a);
        std::sort(held.begin(), held.end());
      }
      for (NameId a : held) {
        if (inLeft.has(a)) continue;
        inS[a] = 0;
        closure.dropFromScope(a);
        --live;
      }
      pending.push_back({std::move(held), d + 1});
    }
    pieces.push_back(withoutDropped(s));
  }
  return true;
}

}  // namespace

bool bcnf_split(const NameList& universe, Closure& closure, WorkLimit& limit,
                std::vector<NameList>& schemas) {
  schemas.clear();
  NameList sorted = universe;
  std::sort(sorted.begin(), sorted.end());
  std::vector<NameList> pieces;
  const bool split = split_on_dependencies(sorted, closure, limit, pieces);
  if (split && pieces.size() == 1 && pieces.front().size() == sorted.size() &&
      !limit.passed(closure.work())) {
    // No dependency of the list breaks BCNF on the whole: then none that
    // it implies does either. (A split that gave up tried only some.)
    schemas = pieces;
    return true;
  }
  for (const NameList& piece : pieces) {
    // A piece on one cycle is in BCNF already; Tsou and Fischer would
    // break it into pairs, a closure of the cycle for each (a long ring).
    // So is a piece none of whose names its other names imply; there they
    // would try each name, a closure of the whole piece each.
    if (closure.onOneCycle(piece) || !closure.impliesWithin(piece) ||
        keyed_without_inner_dependency(piece, closure)) {
      if (limit.passed(closure.work())) {
        schemas.clear();
        return false;
      }
      schemas.push_back(piece);
      continue;
    }
    if (!tsou_fischer(piece, closure, limit, schemas)) {
      schemas.clear();
      return false;
    }
  }
  drop_contained(schemas, closure.nameCount());
  return true;
}

}  // namespace depkeep
