#ifndef DEPKEEP_LOSSLESS_TABLEAU_CHASE_H_
#define DEPKEEP_LOSSLESS_TABLEAU_CHASE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "lossless/DependencyIndex.h"
#include "lossless/LosslessJoin.h"

namespace depkeep {

class Decomposition;

// The chase on the whole tableau, kept sparse. A cell holding a symbol of
// its own row is not stored; the others are nodes of a union-find a column,
// with one node a column for the distinguished symbol. A dependency X -> Y
// meets a row once all of the row's X cells are stored; rows that meet it
// with equal X symbols are found by hashing those symbols, and have their Y
// cells united. When two symbols merge, only the meetings that used the
// class with fewer of them are hashed again (congruence closure), so the
// work follows the cells the chase fills, not the size of the tableau.
//
// Each union is an edge of a proof forest, labelled with its step, so the
// steps behind one row's distinguished cells can be traced back.
class TableauChase {
 public:
  // `inSchemas` marks the names of the schemas, `schemaNames` counts them.
  // Every argument must outlive this object.
  TableauChase(const Decomposition& decomposition, const DependencyIndex& dependencies,
               const std::vector<char>& inSchemas, std::size_t schemaNames);
  ~TableauChase();
  TableauChase(const TableauChase&) = delete;
  TableauChase& operator=(const TableauChase&) = delete;

  // Chases until some row is distinguished on every name of the schemas,
  // and returns it, or until nothing changes, and returns -1. Call once.
  int run();
  // After run() returned `row`: the steps that make it complete, in chase
  // order, each with the names it made equal.
  std::vector<ChaseStep> stepsTo(int row);
  // After run() returned -1: the names the final tableau lists, and the
  // tableau itself.
  std::size_t listedNames() const;
  std::vector<TableauRow> tableau();

 private:
  class CellMap;
  struct Merge {
    std::uint32_t rows[2];
    NameId column;
    std::uint32_t step;
  };
  struct Step {
    std::uint32_t dependency;
    std::uint32_t rows[2];
    std::vector<NameId> names;
  };
  struct Entry {
    std::uint64_t hash;
    std::uint32_t meeting;
  };
  static constexpr std::uint32_t kNone = UINT32_MAX;

  std::uint32_t find(std::uint32_t node);
  std::uint32_t cellOf(std::uint32_t row, NameId column);
  void cellStored(std::uint32_t row, NameId column);
  // Files the meeting of `dependency` and `row`, whose X cells are `cells`.
  void meet(std::uint32_t dependency, std::uint32_t row, const std::vector<std::uint32_t>& cells);
  // Finds a meeting with the same signature and unites their Y cells, or
  // files this one.
  void place(std::uint32_t meeting);
  void growTable();
  void unite(std::uint32_t a, std::uint32_t b, std::uint32_t step);
  void distinguish(std::uint32_t root);
  void reroot(std::uint32_t node);
  // Adds the steps on the proof path between `a` and `b` to `needed`.
  void explain(std::uint32_t a, std::uint32_t b, std::vector<char>& needed,
               std::vector<std::uint32_t>& work);

  const Decomposition& decomposition_;
  const DependencyIndex& dependencies_;
  const std::vector<char>& inSchemas_;
  const std::size_t schemaNames_;
  const std::size_t nameCount_;
  std::unique_ptr<CellMap> cells_;  // (row, column) -> node
  int complete_ = -1;

  // Nodes: 0 .. nameCount_ - 1 are the distinguished symbols.
  std::vector<std::uint32_t> parent_, size_, next_;  // next_: the class as a ring
  std::vector<std::uint32_t> row_;                   // kNone for a distinguished symbol
  std::vector<NameId> column_;
  std::vector<char> distinguished_;               // by root
  std::vector<std::vector<std::uint32_t>> uses_;  // meetings by root
  std::vector<std::uint32_t> proofParent_, proofStep_;

  // Meetings of a dependency and a row, with the row's X cells.
  std::vector<std::uint32_t> meetingDependency_, meetingRow_, meetingBegin_{0}, meetingCells_;
  std::vector<Entry> table_;
  std::size_t tableFill_ = 0;
  std::vector<std::uint32_t> roots_;      // scratch: a signature's roots
  std::vector<std::uint32_t> leftCells_;  // scratch: a row's cells on a left side

  std::vector<Merge> pending_;
  std::vector<Step> steps_;
  std::vector<std::uint32_t> rowCount_;  // distinguished names of the schemas, by row
  std::vector<std::uint32_t> markAt_;    // by node, for explain()
  std::uint32_t markEpoch_ = 0;
};

}  // namespace depkeep

#endif  // DEPKEEP_LOSSLESS_TABLEAU_CHASE_H_
