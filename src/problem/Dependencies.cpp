#include "problem/Dependencies.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <queue>
#include <string>
#include <utility>

#include "base/AdbException.h"
#include "base/HugePages.h"
#include "base/IdLists.h"
#include "base/LineReader.h"
#include "problem/ProblemFormat.h"

namespace depkeep {

Dependency::Dependency(std::unique_ptr<AttributeSet> left, std::unique_ptr<AttributeSet> right)
    : left_(std::move(*left)), right_(std::move(*right)) {}

Dependency::Dependency(AttributeSet left, AttributeSet right)
    : left_(std::move(left)), right_(std::move(right)) {}

Dependencies::Dependencies(std::istream* in, std::shared_ptr<NameTable> names,
                           long long firstLineNumber)
    : names_(names ? std::move(names) : std::make_shared<NameTable>()) {
  if (in == nullptr) throw AdbException("Dependencies constructor: null parameter passed");
  // What is left of the stream, byte for byte, so that its lines are cut
  // as the text's are.
  const std::string rest{std::istreambuf_iterator<char>(*in), std::istreambuf_iterator<char>()};
  read(rest, firstLineNumber);
}

Dependencies::Dependencies(std::string_view section, std::shared_ptr<NameTable> names,
                           long long firstLineNumber)
    : names_(names ? std::move(names) : std::make_shared<NameTable>()) {
  read(section, firstLineNumber);
}

Dependencies::~Dependencies() = default;

void Dependencies::read(std::string_view section, long long number) {
  firstLineNumber_ = number;
  // Room for lines of two or three short names a side, so that the lists
  // seldom grow (each growth leaves the old block behind).
  reserve_advised(ids_, section.size() / 6);
  reserve_advised(begin_, section.size() / 16 + 1);
  reserve_advised(split_, section.size() / 16);
  // Lines are cut in batches whose names are interned together, so that
  // the cache misses of their lookups overlap.
  constexpr std::size_t kBatch = 256;
  std::vector<std::pair<std::size_t, std::size_t>> ends;  // of each left and right side
  NameReader reader;
  std::size_t position = 0;
  std::string_view line;
  for (bool more = true; more;) {
    reader.clear();
    ends.clear();
    while (ends.size() < kBatch && (more = next_line(section, position, line))) {
      const long long lineNumber = number++;
      const std::size_t arrow = line.find("->");
      if (arrow == std::string_view::npos) {
        // Such a line could only give a dependency with two empty sides.
        if (!reader.hasName(line)) {
          skippedAfter_.push_back(split_.size() + ends.size());
          continue;
        }
        throw AdbException("Hianyzo \"->\" a(z) " + std::to_string(lineNumber) +
                           ". sorban: " + std::string(line));
      }
      const std::size_t leftEnd = reader.queue(line.substr(0, arrow));
      ends.emplace_back(leftEnd, reader.queue(line.substr(arrow + 2)));
    }
    reader.intern(*names_);
    std::size_t from = 0;
    for (const auto& [leftEnd, rightEnd] : ends) {
      reader.appendDistinct(from, leftEnd, ids_.size(), ids_);
      split_.push_back(static_cast<std::uint32_t>(ids_.size()));
      reader.appendDistinct(leftEnd, rightEnd, ids_.size(), ids_);
      if (ids_.size() >= std::numeric_limits<std::uint32_t>::max())
        throw AdbException("Dependencies: too many names");
      begin_.push_back(static_cast<std::uint32_t>(ids_.size()));
      from = rightEnd;
    }
  }
}

int Dependencies::count() const { return static_cast<int>(split_.size()); }

const std::vector<Dependency>& Dependencies::records() const {
  std::call_once(*recordsMade_, [this] {
    records_.reserve(split_.size());
    for (int d = 0; d < count(); ++d) {
      AttributeSet left(names_), right(names_);
      left.addIds(leftIds(d).begin(), leftIds(d).size());
      right.addIds(rightIds(d).begin(), rightIds(d).size());
      records_.emplace_back(std::move(left), std::move(right));
    }
  });
  return records_;
}

const Dependency& Dependencies::get(int index) const {
  if (static_cast<unsigned>(index) >= static_cast<unsigned>(count()))
    throw AdbException("Dependencies::get() - Tulindexeles");
  return records()[static_cast<std::size_t>(index)];
}

void Dependencies::moveTo(std::shared_ptr<NameTable> names) {
  if (names == names_) return;
  // Interned in batches, so that their lookups overlap as in reading.
  std::vector<NameId> newId(names_->size());
  constexpr std::size_t kBatch = 4096;
  std::vector<std::string_view> batch;
  for (std::size_t first = 0; first < newId.size(); first += kBatch) {
    batch.clear();
    const std::size_t last = std::min(newId.size(), first + kBatch);
    for (std::size_t id = first; id < last; ++id)
      batch.push_back(names_->name(static_cast<NameId>(id)));
    names->internAll(batch.data(), batch.size(), newId.data() + first);
  }
  for (NameId& id : ids_) id = newId[id];
  names_ = std::move(names);
  if (!records_.empty()) {
    // Records already handed out keep their addresses; their sets move over.
    for (std::size_t d = 0; d < records_.size(); ++d) {
      AttributeSet left(names_), right(names_);
      left.addIds(leftIds(static_cast<int>(d)).begin(), leftIds(static_cast<int>(d)).size());
      right.addIds(rightIds(static_cast<int>(d)).begin(), rightIds(static_cast<int>(d)).size());
      records_[d] = Dependency(std::move(left), std::move(right));
    }
  }
}

long long Dependencies::lineNumber(int index) const {
  const auto i = static_cast<std::size_t>(index);
  const auto skippedBefore =
      std::upper_bound(skippedAfter_.begin(), skippedAfter_.end(), i) - skippedAfter_.begin();
  return firstLineNumber_ + index + skippedBefore;
}

// Repeated passes over the list add names in a fixed order; this replays
// that order without the passes. A dependency matters once, at the first
// moment (pass, index) after its left side is complete: a left side
// completed by dependency j in pass p lets dependency i fire in pass p when
// i > j, else in pass p + 1. Processing moments in order with a heap and
// counting each dependency's missing left names gives the same additions in
// the same order.
std::unique_ptr<AttributeSet> Dependencies::close_set(const AttributeSet& set) const {
  auto closure = std::make_unique<AttributeSet>(set.table() ? set.table() : names_);
  closure->add(set);
  const bool sameTable = closure->table() == names_;
  const std::size_t nameCount = names_->size();
  const std::size_t depCount = split_.size();
  const int depTotal = count();

  // The dependencies by left name.
  const IdLists watchers = IdLists::transposeOf(
      depCount, nameCount, [this](std::size_t d) { return leftIds(static_cast<int>(d)); });
  std::vector<std::uint32_t> missing(depCount);
  for (int d = 0; d < depTotal; ++d)
    missing[static_cast<std::size_t>(d)] = static_cast<std::uint32_t>(leftIds(d).size());

  std::vector<bool> reached(nameCount, false);
  using Moment = std::uint64_t;  // pass * passLength + index
  const Moment passLength = depCount + 1;
  std::priority_queue<Moment, std::vector<Moment>, std::greater<Moment>> due;
  // `index` is -1 for the names of `set`, present before pass 1 starts.
  auto reach = [&](NameId id, std::uint64_t pass, std::int64_t index) {
    reached[id] = true;
    for (const std::uint32_t d : watchers[id]) {
      if (--missing[d] == 0)
        due.push((static_cast<std::int64_t>(d) > index ? pass : pass + 1) * passLength + d);
    }
  };

  for (NameId id : set.ids()) {
    const NameId own = sameTable ? id : names_->find(set.table()->name(id));
    if (own != NameTable::kNoName && !reached[own]) reach(own, 1, -1);
  }
  for (int d = 0; d < depTotal; ++d)
    if (leftIds(d).empty()) due.push(passLength + static_cast<Moment>(d));
  while (!due.empty()) {
    const Moment now = due.top();
    due.pop();
    for (NameId id : rightIds(static_cast<int>(now % passLength))) {
      if (reached[id]) continue;
      if (sameTable) {
        closure->addId(id);
      } else {
        closure->add(names_->name(id));
      }
      reach(id, now / passLength, static_cast<std::int64_t>(now % passLength));
    }
  }
  return closure;
}

}  // namespace depkeep
