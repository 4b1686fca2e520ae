// Potentials, estimates and the iterations of the method.
#include "transport/potentials.h"

#include "transport/basis.h"

#include <utility>

namespace transport {

// Improves a plan until no empty cell has a negative estimate. Potentials spread from u1 = 0 over
// the filled cells, the estimates made from them choose the entering cell, and θ is shifted round
// its cycle. Basic zeros have to be placed first, since an iteration refuses a basis that is no
// tree. WalkToOptimum makes the same choices on its own copy of the plan and records them.
Potentials StartPotentials() {
  Potentials pot;
  pot.u[1] = Cost(0);
  return pot;
}

// Looks one filled cell away and no further: with cost 7 and a known v of 3 a row gets u = 4, but
// a chain of unknowns gives none.
std::optional<Cost> FollowingPotential(const Problem& p, const Plan& plan, const Potentials& known,
                                       PotentialSide side, int index) {
  if (side == PotentialSide::Row) {
    if (known.u[index]) return known.u[index];
    for (int c = 1; c <= p.columns; ++c)
      if (IsFilled(plan, index, c) && known.v[c]) return p.cost(index, c) - *known.v[c];
  } else {
    if (known.v[index]) return known.v[index];
    for (int r = 1; r <= p.rows; ++r)
      if (IsFilled(plan, r, index) && known.u[r]) return p.cost(r, index) - *known.u[r];
  }
  return std::nullopt;
}

Potentials SolvePotentials(const Problem& p, const Plan& plan) {
  Potentials pot = StartPotentials();
  // One pass may not be enough. With (1, 2), (2, 1) and (2, 2) filled, the first pass finds v2,
  // skips (2, 1) as both its sides are unknown, then finds u2; the second pass finds v1, and a
  // third finds nothing and ends the loop.
  for (bool grew = true; grew;) {
    grew = false;
    for (int r = 1; r <= p.rows; ++r)
      for (int c = 1; c <= p.columns; ++c) {
        // Both sides unknown gives nothing to start from; both known leaves nothing to find. On a
        // tree each filled cell sets just one potential, so u + v = c holds in all of them.
        if (!IsFilled(plan, r, c) || pot.u[r].has_value() == pot.v[c].has_value()) continue;
        if (pot.u[r])
          pot.v[c] = p.cost(r, c) - *pot.u[r];
        else
          pot.u[r] = p.cost(r, c) - *pot.v[c];
        grew = true;
      }
  }
  return pot;
}

bool AllPotentialsKnown(const Problem& p, const Potentials& pot) {
  for (int r = 1; r <= p.rows; ++r)
    if (!pot.u[r]) return false;
  for (int c = 1; c <= p.columns; ++c)
    if (!pot.v[c]) return false;
  return true;
}

Cost Estimate(const Problem& p, const Potentials& pot, int row, int column) {
  // Cost 4 with u = 2 and v = 5 gives −3. A cell of cost M with the same potentials gives M−7,
  // which is not negative, as M is compared first.
  return p.cost(row, column) - pot.u[row].value_or(Cost(0)) - pot.v[column].value_or(Cost(0));
}

std::vector<Cell> NegativeCells(const Problem& p, const Plan& plan, const Potentials& pot) {
  std::vector<Cell> cells;
  for (int r = 1; r <= p.rows; ++r)
    for (int c = 1; c <= p.columns; ++c)
      if (!IsFilled(plan, r, c) && Estimate(p, pot, r, c) < Cost(0)) cells.push_back({r, c});
  return cells;
}

std::optional<Cell> MostNegativeCell(const Problem& p, const Plan& plan, const Potentials& pot) {
  std::optional<Cell> best;
  for (const Cell& cell : NegativeCells(p, plan, pot))
    if (!best || Estimate(p, pot, cell.row, cell.column) < Estimate(p, pot, best->row, best->column)) best = cell;
  return best;
}

bool PlanIsOptimal(const Problem& p, const Plan& plan, const Potentials& pot) {
  return NegativeCells(p, plan, pot).empty();
}

bool ImprovePlan(const Problem& p, Plan& plan) {
  // The tree makes all potentials known and gives the entering cell a cycle with minus cells, so
  // front() below has a cell to take.
  if (!BasisIsSpanningTree(p, plan)) return false;
  const std::optional<Cell> entering = MostNegativeCell(p, plan, SolvePotentials(p, plan));
  if (!entering) return false;
  const std::vector<CycleCell> cycle = EnteringCycle(p, plan, *entering);
  // When a minus cell is a basic zero θ is 0: no quantity moves and the cost stays, but the basis
  // still changes.
  ShiftAlongCycle(plan, cycle, LeavingCells(plan, cycle).front());
  return true;
}

int OptimizePlan(const Problem& p, Plan& plan, int limit) {
  if (!AddBasicZeros(p, plan)) return -1;
  // The loop allows limit + 1 calls, the last one to confirm the optimum: with limit 2, two
  // improvements and a third call that finds none return 2. If the third call improves too, the
  // result is −1 and the plan keeps all three shifts.
  for (int iterations = 0; iterations <= limit; ++iterations)
    if (!ImprovePlan(p, plan)) return iterations;
  return -1;
}

// The scan and its skip rule must stay the same as in SolvePotentials, or the steps would no
// longer match the solved values. u1 is given and makes no step, so a 3 × 4 tree basis yields 6.
std::vector<PotentialStep> PotentialSteps(const Problem& p, const Plan& plan) {
  Potentials pot = StartPotentials();
  std::vector<PotentialStep> steps;
  for (bool grew = true; grew;) {
    grew = false;
    for (int r = 1; r <= p.rows; ++r)
      for (int c = 1; c <= p.columns; ++c) {
        if (!IsFilled(plan, r, c) || pot.u[r].has_value() == pot.v[c].has_value()) continue;
        if (pot.u[r]) {
          pot.v[c] = p.cost(r, c) - *pot.u[r];
          steps.push_back({PotentialSide::Column, c, *pot.v[c], {r, c}});
        } else {
          pot.u[r] = p.cost(r, c) - *pot.v[c];
          steps.push_back({PotentialSide::Row, r, *pot.u[r], {r, c}});
        }
        grew = true;
      }
  }
  return steps;
}

ImprovementWalk WalkToOptimum(const Problem& p, const Plan& plan, int limit) {
  ImprovementWalk walk;
  Plan x = plan;
  // Taken before the zeros are placed: afterwards the basis is a tree and the list would be empty.
  walk.zeros = BasicZeros(p, x);
  if (!AddBasicZeros(p, x)) return walk;
  for (int i = 0; i <= limit; ++i) {
    IterationWalk it;
    it.plan = x;
    it.potentials = PotentialSteps(p, x);
    it.solved = SolvePotentials(p, x);
    it.entering = MostNegativeCell(p, x, it.solved);
    if (!it.entering) {
      walk.iterations.push_back(std::move(it));
      walk.optimal = true;
      return walk;
    }
    // Cycle, θ and leaving cell are all read from x before the shift changes its quantities.
    it.cycle = EnteringCycle(p, x, *it.entering);
    it.theta = CycleTheta(x, it.cycle);
    it.leaving = LeavingCells(x, it.cycle).front();
    ShiftAlongCycle(x, it.cycle, it.leaving);
    walk.iterations.push_back(std::move(it));
  }
  // Reached when limit + 1 iterations each had an entering cell; optimal stays false.
  return walk;
}

}  // namespace transport
