#pragma once
// The method of potentials: from a basic plan to the optimum. The basis is the set of cells
// with a quantity placed (Plan >= 0; a basic zero is a placed 0), and every step — the
// potentials, the estimates, the cycle of an entering cell, θ, the shift — is a plain function
// of the problem, so the exercise only asks and compares.
#include <cstdint>
#include <optional>
#include <vector>

#include "trainer/problem.h"

// A cell of a cycle: the entering cell and every second one after it gain (+), the others
// give (−).
struct CycleCell {
  int row = 0, column = 0;
  bool plus = false;
  bool operator==(const CycleCell&) const = default;
};

// u of the rows, v of the columns; only the known ones mean anything.
struct Potentials {
  RangeArray<int16_t, 1, kMaxPoints> U, V;
  RangeArray<bool, 1, kMaxPoints> UKnown, VKnown;
  bool operator==(const Potentials&) const = default;
};

enum class PotentialSide { Row, Column };

bool IsBasicCell(const TransportProblem& p, int row, int column);
int BasicCellCount(const TransportProblem& p);
// The basic cells join every row and column without a cycle: m + n - 1 cells, connected.
bool BasisIsSpanningTree(const TransportProblem& p);
// The basic cells hold no cycle (they may leave rows and columns apart).
bool BasisIsForest(const TransportProblem& p);

// The zeros a degenerate plan needs: cells that join the parts of a forest basis into one
// tree, each the cheapest cell between two parts (ties: upper row, then left column).
// Empty when the basis is a tree already or holds a cycle.
std::vector<PlanCell> BasicZeros(const TransportProblem& p);
// Places those zeros; false (and nothing placed) when the basis holds a cycle.
bool AddBasicZeros(TransportProblem& p);

// --- Potentials ---------------------------------------------------------------------------------

// What the student starts from: u1 = 0 alone.
Potentials StartPotentials();
// The value a potential takes from the known ones through a basic cell of its row or
// column; none when no basic cell joins it to a known potential yet. Already known
// potentials give their own value.
std::optional<int> FollowingPotential(const TransportProblem& p, const Potentials& known, PotentialSide side,
                                      int index);
// Every potential, from u1 = 0 over the basic cells; complete when the basis is a tree.
Potentials SolvePotentials(const TransportProblem& p);
bool AllPotentialsKnown(const TransportProblem& p, const Potentials& pot);

// --- Estimates, cycle, shift ---------------------------------------------------------------------

// c_ij − u_i − v_j.
int Estimate(const TransportProblem& p, const Potentials& pot, int row, int column);
// The open (non-basic) cells with a negative estimate, row by row.
std::vector<PlanCell> NegativeCells(const TransportProblem& p, const Potentials& pot);
// The most negative of them (ties: the first row by row); none when the plan is optimal.
std::optional<PlanCell> MostNegativeCell(const TransportProblem& p, const Potentials& pot);
bool PlanIsOptimal(const TransportProblem& p, const Potentials& pot);

// The one cycle an open cell makes with a tree basis: the entering cell first (+), then the
// cell of its row, and so on along the tree back to the column of the entering cell; only the
// corners are cells of the cycle. Empty for a basic cell or a basis that is no tree.
std::vector<CycleCell> EnteringCycle(const TransportProblem& p, PlanCell entering);
// The same cycle walked the other way: entering cell first, then the cell of its column.
std::vector<CycleCell> ReversedCycle(const std::vector<CycleCell>& cycle);
// θ: the smallest quantity of the minus cells.
int16_t CycleTheta(const TransportProblem& p, const std::vector<CycleCell>& cycle);
// The minus cells that reach 0 with θ: each of them may leave the basis.
std::vector<PlanCell> LeavingCells(const TransportProblem& p, const std::vector<CycleCell>& cycle);
// θ moved around the cycle; the leaving cell (one of LeavingCells) becomes open, the other
// minus cells at 0 stay basic zeros.
void ShiftAlongCycle(TransportProblem& p, const std::vector<CycleCell>& cycle, PlanCell leaving);

// One textbook iteration on a tree basis: the most negative cell enters, θ goes round its
// cycle, the first leaving cell of the cycle leaves. False, nothing changed, when optimal.
bool ImprovePlan(TransportProblem& p);
// Iterations until optimal, zeros added first; -1 when the basis holds a cycle or the limit
// is reached.
int OptimizePlan(TransportProblem& p, int limit);
