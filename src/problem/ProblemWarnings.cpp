#include "problem/ProblemWarnings.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/Hash.h"
#include "base/LineReader.h"
#include "base/Repeats.h"
#include "problem/ProblemFormat.h"

namespace depkeep {

namespace {

// Names longer than this are not split into glued schema names: the split
// costs the square of the length.
constexpr std::size_t kLongestGluedName = 32;
// Of each kind of warning, this many are named; one more says that others
// were left out. A million alike help no one.
constexpr int kWarningsOfAKind = 100;

enum Kind { kSchemaName, kLists, kBrackets, kDuplicate, kGlued, kKinds };

constexpr std::string_view kBracketChars = "{}[]";

bool is_bracket(char c) { return kBracketChars.find(c) != kBracketChars.npos; }

std::string line_text(long long line) { return "A(z) " + std::to_string(line) + ". sor"; }

// The text with blanks, commas and the given characters cut from both ends.
std::string_view trimmed(std::string_view text, std::string_view also = "") {
  auto strip = [also](char c) { return c == ' ' || c == ',' || also.find(c) != also.npos; };
  while (!text.empty() && strip(text.front())) text.remove_prefix(1);
  while (!text.empty() && strip(text.back())) text.remove_suffix(1);
  return text;
}

// Finds the bracket characters of a text in order, with one memchr pass
// over the text for each kind.
class BracketFinder {
 public:
  explicit BracketFinder(std::string_view text) : text_(text) {}

  // The position of the first bracket at or after `from`, or the text's size.
  std::size_t next(std::size_t from) {
    std::size_t first = text_.size();
    for (std::size_t k = 0; k < kBracketChars.size(); ++k) {
      if (next_[k] == kNotSought || next_[k] < from) next_[k] = find(kBracketChars[k], from);
      first = std::min(first, next_[k]);
    }
    return first;
  }

 private:
  std::size_t find(char c, std::size_t from) const {
    if (from >= text_.size()) return text_.size();
    const void* at = std::memchr(text_.data() + from, c, text_.size() - from);
    return at == nullptr ? text_.size()
                         : static_cast<std::size_t>(static_cast<const char*>(at) - text_.data());
  }

  static constexpr std::size_t kNotSought = ~std::size_t{0};
  std::string_view text_;
  // Each kind's first position at or after the last `from` it was sought from.
  std::size_t next_[kBracketChars.size()] = {kNotSought, kNotSought, kNotSought, kNotSought};
};

class WarningFinder {
 public:
  WarningFinder(const std::string& text, const Problem& problem)
      : text_(text),
        problem_(problem),
        names_(*problem.decomposition->table()),
        rules_(kNameSeparators, kNameQuote) {}

  std::vector<ProblemWarning> find() {
    const long long schemaLines = problem_.decomposition->linesRead();
    std::size_t position = 0;
    std::string_view line;
    for (long long number = 1; number <= schemaLines && next_line(text_, position, line); ++number)
      schemaLine(number, line);
    bracketedLines();
    duplicateSchemas();
    gluedNames();
    for (const long long line : omittedFrom_) {
      if (line > 0)
        add(line, line_text(line) + "tol tobb hasonlo figyelmeztetes elmarad: fajtankent az elso " +
                      std::to_string(kWarningsOfAKind) + " all itt.");
    }
    std::stable_sort(
        warnings_.begin(), warnings_.end(),
        [](const ProblemWarning& a, const ProblemWarning& b) { return a.line < b.line; });
    return std::move(warnings_);
  }

 private:
  void add(long long line, std::string text) { warnings_.push_back({line, std::move(text)}); }

  // True while warnings of `kind` are still named; notes the line of the
  // first one left out.
  bool room(Kind kind, long long line) {
    if (count_[kind] < kWarningsOfAKind) {
      ++count_[kind];
      return true;
    }
    if (omittedFrom_[kind] == 0) omittedFrom_[kind] = line;
    return false;
  }

  // The positions of `c` in `line` outside quotes.
  std::vector<std::size_t> unquoted(std::string_view line, char c) const {
    std::vector<std::size_t> at;
    if (line.find(kNameQuote) == line.npos) {  // the common case, at memchr's speed
      for (std::size_t i = line.find(c); i != line.npos; i = line.find(c, i + 1)) at.push_back(i);
      return at;
    }
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == kNameQuote) quoted = !quoted;
      if (!quoted && line[i] == c) at.push_back(i);
    }
    return at;
  }

  void schemaLine(long long number, std::string_view line) {
    if (!arrowSeen_ && line.find("->") != line.npos) {
      arrowSeen_ = true;
      add(number, line_text(number) +
                      " \"->\"-t tartalmaz, megis semakent olvasva: a semak utan hianyzik az ures "
                      "sor. Tegyen egy ures sort a fuggosegek ele.");
    }
    const std::vector<std::size_t> opening = unquoted(line, '(');
    if (opening.empty()) return;
    const std::string_view before = line.substr(0, opening.front());
    if (rules_.skipSeparators(before, 0) < before.size() && room(kSchemaName, number)) {
      add(number, line_text(number) + " elejen \"" + std::string(trimmed(before)) +
                      "\" a sema egyik neve lesz, nem a sema neve. Ha a sema neve, hagyja el: \"" +
                      std::string(trimmed(line.substr(opening.front()))) + "\"");
    }
    // A "(" after a ")" starts a second list, whose names join the first's.
    const std::vector<std::size_t> closing = unquoted(line, ')');
    std::vector<std::string_view> lists;
    std::size_t start = opening.front();
    for (const std::size_t open : opening) {
      if (open == start) continue;
      if (std::any_of(closing.begin(), closing.end(),
                      [&](std::size_t close) { return close > start && close < open; })) {
        lists.push_back(trimmed(line.substr(start, open - start)));
        start = open;
      }
    }
    if (lists.empty() || !room(kLists, number)) return;
    lists.push_back(trimmed(line.substr(start)));
    std::string shown;
    for (const std::string_view list : lists)
      shown += (shown.empty() ? "\"" : ", \"") + std::string(list) + "\"";
    add(number, line_text(number) + " " + std::to_string(lists.size()) +
                    " zarojeles listat tartalmaz, es ezek nevei egy semaba kerulnek. Ha kulon "
                    "semak, irja oket kulon sorba: " +
                    shown);
  }

  // brackets() on each line that holds a bracket: most texts hold none,
  // and each line of a million need not be cut.
  void bracketedLines() {
    std::size_t position = 0;
    long long number = 1;
    BracketFinder finder(text_);
    for (std::size_t at = finder.next(position); at < text_.size(); at = finder.next(position)) {
      std::size_t start = text_.rfind('\n', at);
      start = start == text_.npos || start < position ? position : start + 1;
      number += std::count(text_.begin() + static_cast<std::ptrdiff_t>(position),
                           text_.begin() + static_cast<std::ptrdiff_t>(start), '\n');
      position = start;
      std::string_view line;
      next_line(text_, position, line);
      brackets(number, line);
      ++number;
    }
  }

  void brackets(long long number, std::string_view line) {
    std::string shown;
    for (std::size_t start = rules_.skipSeparators(line, 0); start < line.size();) {
      const std::size_t end = rules_.tokenEnd(line, start);
      const std::string_view name = line.substr(start, end - start);
      if (name.find(kNameQuote) == name.npos && std::any_of(name.begin(), name.end(), is_bracket))
        shown += (shown.empty() ? "\"" : ", \"") + std::string(name) + "\"";
      start = rules_.skipSeparators(line, end);
    }
    if (shown.empty() || !room(kBrackets, number)) return;
    std::string mended;
    bool quoted = false;
    for (const char c : line) {
      if (c == kNameQuote) quoted = !quoted;
      if (quoted || !is_bracket(c)) mended += c;
    }
    add(number, line_text(number) + " neveiben a zarojel a nev resze: " + shown +
                    ". A nevek zarojel nelkul allnak: \"" + std::string(trimmed(mended)) + "\"");
  }

  void duplicateSchemas() {
    const Decomposition& schemas = *problem_.decomposition;
    // Dependencies read as schemas (the empty line missing) are warned of once.
    const NameId arrow = names_.find("->");
    std::vector<std::uint32_t> lines;
    for (int j = 0; j < schemas.count(); ++j) {
      const IdSpan ids = schemas.ids(j);
      if (ids.size() > 0 && std::find(ids.begin(), ids.end(), arrow) == ids.end())
        lines.push_back(static_cast<std::uint32_t>(j));
    }
    for (const Repeat& repeat : repeated_schemas(schemas, lines)) {
      const long long line = repeat.item + 1LL;
      if (room(kDuplicate, line)) {
        add(line, line_text(line) + " semaja ugyanaz, mint a(z) " +
                      std::to_string(repeat.first + 1LL) + ". sore: az ismetles elhagyhato.");
      }
    }
  }

  // A name of no schema that splits into two or more schema names is
  // likely those names with the comma left out. Each name is split once, by
  // a bounded search over its prefixes.
  void gluedNames() {
    const Decomposition& schemas = *problem_.decomposition;
    inSchema_.assign(names_.size(), false);
    for (int j = 0; j < schemas.count(); ++j) {
      for (const NameId id : schemas.ids(j)) {
        inSchema_[id] = true;
        longestSchemaName_ = std::max(longestSchemaName_, names_.name(id).size());
      }
    }
    if (longestSchemaName_ == 0) return;
    std::vector<bool> tried(names_.size(), false);
    const Dependencies& dependencies = *problem_.dependencies;
    for (int i = 0; i < dependencies.count(); ++i) {
      for (const IdSpan side : {dependencies.leftIds(i), dependencies.rightIds(i)}) {
        for (const NameId id : side) {
          if (inSchema_[id] || tried[id]) continue;
          tried[id] = true;
          const std::vector<std::string_view> parts = split(names_.name(id));
          if (parts.empty()) continue;
          if (!room(kGlued, dependencies.lineNumber(i))) return;
          std::string shown;
          for (const std::string_view part : parts)
            shown += (shown.empty() ? "" : ", ") + std::string(part);
          add(dependencies.lineNumber(i),
              line_text(dependencies.lineNumber(i)) + " \"" + std::string(names_.name(id)) +
                  "\" neve egyik semaban sincs, de a(z) " + shown +
                  " nevek egybeirasa. Ha kulon nevek, vesszo valassza el oket: \"" + shown + "\"");
        }
      }
    }
  }

  // `name` cut into two or more schema names, or nothing.
  std::vector<std::string_view> split(std::string_view name) const {
    const std::size_t n = name.size();
    if (n < 2 || n > kLongestGluedName || name.find(kNameQuote) != name.npos) return {};
    // from[i]: where the last part of a split of name[0, i) starts, or n + 1.
    std::vector<std::size_t> from(n + 1, n + 1);
    from[0] = 0;
    const std::size_t longest = std::min(n - 1, longestSchemaName_);
    for (std::size_t i = 1; i <= n; ++i) {
      for (std::size_t j = i > longest ? i - longest : 0; j < i && from[i] > n; ++j) {
        if (from[j] > n) continue;
        const NameId part = names_.find(name.substr(j, i - j));
        if (part != NameTable::kNoName && inSchema_[part]) from[i] = j;
      }
    }
    if (from[n] > n) return {};
    std::vector<std::string_view> parts;
    for (std::size_t i = n; i > 0; i = from[i]) parts.push_back(name.substr(from[i], i - from[i]));
    std::reverse(parts.begin(), parts.end());
    return parts;
  }

  const std::string& text_;
  const Problem& problem_;
  const NameTable& names_;
  TokenRules rules_;
  std::vector<ProblemWarning> warnings_;
  bool arrowSeen_ = false;
  int count_[kKinds] = {};
  long long omittedFrom_[kKinds] = {};
  std::vector<bool> inSchema_;
  std::size_t longestSchemaName_ = 0;
};

}  // namespace

std::vector<ProblemWarning> problem_warnings(const std::string& text, const Problem& problem) {
  return WarningFinder(text, problem).find();
}

}  // namespace depkeep
