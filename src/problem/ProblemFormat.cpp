/*
 * Turns problem-file text into name ids in stages: names are cut as views, the whole batch is
 * interned, and ranges of the resulting ids go to a set or a list. Position i means the same name
 * in names_ and ids_, so callers address names by queue position. Queue first, then intern, then
 * hand out ranges; clear before starting another batch.
 */
#include "problem/ProblemFormat.h"

#include <algorithm>

namespace depkeep {

NameReader::NameReader() : rules_(kNameSeparators, kNameQuote) {}

void NameReader::addNames(std::string_view text, AttributeSet& set) {
  clear();
  const std::size_t count = queue(text);
  intern(*set.table());
  addInterned(0, count, set);
}

std::size_t NameReader::queue(std::string_view text) {
  for (std::size_t start = rules_.skipSeparators(text, 0); start < text.size();) {
    const std::size_t end = rules_.tokenEnd(text, start);
    names_.push_back(text.substr(start, end - start));
    start = rules_.skipSeparators(text, end);
  }
  return names_.size();
}

void NameReader::intern(NameTable& table) {
  ids_.resize(names_.size());
  table.internAll(names_.data(), names_.size(), ids_.data());
}

void NameReader::addInterned(std::size_t from, std::size_t to, AttributeSet& set) const {
  set.addIds(ids_.data() + from, to - from);
}

void NameReader::appendDistinct(std::size_t from, std::size_t to, std::size_t start,
                                std::vector<NameId>& ids) {
  constexpr std::size_t kScanned = 16;  // up to this many, a scan is cheaper
  // With 7 ids since `start` and 9 to append, the sum 16 still scans; 10 to append would use the
  // stamps.
  if (ids.size() - start + (to - from) <= kScanned) {
    for (std::size_t i = from; i < to; ++i)
      if (std::find(ids.begin() + static_cast<std::ptrdiff_t>(start), ids.end(), ids_[i]) ==
          ids.end())
        ids.push_back(ids_[i]);
    return;
  }
  // After wrap-around old marks could match a new stamp, so they are wiped; 0 stays reserved for
  // unmarked ids.
  if (++stamp_ == 0) {
    std::fill(seenAt_.begin(), seenAt_.end(), 0);
    stamp_ = 1;
  }
  auto mark = [&](NameId id) {
    if (id >= seenAt_.size()) seenAt_.resize(std::max<std::size_t>(id + 1, 2 * seenAt_.size()), 0);
    const bool seen = seenAt_[id] == stamp_;
    seenAt_[id] = stamp_;
    return seen;
  };
  for (std::size_t i = start; i < ids.size(); ++i) mark(ids[i]);
  for (std::size_t i = from; i < to; ++i)
    if (!mark(ids_[i])) ids.push_back(ids_[i]);
}

void NameReader::clear() {
  names_.clear();
  ids_.clear();
}

bool NameReader::hasName(std::string_view text) const {
  return rules_.skipSeparators(text, 0) < text.size();
}

}  // namespace depkeep
