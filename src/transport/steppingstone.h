#pragma once
// The stepping-stone method: each empty cell is evaluated by its loop with the tree basis and
// the loop's net cost change (Σ of + costs − Σ of − costs); a cell with a negative change
// enters, θ and the leaving cell as in the potentials; the plan is optimal when no change is
// negative. The changes are the potentials' estimates, reached without potentials.
#include <optional>
#include <vector>

#include "transport/basis.h"
#include "transport/problem.h"

namespace transport {

struct LoopEvaluation {
  Cell cell;
  std::vector<CycleCell> loop;  // the entering cell first, then along its row
  Cost change;
  bool operator==(const LoopEvaluation&) const = default;
};

// The loop and change of one empty cell; none for a filled cell or a basis that is no tree.
std::optional<LoopEvaluation> EvaluateCell(const Problem& p, const Plan& plan, Cell cell);
// Every empty cell's, row by row.
std::vector<LoopEvaluation> EvaluateEmptyCells(const Problem& p, const Plan& plan);
// Whether marked cells are the loop of an empty cell, walked either way round from it.
bool IsLoopOf(const Problem& p, const Plan& plan, Cell cell, const std::vector<Cell>& marked);
// The cell of the most negative change (ties: the first row by row); none when optimal.
std::optional<Cell> SteppingStoneEntering(const Problem& p, const Plan& plan);
// One iteration: that cell enters, θ goes round its loop, the first leaving cell leaves.
// False, nothing changed, when optimal or the basis is no tree.
bool SteppingStoneImprove(const Problem& p, Plan& plan);
// Basic zeros first, then iterations until optimal; how many, or -1 as OptimizePlan.
int SteppingStoneOptimize(const Problem& p, Plan& plan, int limit);

}  // namespace transport
