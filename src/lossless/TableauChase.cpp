/*
 * Runs the chase as a loop over a queue of cell pairs to unite. Storing a cell may complete a
 * row's left side, which makes a meeting; place() hashes the meeting's symbols and, on finding
 * another row with the same ones, queues the right-side cells. unite() merges two classes and
 * places again the meetings this touches, which may queue more. run() drives this until a row is
 * complete or the queue is spent. stepsTo() then walks the proof forest, which unite() keeps
 * beside the union-find, and tableau() numbers the classes that remain.
 */
#include "lossless/TableauChase.h"

#include <algorithm>
#include <utility>

#include "base/Hash.h"
#include "problem/Decomposition.h"

namespace depkeep {

// The stored cells: open addressing with linear probing, at most half full.
class TableauChase::CellMap {
 public:
  static constexpr std::uint64_t kEmpty = UINT64_MAX;

  static std::uint64_t key(std::uint32_t row, NameId column) {
    return (static_cast<std::uint64_t>(row) << 32) | column;
  }
  // The probe ends at an empty slot when the key is absent; insert() keeps enough of them by
  // growing in time.
  std::uint32_t find(std::uint64_t key) const {
    for (std::size_t i = mix64(key) & mask_;; i = (i + 1) & mask_) {
      if (keys_[i] == key) return values_[i];
      if (keys_[i] == kEmpty) return kNone;
    }
  }
  // Looks for no older entry, so the key must be new, as cellOf() makes sure with find(). From 64
  // slots, the 33rd insert doubles the table.
  void insert(std::uint64_t key, std::uint32_t value) {
    if (2 * (size_ + 1) > keys_.size()) grow();
    place(key, value);
    ++size_;
  }
  std::size_t size() const { return size_; }
  template <typename Visit>
  void forEach(Visit visit) const {
    for (std::size_t i = 0; i < keys_.size(); ++i)
      if (keys_[i] != kEmpty) visit(keys_[i], values_[i]);
  }

 private:
  void place(std::uint64_t key, std::uint32_t value) {
    std::size_t i = mix64(key) & mask_;
    while (keys_[i] != kEmpty) i = (i + 1) & mask_;
    keys_[i] = key;
    values_[i] = value;
  }
  void grow() {
    std::vector<std::uint64_t> keys(keys_.size() * 2, kEmpty);
    std::vector<std::uint32_t> values(keys.size());
    keys.swap(keys_);
    values.swap(values_);
    mask_ = keys_.size() - 1;
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i] != kEmpty) place(keys[i], values[i]);
  }

  std::vector<std::uint64_t> keys_ = std::vector<std::uint64_t>(64, kEmpty);
  std::vector<std::uint32_t> values_ = std::vector<std::uint32_t>(64);
  std::size_t mask_ = 63;
  std::size_t size_ = 0;
};

TableauChase::TableauChase(const Decomposition& decomposition, const DependencyIndex& dependencies,
                           const std::vector<char>& inSchemas, std::size_t schemaNames)
    : decomposition_(decomposition),
      dependencies_(dependencies),
      inSchemas_(inSchemas),
      schemaNames_(schemaNames),
      nameCount_(inSchemas.size()),
      cells_(std::make_unique<CellMap>()) {
  parent_.resize(nameCount_);
  for (std::size_t i = 0; i < nameCount_; ++i) parent_[i] = static_cast<std::uint32_t>(i);
  size_.assign(nameCount_, 1);
  next_ = parent_;
  row_.assign(nameCount_, kNone);
  column_ = parent_;
  distinguished_.assign(nameCount_, 1);
  uses_.resize(nameCount_);
  proofParent_.assign(nameCount_, kNone);
  proofStep_.assign(nameCount_, kNone);
  table_.assign(64, Entry{0, kNone});
}

TableauChase::~TableauChase() = default;

std::uint32_t TableauChase::find(std::uint32_t node) {
  while (parent_[node] != node) {
    // Path halving: each visited node is hung from its grandparent, which shortens later walks. It
    // loses the edges as they were made, so the proof forest has parents of its own.
    parent_[node] = parent_[parent_[node]];
    node = parent_[node];
  }
  return node;
}

int TableauChase::run() {
  const int rows = decomposition_.count();
  rowCount_.assign(static_cast<std::size_t>(rows), 0);
  for (int r = 0; r < rows; ++r) {
    const auto row = static_cast<std::uint32_t>(r);
    const IdSpan schema = decomposition_.ids(r);
    rowCount_[row] = static_cast<std::uint32_t>(schema.size());
    if (schema.size() == schemaNames_) return r;
    // One cell at a time, so that each meeting is made once, with its last cell.
    for (NameId id : schema) {
      cells_->insert(CellMap::key(row, id), id);
      cellStored(row, id);
    }
  }
  // No column watches a dependency with an empty left side, so its meetings are made here. All
  // share one signature, and each row after the first is compared with the first.
  for (std::uint32_t d : dependencies_.emptyLeft())
    for (int r = 0; r < rows; ++r) meet(d, static_cast<std::uint32_t>(r), {});
  for (std::size_t next = 0; next < pending_.size() && complete_ < 0; ++next) {
    // A copy, since cellOf() and unite() can append to pending_ and move its storage.
    const Merge merge = pending_[next];
    const std::uint32_t a = cellOf(merge.rows[0], merge.column);
    const std::uint32_t b = cellOf(merge.rows[1], merge.column);
    unite(a, b, merge.step);
  }
  return complete_;
}

std::uint32_t TableauChase::cellOf(std::uint32_t row, NameId column) {
  const std::uint64_t key = CellMap::key(row, column);
  std::uint32_t node = cells_->find(key);
  if (node != kNone) return node;
  // An unstored cell held a symbol of its own row, so it starts as a class of one. All node arrays
  // grow before cellStored(), which may file a meeting that reads them.
  node = static_cast<std::uint32_t>(parent_.size());
  parent_.push_back(node);
  size_.push_back(1);
  next_.push_back(node);
  row_.push_back(row);
  column_.push_back(column);
  distinguished_.push_back(0);
  uses_.emplace_back();
  proofParent_.push_back(kNone);
  proofStep_.push_back(kNone);
  cells_->insert(key, node);
  cellStored(row, column);
  return node;
}

void TableauChase::cellStored(std::uint32_t row, NameId column) {
  for (std::uint32_t d : dependencies_.watchers(column)) {
    const IdSpan left = dependencies_.left(d);
    leftCells_.clear();
    for (NameId id : left) {
      const std::uint32_t cell = cells_->find(CellMap::key(row, id));
      // A missing cell holds a symbol no other row has, so the row can match none on this left
      // side yet. Storing that cell later tries again.
      if (cell == kNone) break;
      leftCells_.push_back(cell);
    }
    if (leftCells_.size() == left.size()) meet(d, row, leftCells_);
  }
}

void TableauChase::meet(std::uint32_t dependency, std::uint32_t row,
                        const std::vector<std::uint32_t>& cells) {
  const auto meeting = static_cast<std::uint32_t>(meetingDependency_.size());
  meetingDependency_.push_back(dependency);
  meetingRow_.push_back(row);
  meetingCells_.insert(meetingCells_.end(), cells.begin(), cells.end());
  // meetingBegin_ starts with 0, so a meeting of two cells and then one of three make it 0, 2, 5.
  meetingBegin_.push_back(static_cast<std::uint32_t>(meetingCells_.size()));
  for (std::uint32_t cell : cells) uses_[find(cell)].push_back(meeting);
  place(meeting);
}

void TableauChase::place(std::uint32_t meeting) {
  const std::uint32_t dependency = meetingDependency_[meeting];
  roots_.clear();
  std::uint64_t hash = mix64(dependency + 1);
  for (std::uint32_t k = meetingBegin_[meeting]; k < meetingBegin_[meeting + 1]; ++k) {
    roots_.push_back(find(meetingCells_[k]));
    hash = mix64(hash ^ roots_.back());
  }
  const std::size_t mask = table_.size() - 1;
  std::size_t i = hash & mask;
  for (; table_[i].meeting != kNone; i = (i + 1) & mask) {
    const std::uint32_t other = table_[i].meeting;
    // The meeting's own older entry is passed over, not taken as an answer, since another meeting
    // with the same roots may lie further on.
    if (table_[i].hash != hash || other == meeting || meetingDependency_[other] != dependency)
      continue;
    // The entry may be stale (filed under roots since merged): compare now.
    bool same = true;
    for (std::size_t k = 0; k < roots_.size() && same; ++k)
      same = find(meetingCells_[meetingBegin_[other] + k]) == roots_[k];
    if (!same) continue;
    // Rows that already agree on the right side learn nothing from it.
    const std::uint32_t rows[2] = {meetingRow_[other], meetingRow_[meeting]};
    const IdSpan right = dependencies_.right(dependency);
    if (std::all_of(right.begin(), right.end(), [&](NameId id) {
          const std::uint32_t a = cells_->find(CellMap::key(rows[0], id));
          const std::uint32_t b = cells_->find(CellMap::key(rows[1], id));
          return a != kNone && b != kNone && find(a) == find(b);
        }))
      return;
    // One step serves all the right-side names; unite() later adds to it those whose cells it
    // really merged.
    const auto step = static_cast<std::uint32_t>(steps_.size());
    steps_.push_back({dependency, {meetingRow_[other], meetingRow_[meeting]}, {}});
    for (NameId id : dependencies_.right(dependency))
      pending_.push_back({{meetingRow_[other], meetingRow_[meeting]}, id, step});
    // Not filed: the entry found stands for both. uses_ still lists this meeting, so a merge of
    // its symbols places it again.
    return;
  }
  table_[i] = {hash, meeting};
  if (2 * ++tableFill_ > table_.size()) growTable();
}

// Doubles the table and drops the stale entries: each meeting is filed
// again under its current roots, once.
void TableauChase::growTable() {
  std::vector<Entry> old(table_.size() * 2, Entry{0, kNone});
  old.swap(table_);
  tableFill_ = 0;
  std::vector<char> filed(meetingDependency_.size(), 0);
  const std::size_t mask = table_.size() - 1;
  for (const Entry& entry : old) {
    // A meeting placed again after a merge can have more than one entry.
    if (entry.meeting == kNone || filed[entry.meeting]) continue;
    filed[entry.meeting] = 1;
    std::uint64_t hash = mix64(meetingDependency_[entry.meeting] + 1);
    for (std::uint32_t k = meetingBegin_[entry.meeting]; k < meetingBegin_[entry.meeting + 1]; ++k)
      hash = mix64(hash ^ find(meetingCells_[k]));
    std::size_t i = hash & mask;
    while (table_[i].meeting != kNone) i = (i + 1) & mask;
    table_[i] = {hash, entry.meeting};
    ++tableFill_;
  }
}

void TableauChase::unite(std::uint32_t a, std::uint32_t b, std::uint32_t step) {
  const std::uint32_t rootA = find(a), rootB = find(b);
  if (rootA == rootB) return;
  // Only a real merge gets here, so the step's names leave out columns where the rows agreed
  // already.
  steps_[step].names.push_back(column_[a]);
  // The proof forest gains the edge a - b: the smaller tree is hung from it.
  if (size_[rootA] < size_[rootB]) {
    reroot(a);
    proofParent_[a] = b;
    proofStep_[a] = step;
  } else {
    reroot(b);
    proofParent_[b] = a;
    proofStep_[b] = step;
  }
  // Done before the rings are joined: distinguish() would otherwise count again the cells that
  // were distinguished already.
  if (distinguished_[rootA] != distinguished_[rootB])
    distinguish(distinguished_[rootA] ? rootB : rootA);
  const bool keepA = uses_[rootA].size() >= uses_[rootB].size();
  const std::uint32_t keep = keepA ? rootA : rootB, gone = keepA ? rootB : rootA;
  parent_[gone] = keep;
  size_[keep] += size_[gone];
  distinguished_[keep] = distinguished_[keep] || distinguished_[gone];
  std::swap(next_[rootA], next_[rootB]);  // joins the two rings
  // Only the meetings that used `gone` have new signatures.
  std::vector<std::uint32_t> moved = std::move(uses_[gone]);
  uses_[gone] = {};
  for (std::uint32_t meeting : moved) place(meeting);
  uses_[keep].insert(uses_[keep].end(), moved.begin(), moved.end());
}

// Counts the cells of a class as newly distinguished in their rows. With 3 names in the schemas, a
// row of schema {A, B} starts at 2 and is complete when its C cell joins. The first row to get
// there is kept.
void TableauChase::distinguish(std::uint32_t root) {
  std::uint32_t node = root;
  do {
    const std::uint32_t row = row_[node];
    if (row != kNone && inSchemas_[column_[node]] && ++rowCount_[row] == schemaNames_ &&
        complete_ < 0)
      complete_ = static_cast<int>(row);
    node = next_[node];
  } while (node != root);
}

void TableauChase::reroot(std::uint32_t node) {
  std::uint32_t previous = kNone, previousStep = kNone;
  while (node != kNone) {
    // A step labels the edge from a node to its parent, so it moves when the edge turns: in a -s1-
    // b -s2- c, hung from a instead of c, s1 passes from a to b and s2 from b to c.
    const std::uint32_t parent = proofParent_[node], step = proofStep_[node];
    proofParent_[node] = previous;
    proofStep_[node] = previousStep;
    previous = node;
    previousStep = step;
    node = parent;
  }
}

// Both nodes must be in one tree, or the climb from b meets no mark. A step enters `work` once,
// when `needed` is first set for it.
void TableauChase::explain(std::uint32_t a, std::uint32_t b, std::vector<char>& needed,
                           std::vector<std::uint32_t>& work) {
  if (a == b) return;
  ++markEpoch_;
  for (std::uint32_t node = a; node != kNone; node = proofParent_[node]) markAt_[node] = markEpoch_;
  // The first ancestor of b that is also one of a's.
  std::uint32_t common = b;
  std::vector<std::uint32_t> path;
  while (markAt_[common] != markEpoch_) {
    path.push_back(proofStep_[common]);
    common = proofParent_[common];
  }
  for (std::uint32_t node = a; node != common; node = proofParent_[node])
    path.push_back(proofStep_[node]);
  for (std::uint32_t step : path) {
    if (!needed[step]) {
      needed[step] = 1;
      work.push_back(step);
    }
  }
}

std::vector<ChaseStep> TableauChase::stepsTo(int row) {
  std::vector<char> needed(steps_.size(), 0);
  std::vector<std::uint32_t> work;
  markAt_.assign(parent_.size(), 0);
  const auto r = static_cast<std::uint32_t>(row);
  for (NameId id = 0; id < nameCount_; ++id)
    if (inSchemas_[id]) explain(cells_->find(CellMap::key(r, id)), id, needed, work);
  // A step rests on its two rows agreeing on the left side, so the steps behind that agreement are
  // needed too. Later unions do not change the path between two nodes already joined, so this
  // leads only to earlier steps.
  while (!work.empty()) {
    const Step& step = steps_[work.back()];
    work.pop_back();
    for (NameId id : dependencies_.left(step.dependency))
      explain(cells_->find(CellMap::key(step.rows[0], id)),
              cells_->find(CellMap::key(step.rows[1], id)), needed, work);
  }
  std::vector<ChaseStep> steps;
  // Steps are numbered as they are found and carried out in that order, so ascending numbers put
  // each step after those it rests on.
  for (std::size_t s = 0; s < steps_.size(); ++s) {
    if (!needed[s]) continue;
    ChaseStep step;
    step.dependency = static_cast<int>(steps_[s].dependency);
    step.rows[0] = static_cast<int>(steps_[s].rows[0]);
    step.rows[1] = static_cast<int>(steps_[s].rows[1]);
    step.names = steps_[s].names;
    steps.push_back(std::move(step));
  }
  return steps;
}

std::size_t TableauChase::listedNames() const { return cells_->size(); }

std::vector<TableauRow> TableauChase::tableau() {
  std::vector<TableauRow> rows(static_cast<std::size_t>(decomposition_.count()));
  std::vector<std::vector<NameId>> stored(rows.size());
  cells_->forEach([&](std::uint64_t key, std::uint32_t) {
    stored[key >> 32].push_back(static_cast<NameId>(key & 0xFFFFFFFFu));
  });
  std::vector<std::uint32_t> number(parent_.size(), 0), lastNumber(nameCount_, 0);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // forEach() follows the hash order; sorting gives each row's names by id instead.
    std::sort(stored[r].begin(), stored[r].end());
    for (NameId id : stored[r]) {
      const std::uint32_t root =
          find(cells_->find(CellMap::key(static_cast<std::uint32_t>(r), id)));
      if (distinguished_[root]) {
        rows[r].distinguished.push_back(id);
        continue;
      }
      // A class lies in one column, so its root is enough to find its number. Numbers start at 1
      // in each column, in the order of the rows that first show them; 0 marks a class not
      // numbered yet.
      if (number[root] == 0) number[root] = ++lastNumber[id];
      rows[r].shared.emplace_back(id, number[root]);
    }
  }
  return rows;
}

}  // namespace depkeep
