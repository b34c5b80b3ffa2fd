/*
 * Decides by a chase whether the schemas join losslessly, and checks certificates given for either
 * answer. Both jobs share a tableau with one row a schema, in schema order, and a numeric symbol
 * in each column: start() builds it, agree() compares two rows and equate() merges two symbols.
 * lossless_by_chase() merges until nothing changes and then looks for a complete row.
 * certificate_fault() instead replays the given steps or tests the given counterexample, and
 * returns at the first fault.
 */
#include "reference/lossless_reference.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "problem/NameTable.h"

namespace depkeep::reference {

namespace {

using Row = std::map<std::string, long>;  // column -> symbol; 0 is distinguished

// Each row has an entry for every column; agree() and complete() use at(), which would throw on a
// gap.
struct Dense {
  std::vector<std::string> columns;
  std::vector<Row> rows;
};

// Row i: 0 on its schema's names, a symbol of its own elsewhere.
Dense start(const Problem& problem) {
  std::set<std::string> names;
  for (const Names& schema : problem.schemas) names.insert(schema.begin(), schema.end());
  // Names found only in dependencies get columns too, since one dependency may lead to another
  // through them.
  for (const Fd& fd : problem.fds) {
    names.insert(fd.left.begin(), fd.left.end());
    names.insert(fd.right.begin(), fd.right.end());
  }
  Dense tableau{{names.begin(), names.end()}, {}};
  // Starts at 1 because 0 is taken. Schemas AB and BC give the rows (0, 0, 1) and (2, 0, 0) over
  // A, B, C; under B -> C the chase turns the 1 into 0, and the first row is complete.
  long fresh = 1;
  for (const Names& schema : problem.schemas) {
    Row row;
    for (const std::string& column : tableau.columns)
      row[column] = std::find(schema.begin(), schema.end(), column) != schema.end() ? 0 : fresh++;
    tableau.rows.push_back(row);
  }
  return tableau;
}

// True for an empty list, so a dependency with an empty left side applies to every pair of rows.
bool agree(const Row& a, const Row& b, const Names& names) {
  return std::all_of(names.begin(), names.end(),
                     [&](const std::string& n) { return a.at(n) == b.at(n); });
}

// Makes rows a and b equal in `column`: the smaller symbol (0 if either)
// replaces the other in the whole column.
void equate(Dense& tableau, std::size_t a, std::size_t b, const std::string& column) {
  const long x = tableau.rows[a][column], y = tableau.rows[b][column];
  if (x == y) return;
  // The smaller symbol wins so that 0 survives; this needs symbols that are never negative, as
  // start() makes them. Replacing through the whole column keeps rows equal that were equal
  // before.
  const long kept = std::min(x, y), dropped = std::max(x, y);
  for (Row& row : tableau.rows)
    if (row[column] == dropped) row[column] = kept;
}

// Leaves out names that only dependencies mention, so complete() does not ask for 0 in those
// columns.
Names schema_names(const Problem& problem) {
  std::set<std::string> names;
  for (const Names& schema : problem.schemas) names.insert(schema.begin(), schema.end());
  return {names.begin(), names.end()};
}

bool complete(const Row& row, const Names& schemaNames) {
  return std::all_of(schemaNames.begin(), schemaNames.end(),
                     [&](const std::string& n) { return row.at(n) == 0; });
}

}  // namespace

bool lossless_by_chase(const Problem& problem) {
  Dense tableau = start(problem);
  // Ends because each change removes at least one symbol from a column and none is ever added.
  for (bool changed = true; changed;) {
    changed = false;
    for (const Fd& fd : problem.fds)
      for (std::size_t a = 0; a < tableau.rows.size(); ++a)
        for (std::size_t b = a + 1; b < tableau.rows.size(); ++b)
          if (agree(tableau.rows[a], tableau.rows[b], fd.left) &&
              !agree(tableau.rows[a], tableau.rows[b], fd.right)) {
            for (const std::string& n : fd.right) equate(tableau, a, b, n);
            changed = true;
          }
  }
  const Names schemaNames = schema_names(problem);
  return std::any_of(tableau.rows.begin(), tableau.rows.end(),
                     [&](const Row& row) { return complete(row, schemaNames); });
}

std::string certificate_fault(const Problem& problem, const LosslessAccount& account,
                              const NameTable& names) {
  using Certificate = LosslessAccount::Certificate;
  const std::size_t rows = problem.schemas.size();
  const Names schemaNames = schema_names(problem);
  auto text = [&](NameId id) { return std::string(names.name(id)); };
  auto isSchemaName = [&](const std::string& n) {
    return std::find(schemaNames.begin(), schemaNames.end(), n) != schemaNames.end();
  };
  // Steps are the one kind that proves a lossless join; the other kinds can only support a lossy
  // verdict.
  if (account.lossless != (account.certificate == Certificate::kSteps))
    return "the verdict does not match the kind of certificate";
  switch (account.certificate) {
    case Certificate::kSteps: {
      if (account.row < 0 || static_cast<std::size_t>(account.row) >= rows) return "no such row";
      Dense tableau = start(problem);
      for (std::size_t s = 0; s < account.steps.size(); ++s) {
        const ChaseStep& step = account.steps[s];
        const std::string where = "step " + std::to_string(s) + ": ";
        if (step.dependency < 0 || static_cast<std::size_t>(step.dependency) >= problem.fds.size())
          return where + "no such dependency";
        const Fd& fd = problem.fds[static_cast<std::size_t>(step.dependency)];
        for (int r : step.rows)
          if (r < 0 || static_cast<std::size_t>(r) >= rows) return where + "no such row";
        const auto a = static_cast<std::size_t>(step.rows[0]);
        const auto b = static_cast<std::size_t>(step.rows[1]);
        // A row agrees with itself on any left side, so such a step would prove nothing.
        if (a == b) return where + "one row twice";
        // Tested on the tableau as the earlier steps left it, so the order of the steps matters.
        if (!agree(tableau.rows[a], tableau.rows[b], fd.left))
          return where + "the rows differ on the left side";
        if (step.names.empty()) return where + "no names";
        for (NameId id : step.names) {
          if (std::find(fd.right.begin(), fd.right.end(), text(id)) == fd.right.end())
            return where + text(id) + " is not on the right side";
          // A step may name just part of the right side; only the names it lists are made equal.
          equate(tableau, a, b, text(id));
        }
      }
      if (!complete(tableau.rows[static_cast<std::size_t>(account.row)], schemaNames))
        return "the row is not complete after the steps";
      return "";
    }
    // The chase can bring row j to 0 only in columns within the closure of schema j. One schema
    // name outside that closure for every row therefore means no row can become complete. Schemas
    // AB and BC without dependencies have C for the first and A for the second.
    case Certificate::kOutside: {
      if (account.outside.size() != rows) return "not one name a schema";
      for (std::size_t j = 0; j < rows; ++j) {
        const std::string name = text(account.outside[j]);
        if (!isSchemaName(name)) return name + " is in no schema";
        const Names closure = close(problem.fds, problem.schemas[j]);
        if (std::find(closure.begin(), closure.end(), name) != closure.end())
          return name + " is in the closure of schema " + std::to_string(j);
      }
      return "";
    }
    case Certificate::kTableau: {
      if (account.tableau.size() != rows) return "not one row a schema";
      // Symbols: 0 distinguished, shared ones by (column, number), else fresh.
      Dense tableau = start(problem);
      // Keyed by column and number together, so the same number in two columns stands for two
      // symbols.
      std::map<std::pair<std::string, std::uint32_t>, long> sharedSymbol;
      long fresh = -1;
      for (std::size_t r = 0; r < rows; ++r) {
        Row& row = tableau.rows[r];
        std::set<std::string> listed;
        // Every cell first gets a symbol of its own, negative and so never 0; the lists below then
        // overwrite the cells they name, and the rest stay unique.
        for (auto& [column, symbol] : row) symbol = fresh--;
        for (NameId id : account.tableau[r].distinguished) {
          if (!row.count(text(id)) || !listed.insert(text(id)).second) return "a bad column";
          row[text(id)] = 0;
        }
        for (const auto& [id, number] : account.tableau[r].shared) {
          if (!row.count(text(id)) || !listed.insert(text(id)).second) return "a bad column";
          // The next free symbol is used up only when the pair is new. With three columns, row 0
          // takes -1 to -3 and its first shared pair gets -4; a later row with that pair finds -4
          // again.
          auto found = sharedSymbol.emplace(std::make_pair(text(id), number), fresh);
          if (found.second) --fresh;
          row[text(id)] = found.first->second;
        }
        for (const std::string& n : problem.schemas[r])
          if (row[n] != 0) return "row " + std::to_string(r) + " lost a name of its schema";
      }
      // No pair may break a dependency, so the tableau is itself a relation that satisfies them
      // all. Each row is 0 on its schema, so the join of the projections holds the all-0 tuple,
      // which must not be a row.
      for (const Fd& fd : problem.fds)
        for (std::size_t a = 0; a < rows; ++a)
          for (std::size_t b = a + 1; b < rows; ++b)
            if (agree(tableau.rows[a], tableau.rows[b], fd.left) &&
                !agree(tableau.rows[a], tableau.rows[b], fd.right))
              return "rows " + std::to_string(a) + " and " + std::to_string(b) +
                     " break a dependency";
      for (const Row& row : tableau.rows)
        if (complete(row, schemaNames)) return "a row is complete";
      return "";
    }
    case Certificate::kTableauOmitted:
      return "the tableau is missing";
    case Certificate::kTwoTuples: {
      // The instance by definition: two tuples over every name, 0 where a
      // tuple is distinguished, a value of its own elsewhere.
      const Dense columns = start(problem);
      Row t1, t2;
      for (const std::string& column : columns.columns) {
        // 1 and 2 differ from each other and from 0, so the tuples disagree in every column that
        // no list names.
        t1[column] = 1;
        t2[column] = 2;
      }
      std::set<std::string> listed;
      // `listed` is shared by the three calls, so a name may stand in only one of the lists.
      auto mark = [&](const std::vector<NameId>& ids, bool inFirst, bool inSecond) {
        for (NameId id : ids) {
          if (!t1.count(text(id)) || !listed.insert(text(id)).second) return false;
          if (inFirst) t1[text(id)] = 0;
          if (inSecond) t2[text(id)] = 0;
        }
        return true;
      };
      if (!mark(account.agree, true, true) || !mark(account.first, true, false) ||
          !mark(account.second, false, true))
        return "a name listed twice, or in no column";
      for (const Fd& fd : problem.fds)
        if (agree(t1, t2, fd.left) && !agree(t1, t2, fd.right))
          return "the two tuples break a dependency";
      // An all-0 row, so that agree() with it asks whether a tuple is distinguished on a given
      // schema.
      const Row complete0 = [&] {
        Row row;
        for (const std::string& column : columns.columns) row[column] = 0;
        return row;
      }();
      for (std::size_t j = 0; j < rows; ++j)
        if (!agree(t1, complete0, problem.schemas[j]) && !agree(t2, complete0, problem.schemas[j]))
          return "schema " + std::to_string(j) + " is distinguished in neither tuple";
      if (complete(t1, schemaNames) || complete(t2, schemaNames)) return "a tuple is complete";
      return "";
    }
  }
  return "unknown certificate";
}

}  // namespace depkeep::reference
