#pragma once
// The plans the library's three rules build, as the tests of the basis, the potentials and
// the stepping stone start from them: each a forest, many of them degenerate.
#include <gtest/gtest.h>

#include <vector>

#include "transport/basis.h"
#include "transport/doublepref.h"
#include "transport/minelement.h"
#include "transport/northwest.h"

namespace ruleplans {

inline std::vector<transport::Plan> Forests(const transport::Problem& p) {
  return {transport::NorthWestPlan(p), transport::DoublePreferencePlan(p), transport::MinimalElementPlan(p)};
}

// The same made trees by their basic zeros.
inline std::vector<transport::Plan> Trees(const transport::Problem& p) {
  std::vector<transport::Plan> plans = Forests(p);
  for (transport::Plan& plan : plans) EXPECT_TRUE(transport::AddBasicZeros(p, plan));
  return plans;
}

}  // namespace ruleplans
