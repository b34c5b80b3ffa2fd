/*
 * Spells out names, dependencies, schemas and small tables for the explanations. Whatever contains
 * a name goes through list() to name(), so escaping happens in one place. Table cells arrive as
 * finished text and are only measured and padded.
 */
#include "report/ProblemText.h"

#include <algorithm>

#include "report/NameText.h"

namespace depkeep {

namespace {

// Characters, not bytes: the text is UTF-8.
std::size_t display_width(const std::string& text) {
  // Counts the bytes that are not continuation bytes: C5 91 is two bytes but one character.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

// Both members are references, so the problem and its name table must outlive this object.
ProblemText::ProblemText(const Problem& problem)
    : problem_(problem), names_(*problem.dependencies->table()) {}

std::string ProblemText::name(NameId id) const {
  const std::string_view raw = names_.name(id);
  if (shows_as_is(raw)) return std::string(raw);
  // Converted once: a name is shown wherever it occurs.
  auto [shown, added] = shown_.try_emplace(id);
  // try_emplace leaves an empty string for a new id, filled here before it is read. This writes to
  // shown_ in a const method, so threads must not share one object without a lock.
  if (added) shown->second = to_visible(raw);
  return shown->second;
}

std::string ProblemText::dependency(int index) const {
  return list(problem_.dependencies->leftIds(index)) + " -> " +
         list(problem_.dependencies->rightIds(index));
}

std::string ProblemText::dependencyLine(int index) const {
  return std::to_string(problem_.dependencies->lineNumber(index)) + ". sor";
}

std::string ProblemText::schema(int index, std::size_t limit) const {
  return "(" + list(problem_.decomposition->ids(index), limit) + ") sema (" +
         std::to_string(index + 1) + ". sor)";
}

void ProblemText::table(std::ostream& out, const std::vector<std::vector<std::string>>& rows,
                        const std::string& indent) {
  // The first pass finds each column's widest cell, so the subtraction below cannot go under zero.
  // Rows may differ in length: a longer one adds columns.
  std::vector<std::size_t> widths;
  for (const auto& row : rows)
    for (std::size_t k = 0; k < row.size(); ++k) {
      if (k == widths.size()) widths.push_back(0);
      widths[k] = std::max(widths[k], display_width(row[k]));
    }
  for (const auto& row : rows) {
    out << indent;
    for (std::size_t k = 0; k < row.size(); ++k)
      out << ' ' << row[k] << std::string(widths[k] - display_width(row[k]), ' ') << " |";
    out << '\n';
  }
}

}  // namespace depkeep
