#pragma once
// The trainer's table as the transport library takes it, and the library's answers back in
// the table's terms. The table keeps what each row and column has still to ship (the way it
// is drawn); the library's problem keeps the amounts as generated and the plan apart. Every
// decision about cells, quantities, plans and costs is the library's.
#include <cstdint>
#include <vector>

#include "services/shortstr.h"
#include "trainer/problem.h"
#include "transport/cost.h"
#include "transport/problem.h"

// The problem with its amounts as generated: what is left plus what is placed.
transport::Problem AsProblem(const TransportProblem& p);
// The quantities placed so far; kNoPlan is the library's empty cell.
transport::Plan AsPlan(const TransportProblem& p);
// The plan into the table: its quantities placed, the stocks and demands what it leaves.
void TakePlan(TransportProblem& p, const transport::Plan& plan);

PlanCell CellOf(transport::Cell cell);
transport::Cell AsCell(PlanCell cell);
std::vector<PlanCell> CellsOf(const std::vector<transport::Cell>& cells);

// The cells a rule of the library allows next on the table, row by row.
using DueRule = std::vector<transport::Cell> (*)(const transport::Problem& p, const transport::Plan& plan);
std::vector<PlanCell> DueCells(const TransportProblem& p, DueRule rule);
// The method's own plan on the problem as generated, placed in the table.
void TakeOwnPlan(TransportProblem& p, transport::Plan (*ownPlan)(const transport::Problem& p));

// Open: the row still has stock and the column still has demand.
bool IsOpenCell(const TransportProblem& p, int row, int column);
// The most a cell can take: the smaller of its row's stock and its column's demand left.
int16_t LargestQuantity(const TransportProblem& p, int row, int column);
// Nothing is open any more: every demand met or every stock shipped.
bool PlanComplete(const TransportProblem& p);
// Every stock shipped and every demand met.
bool PlanFinished(const TransportProblem& p);
// Σ cost × quantity over the filled cells: a·M + b, where a is what the plan ships on
// prohibited routes (every cost with M is M alone).
transport::Cost PlanCost(const TransportProblem& p);
// Some cell's cost has M.
bool HasProhibitedRoute(const TransportProblem& p);
// The stocks and demands as generated, the plan emptied.
void RestoreAmounts(TransportProblem& p);
// A cost as the table and the boxes show it.
ShortString TableCostText(transport::Cost cost);
