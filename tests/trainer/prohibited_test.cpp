// The exercises on problems with prohibited routes, against models written here: M as a
// billion (larger than any sum of the other costs these problems make), each rule as a
// textbook states it, the optimum by a min-cost flow. The exercises keep costs as a·M + b.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../transport/model.h"  // the transport tests' independent models
#include "support/plans.h"
#include "support/trainerprint.h"
#include "trainer/advice.h"
#include "trainer/bridge.h"
#include "trainer/methods.h"
#include "trainer/optimize.h"
#include "trainer/prompts.h"
#include "trainer/rules.h"
#include "trainer/steppingstone.h"
#include "trainer/task.h"
#include "transport/cost.h"

namespace {

using transport::Cost;
constexpr int64_t kM = model::kM;

// The table of a generated problem with a few more prohibited routes.
TransportProblem TableWithM(model::Generator& gen, std::mt19937& rng) {
  transport::Problem q = gen.Next();
  const int extra = std::uniform_int_distribution<int>(1, 3)(rng);
  for (int k = 0; k < extra; ++k)
    q.cost(std::uniform_int_distribution<int>(1, q.rows)(rng), std::uniform_int_distribution<int>(1, q.columns)(rng)) =
        Cost::M();
  TransportProblem p;
  PutTaskProblem(p, q);
  return p;
}

int64_t Value(const TransportProblem& p, int r, int c) { return model::Value(p.Cost[r][c]); }
bool Open(const TransportProblem& p, int r, int c) { return p.Stock[r] > 0 && p.Demand[c] > 0; }

// A model value as a·M + b: b is far smaller than M either way.
Cost AsCost(int64_t v) {
  const int64_t a = (v >= 0 ? v + kM / 2 : v - kM / 2) / kM;
  return Cost(static_cast<int32_t>(a), static_cast<int32_t>(v - a * kM));
}

// The cells a cost rule states, M among them only where nothing else is.
std::vector<PlanCell> AvoidingM(const TransportProblem& p, const std::vector<PlanCell>& cells) {
  std::vector<PlanCell> ordinary;
  for (const PlanCell& c : cells)
    if (Value(p, c.row, c.column) < kM) ordinary.push_back(c);
  return ordinary.empty() ? cells : ordinary;
}

std::vector<PlanCell> ModelDue(std::string_view key, const TransportProblem& p) {
  const int m = p.SupplierCount, n = p.ConsumerCount;
  std::vector<PlanCell> cells;
  if (key == "northwest") {
    int r = 1, c = 1;
    while (r <= m && p.Stock[r] == 0) ++r;
    while (c <= n && p.Demand[c] == 0) ++c;
    if (r <= m && c <= n) cells.push_back({r, c});
    return cells;
  }
  auto rowMost = [&](int r, bool least) {
    std::optional<int64_t> v;
    for (int c = 1; c <= n; ++c)
      if (Open(p, r, c) && (!v || (least ? Value(p, r, c) < *v : Value(p, r, c) > *v))) v = Value(p, r, c);
    return *v;
  };
  auto columnMost = [&](int c, bool least) {
    std::optional<int64_t> v;
    for (int r = 1; r <= m; ++r)
      if (Open(p, r, c) && (!v || (least ? Value(p, r, c) < *v : Value(p, r, c) > *v))) v = Value(p, r, c);
    return *v;
  };
  auto measure = [&](int r, int c) -> int64_t {
    if (key == "russell") return Value(p, r, c) - rowMost(r, false) - columnMost(c, false);
    return Value(p, r, c);
  };
  std::optional<int64_t> least;
  for (int r = 1; r <= m; ++r)
    for (int c = 1; c <= n; ++c)
      if (Open(p, r, c) && (!least || measure(r, c) < *least)) least = measure(r, c);
  for (int r = 1; r <= m; ++r)
    for (int c = 1; c <= n; ++c) {
      if (!Open(p, r, c)) continue;
      const bool due = key == "doublepref"
                           ? Value(p, r, c) == rowMost(r, true) && Value(p, r, c) == columnMost(c, true)
                           : measure(r, c) == *least;
      if (due) cells.push_back({r, c});
    }
  return AvoidingM(p, cells);
}

int64_t ModelCost(const TransportProblem& p) {
  int64_t sum = 0;
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c)
      if (p.Plan[r][c] > 0) sum += Value(p, r, c) * p.Plan[r][c];
  return sum;
}

const PlanMethod& Method(std::string_view key) {
  for (const PlanMethod& m : BuiltInPlanMethods())
    if (m.info.key == key) return m;
  ADD_FAILURE() << key;
  return BuiltInPlanMethods().front();
}

// Every initial-plan exercise at every step: the cells it takes are the model's, an M cell
// is refused as a prohibited route while another is due, and the plan's cost and its M part
// are the model's.
TEST(ProhibitedRoutes, EveryInitialPlanExerciseAgainstItsModel) {
  model::Generator gen(3601);
  std::mt19937 rng(3602);
  int mRefused = 0, mTaken = 0, mPlans = 0;
  for (int i = 0; i < 300; ++i) {
    const TransportProblem given = TableWithM(gen, rng);
    for (std::string_view key : {"northwest", "doublepref", "minelement", "russell"}) {
      SCOPED_TRACE(std::to_string(i) + " " + std::string(key));
      const MethodRules& rules = Method(key).rules;
      TransportProblem p = given;
      PlanRun run;
      for (int step = 0; !rules.complete(p, run); ++step) {
        const std::vector<PlanCell> due = ModelDue(key, p);
        ASSERT_FALSE(due.empty()) << step;
        for (int r = 1; r <= p.SupplierCount; ++r)
          for (int c = 1; c <= p.ConsumerCount; ++c) {
            PlanRun at = run;
            at.CursorRow = static_cast<int16_t>(r);
            at.CursorColumn = static_cast<int16_t>(c);
            const bool modelDue = std::find(due.begin(), due.end(), PlanCell{r, c}) != due.end();
            ASSERT_EQ(rules.cellDue(p, at), modelDue) << step << " at " << r << "," << c;
            if (modelDue && p.Cost[r][c].HasM()) ++mTaken;
            if (modelDue || !Open(p, r, c) || !p.Cost[r][c].HasM() || key == "northwest") continue;
            EXPECT_EQ(rules.wrongCell(p, at).fault, CellFault::ProhibitedRoute);
            ++mRefused;
          }
        const PlanCell cell = due[std::uniform_int_distribution<std::size_t>(0, due.size() - 1)(rng)];
        run.CursorRow = static_cast<int16_t>(cell.row);
        run.CursorColumn = static_cast<int16_t>(cell.column);
        const auto q = static_cast<int16_t>(std::min(p.Stock[cell.row], p.Demand[cell.column]));
        const AnswerVerdict v = rules.answer(p, run, q, false);
        ASSERT_TRUE(v == AnswerVerdict::Accepted || v == AnswerVerdict::Completed) << step;
      }
      EXPECT_TRUE(PlanFinished(p));
      EXPECT_EQ(model::Value(PlanCost(p)), ModelCost(p));
      int64_t onM = 0;
      for (int r = 1; r <= p.SupplierCount; ++r)
        for (int c = 1; c <= p.ConsumerCount; ++c)
          if (p.Cost[r][c].HasM() && p.Plan[r][c] > 0) onM += p.Plan[r][c];
      EXPECT_EQ(ProhibitedRouteText(p).empty(), onM == 0);
      if (onM > 0) {
        ++mPlans;
        EXPECT_NE(PlanVerdictText(0, p).view().find(ProhibitedRouteText(p).view()), std::string_view::npos);
        EXPECT_EQ(ProhibitedRouteText(p), ShortString("По запрещенным маршрутам (M): "_cp) + std::to_string(onM));
      }
    }
  }
  EXPECT_GT(mRefused, 100);
  EXPECT_GT(mTaken, 0);
  EXPECT_GT(mPlans, 0);
}

// The own plans are the exercises' plans at the first due cell of every step.
TEST(ProhibitedRoutes, OwnPlansTakeTheFirstCellTheModelAllows) {
  model::Generator gen(3611);
  std::mt19937 rng(3612);
  for (int i = 0; i < 200; ++i) {
    const TransportProblem given = TableWithM(gen, rng);
    for (std::string_view key : {"northwest", "doublepref", "minelement", "russell"}) {
      TransportProblem walked = given;
      for (std::vector<PlanCell> due; !(due = ModelDue(key, walked)).empty();) {
        const PlanCell c = due.front();
        PlaceQuantity(walked, c.row, c.column, std::min(walked.Stock[c.row], walked.Demand[c.column]));
      }
      TransportProblem own = given;
      Method(key).info.ownPlan(own);
      for (int r = 1; r <= given.SupplierCount; ++r)
        for (int c = 1; c <= given.ConsumerCount; ++c)
          ASSERT_EQ(std::max<int>(own.Plan[r][c], 0), std::max<int>(walked.Plan[r][c], 0))
              << i << " " << key << " at " << r << "," << c;
    }
  }
}

// --- The potentials -------------------------------------------------------------------------------

// The potentials of a tree basis in the model's numbers: u1 = 0, u + v = c in the filled cells.
struct ModelPotentials {
  std::vector<std::optional<int64_t>> u, v;
};

// One more potential the entered ones give through a filled cell; none when none can follow.
std::optional<int64_t> Following(const TransportProblem& p, const ModelPotentials& known, bool row, int k) {
  for (int j = 1; j <= (row ? p.ConsumerCount : p.SupplierCount); ++j) {
    const int r = row ? k : j, c = row ? j : k;
    if (p.Plan[r][c] == kNoPlan) continue;
    const std::optional<int64_t>& other = row ? known.v[c] : known.u[r];
    if (other) return Value(p, r, c) - *other;
  }
  return std::nullopt;
}

// The potentials exercise played to the end by the model: every potential typed as its text,
// the most negative estimate entered, its cycle walked, θ given; each answer the exercise
// takes is the model's. The optimum is the least cost of a min-cost flow; one that still
// ships on M says so.
TEST(ProhibitedRoutes, ThePotentialsExerciseReachesTheModelsOptimum) {
  model::Generator gen(3621);
  std::mt19937 rng(3622);
  int withMPotentials = 0, needsM = 0, avoidsM = 0;
  for (int i = 0; i < 300; ++i) {
    TransportProblem p = TableWithM(gen, rng);
    const std::string_view key = i % 2 ? "northwest" : "minelement";
    SCOPED_TRACE(std::to_string(i) + " " + std::string(key));
    Method(key).info.ownPlan(p);
    transport::Plan plan = AsPlan(p);
    ASSERT_TRUE(transport::AddBasicZeros(AsProblem(p), plan));
    TakePlan(p, plan);
    const int64_t optimum = model::MinCostFlow(model::FromProblem(AsProblem(p)));
    const int m = p.SupplierCount, n = p.ConsumerCount;
    OptimizeRun run;
    for (int iteration = 0;; ++iteration) {
      ASSERT_LT(iteration, 200);
      // Potentials, header by header as they become known; a wrong one is counted.
      ModelPotentials known{std::vector<std::optional<int64_t>>(m + 1), std::vector<std::optional<int64_t>>(n + 1)};
      known.u[1] = 0;
      for (bool grew = true; grew;) {
        grew = false;
        for (int k = 1; k <= m + n; ++k) {
          const bool row = k <= m;
          const int index = row ? k : k - m;
          std::optional<int64_t>& slot = row ? known.u[index] : known.v[index];
          if (slot) continue;
          run.CursorRow = static_cast<int16_t>(row ? index : 0);
          run.CursorColumn = static_cast<int16_t>(row ? 0 : index);
          const std::optional<int64_t> value = Following(p, known, row, index);
          if (!value) {
            ASSERT_EQ(EnterPotential(p, run, Cost(0)), OptimizeVerdict::CannotYet);
            continue;
          }
          const Cost typed = *ParseCostEntry(transport::CostText(AsCost(*value)));
          withMPotentials += typed.HasM();
          const int16_t errors = run.Errors;
          ASSERT_EQ(EnterPotential(p, run, typed + Cost::M()), OptimizeVerdict::WrongPotential);
          ASSERT_EQ(run.Errors, errors + 1);
          const OptimizeVerdict v = EnterPotential(p, run, typed);
          ASSERT_TRUE(v == OptimizeVerdict::Right || v == OptimizeVerdict::AllPotentials);
          slot = value;
          grew = true;
        }
      }
      ASSERT_EQ(run.Step, OptimizeStep::Estimates);
      // The most negative estimate, the first row by row on a tie.
      std::optional<PlanCell> entering;
      int64_t least = 0;
      for (int r = 1; r <= m; ++r)
        for (int c = 1; c <= n; ++c) {
          if (p.Plan[r][c] != kNoPlan) continue;
          const int64_t e = Value(p, r, c) - *known.u[r] - *known.v[c];
          if (e < least) least = e, entering = PlanCell{r, c};
        }
      if (!entering) {
        ASSERT_EQ(DeclareOptimal(p, run), OptimizeVerdict::Optimal);
        break;
      }
      const int64_t before = ModelCost(p);
      run.CursorRow = static_cast<int16_t>(entering->row);
      run.CursorColumn = static_cast<int16_t>(entering->column);
      ASSERT_EQ(PickOptimizeCell(p, run), OptimizeVerdict::CycleStarted);
      // The cycle: corners alternating along rows and columns, every one but the entering cell filled.
      const std::vector<transport::CycleCell> cycle = run.Cycle;
      ASSERT_GE(cycle.size(), 4u);
      ASSERT_EQ(cycle.size() % 2, 0u);
      int64_t theta = -1;
      for (std::size_t k = 1; k < cycle.size(); ++k) {
        const transport::CycleCell& a = cycle[k - 1];
        const transport::CycleCell& b = cycle[k];
        ASSERT_TRUE(k % 2 == 1 ? a.row == b.row : a.column == b.column) << k;
        ASSERT_NE(p.Plan[b.row][b.column], kNoPlan);
        ASSERT_EQ(b.plus, k % 2 == 0);
        if (!b.plus && (theta < 0 || p.Plan[b.row][b.column] < theta)) theta = p.Plan[b.row][b.column];
      }
      ASSERT_EQ(cycle.back().column, cycle.front().column);
      for (std::size_t k = 1; k < cycle.size(); ++k) {
        run.CursorRow = static_cast<int16_t>(cycle[k].row);
        run.CursorColumn = static_cast<int16_t>(cycle[k].column);
        ASSERT_EQ(PickOptimizeCell(p, run), k + 1 < cycle.size() ? OptimizeVerdict::Right : OptimizeVerdict::CycleClosed);
      }
      OptimizeVerdict v = EnterTheta(p, run, static_cast<int>(theta));
      if (v == OptimizeVerdict::ChooseLeaving) {
        for (std::size_t k = 1; k < cycle.size(); ++k)
          if (!cycle[k].plus && p.Plan[cycle[k].row][cycle[k].column] == theta) {
            run.CursorRow = static_cast<int16_t>(cycle[k].row);
            run.CursorColumn = static_cast<int16_t>(cycle[k].column);
            break;
          }
        v = PickOptimizeCell(p, run);
      }
      ASSERT_EQ(v, OptimizeVerdict::Shifted);
      ASSERT_EQ(ModelCost(p), before + theta * least);
    }
    EXPECT_EQ(ModelCost(p), optimum);
    EXPECT_EQ(model::Value(PlanCost(p)), optimum);
    const ShortString verdict = OptimalVerdictText(PlanCost(p), run.Iterations);
    const bool saysM = verdict.view().find(Text(TextId::ProhibitedOptimumText)) != std::string_view::npos;
    EXPECT_EQ(saysM, optimum >= kM);
    (optimum >= kM ? needsM : avoidsM) += 1;
  }
  EXPECT_GT(withMPotentials, 100);
  EXPECT_GT(needsM, 5);
  EXPECT_GT(avoidsM, 50);
}

// --- Texts ----------------------------------------------------------------------------------

// What the student types for a potential: a number, or a·M + b as a textbook writes it.
TEST(ProhibitedRoutes, APotentialIsTypedAsATextbookWritesIt) {
  struct Case {
    std::string_view typed;
    std::optional<Cost> value;
  };
  const Case cases[] = {
      {"5", Cost(5)},           {"-12", Cost(-12)},     {"M", Cost(1, 0)},        {"M+5", Cost(1, 5)},
      {"-M+2", Cost(-1, 2)},    {"2M-1", Cost(2, -1)},  {" 2 M - 1 ", Cost(2, -1)}, {"m+5", Cost(1, 5)},
      {"М+5"_cp, Cost(1, 5)},   {"-м"_cp, Cost(-1, 0)}, {"-3M", Cost(-3, 0)},     {"M5", std::nullopt},
      {"5M5", std::nullopt},    {"MM", std::nullopt},   {"", std::nullopt},       {"+", std::nullopt},
      {"x", std::nullopt},      {"M+", std::nullopt},   {"0M-3", std::nullopt},  // a slip, not -3
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCostEntry(c.typed), c.value) << c.typed;
  // The keys that open the prompt with themselves, on a header while potentials are due.
  OptimizeRun run;
  run.CursorRow = 2;
  run.CursorColumn = 0;
  for (KeyCode key : {KeyCode('M'), KeyCode('m'), KeyCode(0x8C), KeyCode(0xAC), KeyCode('7')})
    EXPECT_EQ(OptimizeActionOf(run, key), OptimizeAction::AskPotential) << key;
  run.CursorColumn = 1;
  EXPECT_EQ(OptimizeActionOf(run, KeyCode('M')), OptimizeAction::None);
  // The stepping stone's net change likewise, and only when one is asked for.
  StoneRun stone;
  EXPECT_EQ(StoneActionOf(stone, KeyCode('M')), StoneAction::None);
  stone.Step = StoneStep::Change;
  for (KeyCode key : {KeyCode('M'), KeyCode(0xAC), KeyCode('3')}) EXPECT_EQ(StoneActionOf(stone, key), StoneAction::AskChange);
}

// Costs in the boxes: 32 bits whole, M·q + … with M; the box of a cell that is not negative
// names an estimate with M.
TEST(ProhibitedRoutes, CostsAndEstimatesInTheBoxes) {
  struct Case {
    Cost cost;
    std::string_view shown;
  };
  for (const Case& c : {Case{Cost(0), "0"}, Case{Cost(152535), "152535"}, Case{Cost(327637233), "327637233"},
                        Case{Cost(50, 1230), "50M + 1230"}, Case{Cost(1, 5), "M + 5"}, Case{Cost(20, 0), "20M"}})
    EXPECT_EQ(PlanCostFigure(c.cost).view(), c.shown);
  EXPECT_EQ(NewCostText(Cost(50, 1230)), "План улучшен.\rНовая стоимость : ~50M + 1230~"_cp);
  EXPECT_EQ(OptimalVerdictText(Cost(5, 10), 1),
            ShortString("План оптимален!\r\rСтоимость : ~5M + 10~\rИтераций : 1\r\r"_cp) + Text(TextId::ProhibitedOptimumText));
  EXPECT_EQ(OptimalVerdictText(Cost(152535), 2), "План оптимален!\r\rСтоимость : ~152535~\rИтераций : 2"_cp);
  EXPECT_EQ(NotNegativeText(Cost(3)), ShortString(Text(TextId::NotNegativeText)));
  EXPECT_EQ(NotNegativeText(Cost(1, -3)), ShortString(Text(TextId::NotNegativeText)) + "\rc - u - v = M-3");
}

// The help's example of prohibited routes, worked by hand: the help's plan (195) with A1/B2
// costing M. The potentials typed as the help gives them are right, A1/B1's estimate -M-1
// enters, A2/B2's 7 does not; the stepping stone sums A1/B1's loop to the same -M-1.
TEST(ProhibitedRoutes, TheHelpsExampleWithM) {
  TransportProblem p = support::MakeProblem({{3, 1, 4}, {2, 5, 1}, {6, 2, 3}}, {30, 40, 30}, {20, 45, 35});
  support::SetPlan(p, {{1, 2, 30}, {2, 1, 5}, {2, 3, 35}, {3, 1, 15}, {3, 2, 15}});
  p.Cost[1][2] = Cost::M();
  ASSERT_EQ(PlanCost(p), Cost(30, 165));
  struct Potential {
    bool row;
    int index;
    std::string_view typed;  // as the help writes it
  };
  // u = 0, -M-2, -M+2; v = M+4, M, M+3, in the order the filled cells give them.
  const Potential potentials[] = {{false, 2, "M"}, {true, 3, "-M+2"}, {false, 1, "M+4"}, {true, 2, "-M-2"}, {false, 3, "M+3"}};
  OptimizeRun run;
  for (const Potential& k : potentials) {
    run.CursorRow = static_cast<int16_t>(k.row ? k.index : 0);
    run.CursorColumn = static_cast<int16_t>(k.row ? 0 : k.index);
    const std::optional<Cost> typed = ParseCostEntry(k.typed);
    ASSERT_TRUE(typed) << k.typed;
    EXPECT_NE(EnterPotential(p, run, *typed), OptimizeVerdict::WrongPotential) << k.typed;
  }
  ASSERT_EQ(run.Step, OptimizeStep::Estimates);
  EXPECT_EQ(run.Errors, 0);
  run.CursorRow = 2, run.CursorColumn = 2;
  EXPECT_EQ(PickOptimizeCell(p, run), OptimizeVerdict::NotNegative);
  run.CursorRow = 1, run.CursorColumn = 1;
  EXPECT_EQ(PickOptimizeCell(p, run), OptimizeVerdict::CycleStarted);

  StoneRun stone;
  auto walk = [&](std::vector<PlanCell> loop) {
    for (const PlanCell& c : loop) {
      stone.CursorRow = static_cast<int16_t>(c.row);
      stone.CursorColumn = static_cast<int16_t>(c.column);
      PickStoneCell(p, stone);
    }
    ASSERT_EQ(stone.Step, StoneStep::Change);
  };
  walk({{1, 1}, {1, 2}, {3, 2}, {3, 1}});
  EXPECT_EQ(StoneHint(p, stone), "Изменение стоимости по циклу:\r3-M+2-6=-M-1"_cp);
  EXPECT_EQ(EnterChange(p, stone, *ParseCostEntry("-M-1")), StoneVerdict::NegativeChange);
  walk({{2, 2}, {2, 1}, {3, 1}, {3, 2}});
  EXPECT_EQ(EnterChange(p, stone, 7), StoneVerdict::Evaluated);
  EXPECT_EQ(stone.Errors, 0);
}

}  // namespace
