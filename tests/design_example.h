#ifndef DEPKEEP_TESTS_DESIGN_EXAMPLE_H_
#define DEPKEEP_TESTS_DESIGN_EXAMPLE_H_

// A textbook problem and its design account, built by hand, shared by the
// tests of the design checker and of the design's writers.

#include <algorithm>
#include <sstream>
#include <string>

#include "design/DesignAccount.h"
#include "problem/Problem.h"

namespace depkeep {

// The universe (A, B, C, D) has the keys {A, B} and {A, C}; B -> D is
// partial, so it is in 1NF. (A, B, C) has the same keys and C -> B, with B
// prime: 3NF. (C, D) is in BCNF. The schemas lose B -> D and join
// losslessly.
inline const char kDesignExample[] =
    "(A, B, C)\n"
    "(C, D)\n"
    "\n"
    "A, B -> C\n"
    "C -> B\n"
    "B -> D\n";

class DesignExample {
 public:
  DesignExample() : problem_(read_problem(kDesignExample)) {}

  // The ids of the names in `text`, ascending.
  NameList ids(const std::string& text) const {
    NameList list;
    std::istringstream words(text);
    for (std::string word; words >> word;)
      list.push_back(problem_.decomposition->table()->find(word));
    std::sort(list.begin(), list.end());
    return list;
  }
  NameId id(const std::string& name) const { return ids(name).at(0); }

  // A sound account of the problem, built by hand.
  DesignAccount sound() const {
    DesignAccount account;
    account.universe = {id("A"), id("B"), id("C"), id("D")};
    SchemaDesign& universe = account.universeDesign;
    universe.keys = {ids("A B"), ids("A C")};
    universe.normalForm = NormalForm::k1NF;
    for (bool& fails : universe.fails) fails = true;
    universe.violations[0] = {ids("B"), id("D"), id("A"), {}, {{2, ids("D")}}};
    universe.violations[1] = universe.violations[0];
    universe.violations[2] = universe.violations[0];
    universe.violations[2].key = ids("A B");

    account.schemas.resize(2);
    account.schemas[0].keys = {ids("A B"), ids("A C")};
    account.schemas[0].normalForm = NormalForm::k3NF;
    account.schemas[0].fails[0] = true;
    account.schemas[0].violations[0] = {ids("C"), id("B"), id("A"), {}, {{1, ids("B")}}};
    account.schemas[1].keys = {ids("C")};
    account.schemas[1].normalForm = NormalForm::kBCNF;

    account.cover = {{ids("A B"), id("C")}, {ids("C"), id("B")}, {ids("B"), id("D")}};
    account.synthesis = {ids("A B C"), ids("B D")};
    account.bcnf = {ids("B D"), ids("B C"), ids("A C")};
    account.bcnfLost = {0};
    account.repair = {ids("B D")};
    return account;
  }

  // One step, one dependency: X -> A that `dependency` gives at once.
  Violation violation(const std::string& left, const std::string& right, const std::string& outside,
                      int dependency, const std::string& key = "") const {
    return {ids(left), id(right), id(outside), ids(key), {{dependency, ids(right)}}};
  }

 protected:
  Problem problem_;
};

}  // namespace depkeep

#endif  // DEPKEEP_TESTS_DESIGN_EXAMPLE_H_
