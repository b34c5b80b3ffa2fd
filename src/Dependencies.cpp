#include "Dependencies.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <utility>

#include "AdbException.h"
#include "LineReader.h"
#include "ProblemFormat.h"

namespace depkeep {

Dependency::Dependency(std::unique_ptr<AttributeSet> left, std::unique_ptr<AttributeSet> right)
    : left_(std::move(left)), right_(std::move(right)) {}

Dependencies::Dependencies(std::istream* in, std::shared_ptr<NameTable> names,
                           long long firstLineNumber)
    : names_(names ? std::move(names) : std::make_shared<NameTable>()),
      firstLineNumber_(firstLineNumber) {
  if (in == nullptr) throw AdbException("Dependencies constructor: null parameter passed");
  // Lines are read in batches whose names are interned together.
  constexpr std::size_t kBatch = 64;
  std::vector<std::string> lines(kBatch);
  std::vector<std::pair<std::size_t, std::size_t>> ends;  // of each left and right side
  NameReader reader;
  long long number = firstLineNumber;
  for (bool more = true; more;) {
    reader.clear();
    ends.clear();
    for (std::size_t n = 0; n < kBatch && (more = read_line(*in, lines[n])); ++number) {
      const std::string_view text = lines[n];
      const std::size_t arrow = text.find("->");
      if (arrow == std::string_view::npos) {
        // Such a line could only give a dependency with two empty sides.
        if (!reader.hasName(text)) {
          skippedAfter_.push_back(dependencies_.size() + ends.size());
          continue;
        }
        throw AdbException("Hianyzo \"->\" a(z) " + std::to_string(number) +
                           ". sorban: " + lines[n]);
      }
      const std::size_t leftEnd = reader.queue(text.substr(0, arrow));
      ends.emplace_back(leftEnd, reader.queue(text.substr(arrow + 2)));
      ++n;
    }
    reader.intern(*names_);
    std::size_t from = 0;
    for (const auto& [leftEnd, rightEnd] : ends) {
      auto left = std::make_unique<AttributeSet>(names_);
      reader.addInterned(from, leftEnd, *left);
      auto right = std::make_unique<AttributeSet>(names_);
      reader.addInterned(leftEnd, rightEnd, *right);
      dependencies_.emplace_back(std::move(left), std::move(right));
      from = rightEnd;
    }
  }
}

int Dependencies::count() const { return static_cast<int>(dependencies_.size()); }

const Dependency& Dependencies::get(int index) const {
  if (static_cast<unsigned>(index) >= static_cast<unsigned>(count()))
    throw AdbException("Dependencies::get() - Tulindexeles");
  return dependencies_[static_cast<std::size_t>(index)];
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
  const std::size_t depCount = dependencies_.size();

  // Dependencies by left name, as offsets into one array.
  std::vector<std::uint32_t> watchBegin(nameCount + 1, 0);
  for (const Dependency& d : dependencies_)
    for (NameId id : d.left().ids()) ++watchBegin[id + 1];
  for (std::size_t i = 0; i < nameCount; ++i) watchBegin[i + 1] += watchBegin[i];
  std::vector<std::uint32_t> watchers(watchBegin.back());
  std::vector<std::uint32_t> fill(watchBegin.begin(), watchBegin.end() - 1);
  std::vector<std::uint32_t> missing(depCount);
  for (std::size_t d = 0; d < depCount; ++d) {
    const auto& left = dependencies_[d].left().ids();
    missing[d] = static_cast<std::uint32_t>(left.size());
    for (NameId id : left) watchers[fill[id]++] = static_cast<std::uint32_t>(d);
  }

  std::vector<bool> reached(nameCount, false);
  using Moment = std::uint64_t;  // pass * passLength + index
  const Moment passLength = depCount + 1;
  std::priority_queue<Moment, std::vector<Moment>, std::greater<Moment>> due;
  // `index` is -1 for the names of `set`, present before pass 1 starts.
  auto reach = [&](NameId id, std::uint64_t pass, std::int64_t index) {
    reached[id] = true;
    for (std::uint32_t k = watchBegin[id]; k < watchBegin[id + 1]; ++k) {
      const std::uint32_t d = watchers[k];
      if (--missing[d] == 0)
        due.push((static_cast<std::int64_t>(d) > index ? pass : pass + 1) * passLength + d);
    }
  };

  for (NameId id : set.ids()) {
    const NameId own = sameTable ? id : names_->find(set.table()->name(id));
    if (own != NameTable::kNoName && !reached[own]) reach(own, 1, -1);
  }
  for (std::size_t d = 0; d < depCount; ++d)
    if (dependencies_[d].left().ids().empty()) due.push(passLength + d);
  while (!due.empty()) {
    const Moment now = due.top();
    due.pop();
    const auto& right = dependencies_[now % passLength].right().ids();
    for (NameId id : right) {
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
