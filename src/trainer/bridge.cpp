/*
 * Moves a transport problem between two bookkeepings: the table holds what is still unplaced,
 * while the library takes the full amounts and a separate plan. Questions that depend on the plan
 * rebuild both with AsProblem and AsPlan, let transport answer and convert the result. Whatever
 * changes the table here goes through TakePlan, which rewrites stocks, demands and plan together,
 * so their sums keep matching the generated amounts.
 */
#include "trainer/bridge.h"

#include "transport/initialplan.h"

transport::Problem AsProblem(const TransportProblem& p) {
  transport::Problem q;
  q.rows = p.SupplierCount;
  q.columns = p.ConsumerCount;
  q.dummy = p.Dummy;
  for (int r = 1; r <= q.rows; ++r) q.stock[r] = p.Stock[r];
  for (int c = 1; c <= q.columns; ++c) q.demand[c] = p.Demand[c];
  for (int r = 1; r <= q.rows; ++r)
    for (int c = 1; c <= q.columns; ++c) {
      q.cost(r, c) = p.Cost[r][c];
      // An empty cell's marker is no quantity and must stay out of the sums. A row with 5 left and
      // cells of 3 and 2 placed gets stock 10.
      if (p.Plan[r][c] == kNoPlan) continue;
      q.stock[r] += p.Plan[r][c];
      q.demand[c] += p.Plan[r][c];
    }
  return q;
}

transport::Plan AsPlan(const TransportProblem& p) {
  transport::Plan plan;
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c) plan(r, c) = p.Plan[r][c] == kNoPlan ? transport::kEmpty : p.Plan[r][c];
  return plan;
}

void TakePlan(TransportProblem& p, const transport::Plan& plan) {
  // Has to come before the loops below: it adds up the old stocks, demands and plan, which they
  // overwrite. With 4 left and 6 placed the row is given 10, so a new plan that ships 7 leaves 3.
  const transport::Problem given = AsProblem(p);
  const transport::Amounts left = transport::Left(given, plan);
  for (int r = 1; r <= p.SupplierCount; ++r) p.Stock[r] = static_cast<int16_t>(left.row[r]);
  for (int c = 1; c <= p.ConsumerCount; ++c) p.Demand[c] = static_cast<int16_t>(left.column[c]);
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c)
      p.Plan[r][c] = plan(r, c) == transport::kEmpty ? kNoPlan : static_cast<int16_t>(plan(r, c));
}

PlanCell CellOf(transport::Cell cell) { return {cell.row, cell.column}; }

transport::Cell AsCell(PlanCell cell) { return {cell.row, cell.column}; }

std::vector<PlanCell> CellsOf(const std::vector<transport::Cell>& cells) {
  std::vector<PlanCell> out;
  for (const transport::Cell& c : cells) out.push_back(CellOf(c));
  return out;
}

std::vector<PlanCell> DueCells(const TransportProblem& p, DueRule rule) { return CellsOf(rule(AsProblem(p), AsPlan(p))); }

// The method works from the full amounts, so what was placed in the table neither limits it nor
// survives it.
void TakeOwnPlan(TransportProblem& p, transport::Plan (*ownPlan)(const transport::Problem& p)) {
  TakePlan(p, ownPlan(AsProblem(p)));
}

bool IsOpenCell(const TransportProblem& p, int row, int column) {
  return transport::IsOpen(AsProblem(p), AsPlan(p), row, column);
}

int16_t LargestQuantity(const TransportProblem& p, int row, int column) {
  return static_cast<int16_t>(transport::LargestQuantity(AsProblem(p), AsPlan(p), row, column));
}

bool PlanComplete(const TransportProblem& p) { return transport::NothingOpen(AsProblem(p), AsPlan(p)); }

bool PlanFinished(const TransportProblem& p) {
  const transport::Problem q = AsProblem(p);
  const transport::Plan plan = AsPlan(p);
  return transport::AllDemandsMet(q, plan) && transport::AllStocksShipped(q, plan);
}

transport::Cost PlanCost(const TransportProblem& p) { return transport::PlanCost(AsProblem(p), AsPlan(p)); }

bool HasProhibitedRoute(const TransportProblem& p) {
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c)
      if (p.Cost[r][c].HasM()) return true;
  return false;
}

void RestoreAmounts(TransportProblem& p) { TakePlan(p, transport::Plan{}); }

ShortString TableCostText(transport::Cost cost) { return ShortString(transport::CostText(cost)); }
