#ifndef DEPKEEP_BASE_SPAN_LOOKUP_H_
#define DEPKEEP_BASE_SPAN_LOOKUP_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/IdLists.h"

namespace depkeep {

// Whether ids lie in a span, asked for many ids: a scan while the span is
// short, a search of a sorted copy once it is long. Asking for each name
// of one side whether the other side holds it would otherwise cost the
// product of the sides (X1 ... Xn -> Y1 ... Yn: n^2).
class SpanLookup {
 public:
  // Up to this many ids, a scan is cheaper than sorting them.
  static constexpr std::size_t kScanned = 16;

  // The span must outlive the lookup, unchanged; `sorted` is scratch it
  // may fill (kept by the caller, so that many lookups reuse its memory).
  SpanLookup(IdSpan span, std::vector<std::uint32_t>& sorted) : span_(span), sorted_(sorted) {
    long_ = span.size() > kScanned;
    if (long_) {
      sorted_.assign(span.begin(), span.end());
      std::sort(sorted_.begin(), sorted_.end());
    }
  }
  SpanLookup(const SpanLookup&) = delete;
  SpanLookup& operator=(const SpanLookup&) = delete;

  bool has(std::uint32_t id) const {
    if (long_) return std::binary_search(sorted_.begin(), sorted_.end(), id);
    return std::find(span_.begin(), span_.end(), id) != span_.end();
  }

 private:
  IdSpan span_;
  std::vector<std::uint32_t>& sorted_;
  bool long_;
};

}  // namespace depkeep

#endif  // DEPKEEP_BASE_SPAN_LOOKUP_H_
