#pragma once
// The method of potentials on a tree basis: u1 = 0, u + v = c in the filled cells, the
// estimates c − u − v of the empty ones, and iterations that let the most negative cell enter
// until none is negative.
#include <optional>
#include <vector>

#include "transport/basis.h"
#include "transport/problem.h"

namespace transport {

// u of the rows, v of the columns; none where not known yet.
struct Potentials {
  Lines<std::optional<Cost>> u, v;
  bool operator==(const Potentials&) const = default;
};

enum class PotentialSide { Row, Column };

// What solving starts from: u1 = 0 alone.
Potentials StartPotentials();
// The value a potential takes from the known ones through a filled cell of its row or column
// (the first such cell, in order); a known one gives its own value; none when no filled cell
// joins it to a known potential yet.
std::optional<Cost> FollowingPotential(const Problem& p, const Plan& plan, const Potentials& known,
                                       PotentialSide side, int index);
// Every potential reachable from u1 = 0 over the filled cells; all of them for a tree basis.
Potentials SolvePotentials(const Problem& p, const Plan& plan);
bool AllPotentialsKnown(const Problem& p, const Potentials& pot);

// c − u − v; a potential not known counts as 0.
Cost Estimate(const Problem& p, const Potentials& pot, int row, int column);
// The empty cells with a negative estimate, row by row.
std::vector<Cell> NegativeCells(const Problem& p, const Plan& plan, const Potentials& pot);
// The most negative of them (ties: the first row by row); none when the plan is optimal.
std::optional<Cell> MostNegativeCell(const Problem& p, const Plan& plan, const Potentials& pot);
// No empty cell has a negative estimate.
bool PlanIsOptimal(const Problem& p, const Plan& plan, const Potentials& pot);

// A potential as it follows from a known one through a filled cell: u = c − v or v = c − u.
struct PotentialStep {
  PotentialSide side = PotentialSide::Row;
  int index = 0;
  Cost value;
  Cell through;
  bool operator==(const PotentialStep&) const = default;
};
// The potentials in the order SolvePotentials finds them: the filled cells row by row, again
// and again, each giving the unknown side of a cell whose other side is known.
std::vector<PotentialStep> PotentialSteps(const Problem& p, const Plan& plan);

// One iteration as a student works it: the potentials, then the entering cell (none: the plan
// is optimal), its cycle, θ and the leaving cell, as ImprovePlan chooses them.
struct IterationWalk {
  Plan plan;  // as the iteration finds it
  std::vector<PotentialStep> potentials;
  Potentials solved;
  std::optional<Cell> entering;
  std::vector<CycleCell> cycle;
  int32_t theta = 0;
  Cell leaving;
};
struct ImprovementWalk {
  std::vector<Cell> zeros;  // the basic zeros a degenerate plan gets first
  std::vector<IterationWalk> iterations;  // the last one finds the plan optimal
  bool optimal = false;     // false: the basis held a cycle or limit iterations were not enough
};
// From a plan to the optimum, as OptimizePlan goes, every iteration kept.
ImprovementWalk WalkToOptimum(const Problem& p, const Plan& plan, int limit);

// One iteration on a tree basis: the most negative cell enters, θ goes round its cycle, the
// first leaving cell of the cycle leaves. False, nothing changed, when the plan is optimal or
// the basis is no tree.
bool ImprovePlan(const Problem& p, Plan& plan);
// Basic zeros first, then iterations until optimal; how many it took, or -1 when the basis
// holds a cycle or more than limit are needed.
int OptimizePlan(const Problem& p, Plan& plan, int limit);

}  // namespace transport
