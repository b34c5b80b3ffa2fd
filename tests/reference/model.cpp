/*
 * Copies a problem into the reference model's plain lists of names, keeping schemas, dependencies
 * and names in index order, so that a schema or dependency has the same index in both.
 */
#include "reference/model.h"

namespace depkeep::reference {

Names names_of(const AttributeSet& set) {
  Names names;
  for (int i = 0; i < set.count(); ++i) names.push_back(set.get(i));
  return names;
}

Problem model_of(const depkeep::Problem& problem) {
  Problem model;
  for (int j = 0; j < problem.decomposition->count(); ++j)
    model.schemas.push_back(names_of(problem.decomposition->get(j)));
  for (int i = 0; i < problem.dependencies->count(); ++i)
    model.fds.push_back({names_of(problem.dependencies->get(i).left()),
                         names_of(problem.dependencies->get(i).right())});
  return model;
}

}  // namespace depkeep::reference
