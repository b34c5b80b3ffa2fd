#include "problem/Problem.h"

#include <exception>
#include <string_view>

#include "base/LineReader.h"
#include "base/SideThread.h"

namespace depkeep {

Problem read_problem(const std::string& text, std::size_t parallelFrom) {
  // Where the dependency section starts: after the first empty line.
  std::size_t boundary = 0;
  long long schemaLines = 0;
  for (std::string_view line; next_line(text, boundary, line);) {
    ++schemaLines;
    if (line.empty()) break;
  }
  const std::string_view schemaSection = std::string_view(text).substr(0, boundary);
  const std::string_view dependencySection = std::string_view(text).substr(boundary);

  // The dependencies are read into a table of their own, which may be done
  // at the same time as the schemas are read on another thread; moving them
  // onto the schemas' table afterwards gives their names the ids, in
  // first-seen order, that reading the whole text in order would. (This
  // thread takes the dependencies, so that their table's memory, freed
  // after the move, serves the engine next.)
  auto names = std::make_shared<NameTable>();
  Problem problem;
  std::exception_ptr schemaFailure;
  auto readSchemas = [&] {
    try {
      problem.decomposition = std::make_unique<Decomposition>(schemaSection, names);
    } catch (...) {
      schemaFailure = std::current_exception();
    }
  };
  std::unique_ptr<Dependencies> dependencies;
  std::exception_ptr dependencyFailure;
  auto readDependencies = [&] {
    try {
      dependencies = std::make_unique<Dependencies>(dependencySection,
                                                    std::make_shared<NameTable>(), schemaLines + 1);
    } catch (...) {
      dependencyFailure = std::current_exception();
    }
  };
  if (dependencySection.size() >= parallelFrom) {
    SideThread schemaReader(readSchemas);
    readDependencies();
    schemaReader.join();
  } else {
    readSchemas();
    if (!schemaFailure) readDependencies();
  }
  if (schemaFailure) std::rethrow_exception(schemaFailure);
  if (dependencyFailure) std::rethrow_exception(dependencyFailure);
  dependencies->moveTo(names);
  problem.dependencies = std::move(dependencies);
  return problem;
}

}  // namespace depkeep
