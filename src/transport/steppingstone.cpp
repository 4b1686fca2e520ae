// Loops, their net cost changes and the iterations of the stepping stone.
#include "transport/steppingstone.h"

#include <utility>

namespace transport {

std::optional<LoopEvaluation> EvaluateCell(const Problem& p, const Plan& plan, Cell cell) {
  std::vector<CycleCell> loop = EnteringCycle(p, plan, cell);
  if (loop.empty()) return std::nullopt;
  const Cost change = CycleCostChange(p, loop);
  return LoopEvaluation{cell, std::move(loop), change};
}

std::vector<LoopEvaluation> EvaluateEmptyCells(const Problem& p, const Plan& plan) {
  std::vector<LoopEvaluation> all;
  // Tested once for the whole table: a basis that is no tree yields an empty list, which
  // SteppingStoneEntering reports the same way as an optimal plan.
  if (!BasisIsSpanningTree(p, plan)) return all;
  for (int r = 1; r <= p.rows; ++r)
    for (int c = 1; c <= p.columns; ++c)
      if (std::optional<LoopEvaluation> e = EvaluateCell(p, plan, {r, c})) all.push_back(std::move(*e));
  return all;
}

bool IsLoopOf(const Problem& p, const Plan& plan, Cell cell, const std::vector<Cell>& marked) {
  const std::vector<CycleCell> loop = EnteringCycle(p, plan, cell);
  // The equal sizes are what lets the comparison below index marked by positions of the loop.
  if (loop.empty() || marked.size() != loop.size()) return false;
  // Same cells in the same order, one way or the other.
  auto same = [&](const std::vector<CycleCell>& way) {
    for (std::size_t i = 0; i < way.size(); ++i)
      if (way[i].row != marked[i].row || way[i].column != marked[i].column) return false;
    return true;
  };
  return same(loop) || same(ReversedCycle(loop));
}

std::optional<Cell> SteppingStoneEntering(const Problem& p, const Plan& plan) {
  std::optional<LoopEvaluation> best;
  // The strict comparison keeps the earlier of equal changes: 4, −2, −5, −5 selects the third
  // cell.
  for (LoopEvaluation& e : EvaluateEmptyCells(p, plan))
    if (e.change < Cost(0) && (!best || e.change < best->change)) best = std::move(e);
  if (!best) return std::nullopt;
  return best->cell;
}

bool SteppingStoneImprove(const Problem& p, Plan& plan) {
  const std::optional<Cell> entering = SteppingStoneEntering(p, plan);
  if (!entering) return false;
  const std::vector<CycleCell> loop = EnteringCycle(p, plan, *entering);
  // The leaving cell is chosen as an argument, so from the plan before the shift.
  ShiftAlongCycle(plan, loop, LeavingCells(plan, loop).front());
  return true;
}

int SteppingStoneOptimize(const Problem& p, Plan& plan, int limit) {
  if (!AddBasicZeros(p, plan)) return -1;
  // The loop makes up to limit + 1 calls, the last to confirm the optimum: with limit 3, three
  // improvements and a fourth call that finds none return 3, while a fourth improvement stays in
  // the plan and gives −1.
  for (int iterations = 0; iterations <= limit; ++iterations)
    if (!SteppingStoneImprove(p, plan)) return iterations;
  return -1;
}

}  // namespace transport
