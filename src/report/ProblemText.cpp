/*
 * Turns ids and indexes of a problem into short Hungarian phrases. Dependencies and schemas go
 * through list(), which calls name() for each id, so escaping and the cache of converted names sit
 * in one place. That cache fills as names are shown, even through const calls.
 */
#include "report/ProblemText.h"

#include <algorithm>

#include "report/NameText.h"

namespace depkeep {

namespace {

// Characters, not bytes: the text is UTF-8.
std::size_t display_width(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // Skips UTF-8 continuation bytes (10xxxxxx): the two bytes C5 91 count as one, since 0x91 &
    // 0xC0 is 0x80.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

ProblemText::ProblemText(const Problem& problem)
    : problem_(problem), names_(*problem.dependencies->table()) {}

std::string_view ProblemText::name(NameId id) const {
  const std::string_view raw = names_.name(id);
  if (shows_as_is(raw)) return raw;
  // Converted once: a name is shown wherever it occurs (an empty text is
  // one not made yet, or an empty name, which costs nothing to make).
  if (shown_.empty()) shown_.resize(names_.size());
  // The vector is sized once and not again, so views returned earlier stay valid while other names
  // are converted.
  std::string& shown = shown_[id];
  if (shown.empty()) shown = to_visible(raw);
  return shown;
}

std::string ProblemText::notExplained(std::size_t count, const char* what) {
  return "Tovabbi " + std::to_string(count) + " " + what + " (az elso " +
         std::to_string(kExplained) + " utan) itt nem szerepel: a teljes beszamolo: --json.";
}

std::string ProblemText::moreSteps(std::size_t count) {
  return "... es meg " + std::to_string(count) + " lepes (a teljes levezetes: --json).";
}

std::string ProblemText::dependency(int index, std::size_t limit) const {
  return list(problem_.dependencies->leftIds(index), limit) + " -> " +
         list(problem_.dependencies->rightIds(index), limit);
}

std::string ProblemText::dependencyLine(int index) const {
  return std::to_string(problem_.dependencies->lineNumber(index)) + ". sor";
}

std::string ProblemText::schema(int index, std::size_t limit) const {
  // Indexes start at 0 and lines at 1, so schema 0 is shown as "1. sor".
  return "(" + list(problem_.decomposition->ids(index), limit) + ") sema (" +
         std::to_string(index + 1) + ". sor)";
}

void ProblemText::table(TextStream& out, const std::vector<std::vector<std::string>>& rows,
                        const std::string& indent) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows)
    for (std::size_t k = 0; k < row.size(); ++k) {
      // Rows may differ in length; k rises by one at a time, so a single new column is enough.
      if (k == widths.size()) widths.push_back(0);
      widths[k] = std::max(widths[k], display_width(row[k]));
    }
  // Padding needs the final widths, hence a second pass: in a column 3 wide, "A" gets two spaces.
  for (const auto& row : rows) {
    out << indent;
    for (std::size_t k = 0; k < row.size(); ++k)
      out << ' ' << row[k] << std::string(widths[k] - display_width(row[k]), ' ') << " |";
    out << '\n';
  }
}

}  // namespace depkeep
