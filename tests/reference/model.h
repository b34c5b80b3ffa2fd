#ifndef DEPKEEP_TESTS_REFERENCE_MODEL_H_
#define DEPKEEP_TESTS_REFERENCE_MODEL_H_

// The program's lists as the reference models' plain names.

#include "problem/AttributeSet.h"
#include "problem/Problem.h"
#include "reference/reference.h"

namespace depkeep::reference {

// The names of `set`, in order.
Names names_of(const AttributeSet& set);

// The schemas and the dependencies of `problem` as names.
Problem model_of(const depkeep::Problem& problem);

}  // namespace depkeep::reference

#endif  // DEPKEEP_TESTS_REFERENCE_MODEL_H_
