/*
 * Asks the decomposition about each dependency in turn, stores the answer under the same index,
 * and folds the answers into one overall verdict.
 */
#include "Analysis.h"

#include "PreservationEngine.h"
#include "Problem.h"

namespace depkeep {

Analysis analyze(const Problem& problem) {
  Analysis analysis;
  const Dependencies& dependencies = *problem.dependencies;
  analysis.dependencies.resize(static_cast<std::size_t>(dependencies.count()));
  for (int i = 0; i < dependencies.count(); ++i) {
    const bool preserved = problem.decomposition->keeps(dependencies, i);
    analysis.dependencies[static_cast<std::size_t>(i)].preserved = preserved;
    // Once false, the overall flag stays false, whatever later dependencies give.
    analysis.preserved = analysis.preserved && preserved;
  }
  return analysis;
}

}  // namespace depkeep
