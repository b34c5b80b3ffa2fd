/*
 * Reads a decomposition, one schema per line, up to the first empty line or the end of input.
 * Names are interned in a table that may be shared, and the ids of all schemas lie end to end in
 * one array with offsets marking where each ends. Attribute sets are built from those ids only
 * when first asked for, while the search for repeated schemas works on the ids directly.
 */
#include "problem/Decomposition.h"

#include <algorithm>
#include <utility>

#include "base/AdbException.h"
#include "base/Hash.h"
#include "base/HugePages.h"
#include "base/LineReader.h"
#include "problem/ProblemFormat.h"

namespace depkeep {

Decomposition::Decomposition(std::istream* in, std::shared_ptr<NameTable> names)
    : names_(names ? std::move(names) : std::make_shared<NameTable>()) {
  if (in == nullptr) throw AdbException("Decomposition constructor: null parameter passed");
  NameReader reader;
  std::string line;
  while (read_line(*in, line) && readLine(line, reader)) {
  }
}

Decomposition::Decomposition(std::string_view text, std::shared_ptr<NameTable> names)
    : names_(names ? std::move(names) : std::make_shared<NameTable>()) {
  reserve_advised(ids_, text.size() / 6);  // room for names of a few bytes, seldom exceeded
  NameReader reader;
  std::size_t position = 0;
  std::string_view line;
  while (next_line(text, position, line) && readLine(line, reader)) {
  }
}

bool Decomposition::readLine(std::string_view line, NameReader& reader) {
  // Counted before the emptiness test, so the empty line that ends the list counts too: two
  // schemas and an empty line make 3.
  ++linesRead_;
  if (line.empty()) return false;
  reader.clear();
  const std::size_t count = reader.queue(line);
  reader.intern(*names_);
  reader.appendDistinct(0, count, ids_.size(), ids_);
  // The end of this schema is the start of the next: after schemas of 2 and 3 distinct names, 2
  // and then 5 are pushed.
  begin_.push_back(ids_.size());
  return true;
}

int Decomposition::count() const { return static_cast<int>(begin_.size() - 1); }

const std::vector<AttributeSet>& Decomposition::sets() const {
  // Concurrent first callers of this const method build the sets once; the others wait until they
  // are complete.
  std::call_once(*setsMade_, [this] {
    sets_.reserve(begin_.size() - 1);
    for (int j = 0; j < count(); ++j) {
      sets_.emplace_back(names_);
      sets_.back().addIds(ids(j).begin(), ids(j).size());
    }
  });
  return sets_;
}

const AttributeSet& Decomposition::get(int index) const {
  // As unsigned, a negative index becomes huge, so one comparison rejects both ends.
  if (static_cast<unsigned>(index) >= static_cast<unsigned>(count()))
    throw AdbException("Decomposition::get() - Tulindexeles");
  return sets()[static_cast<std::size_t>(index)];
}

std::vector<Repeat> repeated_schemas(const Decomposition& decomposition,
                                     const std::vector<std::uint32_t>& schemas) {
  const std::uint64_t key = process_hash_key();
  auto ids = [&](std::uint32_t j) { return decomposition.ids(static_cast<int>(j)); };
  // A sum leaves the order of the names alone (a schema's names are
  // distinct).
  auto hash = [&](std::uint32_t j) {
    std::uint64_t h = mix64(key + ids(j).size());
    for (const NameId a : ids(j)) h += mix64(key ^ a);
    return h;
  };
  std::vector<NameId> sortedA, sortedB;
  auto same = [&](std::uint32_t j, std::uint32_t k) {
    if (ids(j).size() != ids(k).size()) return false;
    // Ids stay in reading order, so copies are sorted: A,B and B,A compare equal.
    sortedA.assign(ids(j).begin(), ids(j).end());
    sortedB.assign(ids(k).begin(), ids(k).end());
    std::sort(sortedA.begin(), sortedA.end());
    std::sort(sortedB.begin(), sortedB.end());
    return sortedA == sortedB;
  };
  return find_repeats(schemas, hash, same);
}

}  // namespace depkeep
