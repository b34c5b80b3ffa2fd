#ifndef DEPKEEP_REPORT_PROBLEM_TEXT_H_
#define DEPKEEP_REPORT_PROBLEM_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "problem/Problem.h"
#include "report/TextStream.h"

namespace depkeep {

// How the explanations name the parts of a problem, in UTF-8: names, name
// lists, dependencies and schemas with their file lines; and small aligned
// tables.
class ProblemText {
 public:
  // Long name lists are cut beyond this many names.
  static constexpr std::size_t kListedNames = 40;

  explicit ProblemText(const Problem& problem);

  // A name as to_visible() shows it: control characters and backslashes
  // escaped. The text lives as long as this.
  std::string_view name(NameId id) const;
  // The names joined by ", ", "(ures)" for none; beyond `limit` names, a
  // count and a pointer to --json instead of the rest.
  template <typename Ids>
  std::string list(const Ids& ids, std::size_t limit = SIZE_MAX) const {
    std::string text;
    std::size_t shown = 0;
    for (NameId id : ids) {
      if (shown == limit) {
        text += ", ... (" + std::to_string(ids.size()) + " nev)";
        break;
      }
      if (shown++ > 0) text += ", ";
      text += name(id);
    }
    return text.empty() ? "(ures)" : text;
  }
  // "A, B -> C" for the dependency at `index`, each side with at most
  // `limit` names, and "5. sor", its line.
  std::string dependency(int index, std::size_t limit = SIZE_MAX) const;
  std::string dependencyLine(int index) const;
  // "(A, B) sema (1. sor)" for the schema at `index`, with at most `limit`
  // of its names.
  std::string schema(int index, std::size_t limit = kListedNames) const;
  // Schemas named in passing, as in a derivation's steps, show this many.
  static constexpr std::size_t kNamesInPassing = 6;
  // A derivation or a chase shows this many steps, then counts the rest
  // (moreSteps()).
  static constexpr std::size_t kShownSteps = 20;
  static std::string moreSteps(std::size_t count);
  // Lists of one entry a dependency or a schema show this many entries; a
  // person reads no more, and --json has them all.
  static constexpr std::size_t kExplained = 100;
  // "Tovabbi 5 <what> (az elso 100 utan) itt nem szerepel: ...", for the
  // `count` entries past the first kExplained.
  static std::string notExplained(std::size_t count, const char* what);

  // Writes `rows` as a table, each indented by `indent`, cells aligned by
  // the characters they show.
  static void table(TextStream& out, const std::vector<std::vector<std::string>>& rows,
                    const std::string& indent);

 private:
  const Problem& problem_;
  const NameTable& names_;
  // The names that to_visible() changes, as it shows them, by id (empty
  // until first shown; made at the first such name).
  mutable std::vector<std::string> shown_;
};

}  // namespace depkeep

#endif  // DEPKEEP_REPORT_PROBLEM_TEXT_H_
