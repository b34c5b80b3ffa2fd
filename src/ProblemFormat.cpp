/*
 * Cuts text into names and turns them into name table ids in bulk. Names queue up across calls,
 * one interning gives ids_[k] to names_[k], and ranges of ids then go into attribute sets, so
 * queueing must precede interning and interning must precede adding.
 */
#include "ProblemFormat.h"

namespace depkeep {

NameReader::NameReader() : rules_(kNameSeparators, kNameQuote) {}

void NameReader::addNames(std::string_view text, AttributeSet& set) {
  clear();
  const std::size_t count = queue(text);
  intern(*set.table());
  addInterned(0, count, set);
}

// Returns the running total, so the totals before and after a call bound that text's names for
// addInterned.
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

void NameReader::clear() {
  names_.clear();
  ids_.clear();
}

bool NameReader::hasName(std::string_view text) const {
  return rules_.skipSeparators(text, 0) < text.size();
}

}  // namespace depkeep
