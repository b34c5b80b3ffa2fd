#include "design/Design.h"

#include "problem/Decomposition.h"
#include "problem/Dependencies.h"

namespace depkeep {

DesignAccount design_account(const Decomposition& decomposition, const Dependencies&,
                             const DesignFacts&, const DesignLimits&) {
  DesignAccount account;
  account.schemas.resize(static_cast<std::size_t>(decomposition.count()));
  return account;
}

}  // namespace depkeep
