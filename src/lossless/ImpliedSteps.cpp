#include "lossless/ImpliedSteps.h"

#include "problem/Decomposition.h"
#include "problem/NameTable.h"

namespace depkeep {

namespace {
constexpr std::uint32_t kNoRow = UINT32_MAX;
}  // namespace

ImpliedSteps::ImpliedSteps(const Decomposition& decomposition, const DependencyIndex& dependencies,
                           const SchemaClosure& closure)
    : decomposition_(decomposition), dependencies_(dependencies), closure_(closure) {}

bool ImpliedSteps::holds(std::uint32_t row, NameId name) {
  if (involved_.insert(row).second)
    for (NameId id : decomposition_.ids(static_cast<int>(row))) given_.insert(cell(row, id));
  return given_.count(cell(row, name)) != 0;
}

bool ImpliedSteps::complete(int row, std::int64_t& budget, std::vector<ChaseStep>& steps) {
  if (holder_.empty()) {
    holder_.assign(closure_.nameCount(), kNoRow);
    for (int j = decomposition_.count(); j-- > 0;)
      for (NameId id : decomposition_.ids(j)) holder_[id] = static_cast<std::uint32_t>(j);
  }
  target_ = static_cast<std::uint32_t>(row);
  given_.clear();
  involved_.clear();
  steps.clear();
  // The canonical row of an implied name, whose symbol every row takes.
  auto canonical = [&](NameId name) { return holder_[name] != kNoRow ? holder_[name] : target_; };
  struct Frame {
    std::uint32_t row;
    NameId name;
    std::uint32_t next;  // of the left side's cells, two a name: this row's, the canonical's
  };
  std::vector<Frame> stack;
  for (NameId name = 0; name < holder_.size(); ++name) {
    if (holder_[name] == kNoRow || !closure_.implied(name) || holds(target_, name)) continue;
    stack.push_back({target_, name, 0});
    // Each frame's left names were implied before its name: no frame
    // waits on itself, and the stack is at most the implied names deep.
    while (!stack.empty()) {
      if (--budget < 0) return false;
      Frame& top = stack.back();
      const std::uint32_t from = canonical(top.name);
      if (top.next == 0 && (top.row == from || holds(top.row, top.name))) {
        stack.pop_back();
        continue;
      }
      const std::uint32_t by = closure_.impliedBy(top.name);
      const IdSpan left = dependencies_.left(by);
      if (top.next < 2 * left.size()) {
        const NameId l = *(left.begin() + top.next / 2);
        const std::uint32_t r = top.next % 2 == 0 ? top.row : from;
        ++top.next;
        if (r != canonical(l) && !holds(r, l)) stack.push_back({r, l, 0});
        continue;
      }
      ChaseStep step;
      step.dependency = static_cast<int>(by);
      step.rows[0] = static_cast<int>(from);
      step.rows[1] = static_cast<int>(top.row);
      step.names.push_back(top.name);
      steps.push_back(std::move(step));
      given_.insert(cell(top.row, top.name));
      stack.pop_back();
    }
  }
  return true;
}

}  // namespace depkeep
