// The stepping-stone exercise judged against a model written here: loops found by striking
// out the cells alone in their row or column, net changes summed by hand and compared with
// estimates from potentials solved here, θ and the leaving cells, the optimum against a
// min-cost flow and against the library's potentials; the help's worked example step by step;
// the hint and explanation texts.
#include "trainer/steppingstone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "../transport/model.h"
#include "support/plans.h"
#include "trainer/bridge.h"
#include "trainer/methods.h"
#include "transport/northwest.h"
#include "transport/minelement.h"
#include "transport/potentials.h"

namespace {

using namespace support;
using Cells = std::vector<std::pair<int, int>>;

// --- The model ---------------------------------------------------------------------------------

struct Model {
  int m = 0, n = 0;
  std::vector<std::vector<int>> cost;  // from 1
  std::map<std::pair<int, int>, int> plan;  // the filled cells, basic zeros included

  explicit Model(const TransportProblem& p) : m(p.SupplierCount), n(p.ConsumerCount) {
    cost.assign(static_cast<std::size_t>(m + 1), std::vector<int>(static_cast<std::size_t>(n + 1)));
    for (int r = 1; r <= m; ++r)
      for (int c = 1; c <= n; ++c) {
        cost[r][c] = p.Cost[r][c].units;
        if (p.Plan[r][c] >= 0) plan[{r, c}] = p.Plan[r][c];
      }
  }
  int Cost(std::pair<int, int> c) const { return cost[c.first][c.second]; }

  // The loop of an empty cell: the filled cells and it, less every cell alone in its row or
  // column until none is; then walked from the cell along its row, along a column, by turns.
  Cells Loop(std::pair<int, int> cell) const {
    std::set<std::pair<int, int>> core{cell};
    for (const auto& [c, q] : plan) core.insert(c);
    for (bool struck = true; struck;) {
      struck = false;
      for (auto it = core.begin(); it != core.end(); ++it) {
        const auto inRow = std::count_if(core.begin(), core.end(), [&](auto& o) { return o.first == it->first; });
        const auto inColumn = std::count_if(core.begin(), core.end(), [&](auto& o) { return o.second == it->second; });
        if (inRow < 2 || inColumn < 2) {
          core.erase(it);
          struck = true;
          break;
        }
      }
    }
    Cells loop{cell};
    for (bool alongRow = true;; alongRow = !alongRow) {
      const auto at = loop.back();
      const auto next = std::find_if(core.begin(), core.end(), [&](auto& o) {
        return o != at && (alongRow ? o.first == at.first : o.second == at.second);
      });
      if (*next == cell) break;
      loop.push_back(*next);
    }
    return loop;
  }
  int Change(const Cells& loop) const {
    int s = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) s += (i % 2 == 0 ? 1 : -1) * Cost(loop[i]);
    return s;
  }
  // c − u − v with u1 = 0 and u + v = c in the filled cells.
  int Estimate(std::pair<int, int> cell) const {
    std::vector<std::optional<int>> u(static_cast<std::size_t>(m + 1)), v(static_cast<std::size_t>(n + 1));
    u[1] = 0;
    for (bool found = true; found;) {
      found = false;
      for (const auto& [c, q] : plan) {
        if (u[c.first] && !v[c.second]) v[c.second] = Cost(c) - *u[c.first], found = true;
        if (v[c.second] && !u[c.first]) u[c.first] = Cost(c) - *v[c.second], found = true;
      }
    }
    return Cost(cell) - *u[cell.first] - *v[cell.second];
  }
  Cells Empty() const {
    Cells e;
    for (int r = 1; r <= m; ++r)
      for (int c = 1; c <= n; ++c)
        if (!plan.contains({r, c})) e.push_back({r, c});
    return e;
  }
  int Theta(const Cells& loop) const {
    int t = INT32_MAX;
    for (std::size_t i = 1; i < loop.size(); i += 2) t = std::min(t, plan.at(loop[i]));
    return t;
  }
  Cells Leaving(const Cells& loop) const {
    Cells l;
    for (std::size_t i = 1; i < loop.size(); i += 2)
      if (plan.at(loop[i]) == Theta(loop)) l.push_back(loop[i]);
    return l;
  }
  void Shift(const Cells& loop, std::pair<int, int> leaving) {
    const int t = Theta(loop);
    for (std::size_t i = 0; i < loop.size(); ++i) plan[loop[i]] += i % 2 == 0 ? t : -t;
    plan.erase(leaving);
  }
  int64_t PlanCost() const {
    int64_t s = 0;
    for (const auto& [c, q] : plan) s += int64_t{Cost(c)} * q;
    return s;
  }
};

// --- Driving the exercise's functions ------------------------------------------------------

StoneVerdict PickAt(TransportProblem& p, StoneRun& run, std::pair<int, int> cell) {
  run.CursorRow = static_cast<int16_t>(cell.first);
  run.CursorColumn = static_cast<int16_t>(cell.second);
  return PickStoneCell(p, run);
}

// A random problem of 2..6 rows and columns with its north-west or minimal-element plan and
// the basic zeros a degenerate one needs, as the exercise starts from it.
TransportProblem RandomStart(std::mt19937& rng) {
  std::uniform_int_distribution<int> size(2, 6), cost(1, 9), amount(1, 6);
  const int m = size(rng), n = size(rng);
  std::vector<std::vector<int>> costs(static_cast<std::size_t>(m), std::vector<int>(static_cast<std::size_t>(n)));
  for (auto& row : costs)
    for (int& c : row) c = cost(rng);
  // Amounts in tens, the last demand balancing (it may be topped up by the stocks): ties and
  // degenerate plans come often.
  std::vector<int> stocks(static_cast<std::size_t>(m)), demands(static_cast<std::size_t>(n));
  int total = 0;
  for (int& s : stocks) total += s = 10 * amount(rng);
  int left = total;
  for (int c = 0; c < n - 1; ++c) {
    demands[static_cast<std::size_t>(c)] = std::min(left - 10 * (n - 1 - c), 10 * amount(rng));
    if (demands[static_cast<std::size_t>(c)] < 10) demands[static_cast<std::size_t>(c)] = 10, stocks[0] += 10, total += 10, left += 10;
    left -= demands[static_cast<std::size_t>(c)];
  }
  demands.back() = left;
  TransportProblem p = MakeProblem(costs, stocks, demands);
  const transport::Problem q = AsProblem(p);
  transport::Plan plan = rng() % 2 ? transport::NorthWestPlan(q) : transport::MinimalElementPlan(q);
  EXPECT_TRUE(transport::AddBasicZeros(q, plan));
  TakePlan(p, plan);
  return p;
}

// Every iteration: each empty cell in a shuffled order, its loop marked either way round and
// its change typed, some of them wrong first; F9 too early; the most negative cell entered
// with a wrong θ first and any leaving cell. Every verdict and the errors against the model.
TEST(SteppingStoneExercise, JudgedLikeTheModelOverManyProblemsToTheOptimum) {
  std::mt19937 rng(37);
  int iterations = 0, degenerate = 0, choices = 0;
  for (int problem = 0; problem < 400; ++problem) {
    TransportProblem p = RandomStart(rng);
    const TransportProblem start = p;
    Model model(p);
    for (int r = 1; r <= p.SupplierCount; ++r)
      for (int c = 1; c <= p.ConsumerCount; ++c) degenerate += p.Plan[r][c] == 0;
    StoneRun run;
    int errors = 0;
    for (int iteration = 0;; ++iteration) {
      ASSERT_LT(iteration, 100);
      Cells empty = model.Empty();
      std::shuffle(empty.begin(), empty.end(), rng);
      for (std::size_t k = 0; k < empty.size(); ++k) {
        const auto cell = empty[k];
        const Cells loop = model.Loop(cell);
        const int change = model.Change(loop);
        ASSERT_EQ(change, model.Estimate(cell)) << "the net change is the potentials' estimate";
        if (k == 1 && rng() % 2) {
          ASSERT_EQ(DeclareStoneOptimal(p, run), StoneVerdict::NotAllEvaluated);
          ++errors;
        }
        ASSERT_EQ(PickAt(p, run, cell), StoneVerdict::LoopStarted);
        Cells way(loop.begin() + 1, loop.end());
        if (rng() % 2) std::reverse(way.begin(), way.end());
        for (std::size_t i = 0; i < way.size(); ++i)
          ASSERT_EQ(PickAt(p, run, way[i]), i + 1 < way.size() ? StoneVerdict::Right : StoneVerdict::LoopClosed);
        if (rng() % 4 == 0) {
          ASSERT_EQ(EnterChange(p, run, transport::Cost(-change)), change == 0 ? StoneVerdict::Evaluated : StoneVerdict::WrongChange);
          errors += change != 0;
          if (change == 0) continue;
        }
        ASSERT_EQ(EnterChange(p, run, transport::Cost(change)),
                  change < 0 ? StoneVerdict::NegativeChange : StoneVerdict::Evaluated);
        ASSERT_EQ(StoneChange(run, cell.first, cell.second), transport::Cost(change));
      }
      ASSERT_TRUE(AllEvaluated(p, run));
      const auto best = std::min_element(empty.begin(), empty.end(), [&](auto a, auto b) {
        return model.Estimate(a) < model.Estimate(b) || (model.Estimate(a) == model.Estimate(b) && a < b);
      });
      if (best == empty.end() || model.Estimate(*best) >= 0) {
        ASSERT_EQ(DeclareStoneOptimal(p, run), StoneVerdict::Optimal);
        break;
      }
      ASSERT_EQ(DeclareStoneOptimal(p, run), StoneVerdict::NotOptimal);
      ++errors;
      // A cell of a change that is not negative may not enter.
      if (const auto other = std::find_if(empty.begin(), empty.end(), [&](auto c) { return model.Estimate(c) >= 0; });
          other != empty.end()) {
        ASSERT_EQ(PickAt(p, run, *other), StoneVerdict::NotNegative);
        ++errors;
      }
      ASSERT_EQ(PickAt(p, run, *best), StoneVerdict::Entering);
      const Cells loop = model.Loop(*best);
      const int theta = model.Theta(loop);
      ASSERT_EQ(EnterStoneTheta(p, run, theta + 1), StoneVerdict::WrongTheta);
      ++errors;
      const Cells leaving = model.Leaving(loop);
      const auto leaves = leaving[rng() % leaving.size()];
      if (leaving.size() == 1) {
        ASSERT_EQ(EnterStoneTheta(p, run, theta), StoneVerdict::Shifted);
      } else {
        ++choices;
        ASSERT_EQ(EnterStoneTheta(p, run, theta), StoneVerdict::ChooseLeaving);
        ASSERT_EQ(PickAt(p, run, *best), StoneVerdict::WrongLeaving);
        ++errors;
        ASSERT_EQ(PickAt(p, run, leaves), StoneVerdict::Shifted);
      }
      model.Shift(loop, leaves);
      ++iterations;
      ASSERT_EQ(PlanCost(p), model.PlanCost());
      ASSERT_EQ(run.Iterations, iteration + 1);
    }
    EXPECT_EQ(run.Errors, errors);
    // The optimum of a min-cost flow, the potentials' and the method's own.
    EXPECT_EQ(PlanCost(p), model::MinCostFlow(model::FromProblem(AsProblem(p))));
    transport::Plan potentials = AsPlan(start);
    ASSERT_GE(transport::OptimizePlan(AsProblem(start), potentials, 1000), 0);
    EXPECT_EQ(PlanCost(p), transport::PlanCost(AsProblem(start), potentials).units);
    TransportProblem own = start;
    StoneOptimum(own);
    EXPECT_EQ(PlanCost(own), PlanCost(p));
  }
  // The cases the loop above must have met.
  EXPECT_GT(iterations, 400);
  EXPECT_GT(degenerate, 20);
  EXPECT_GT(choices, 10);
}

// The steps of a loop that are no error, or another one.
TEST(SteppingStoneExercise, WrongCellsOfALoop) {
  TransportProblem p = MakeProblem({{3, 1, 4}, {2, 5, 1}, {6, 2, 3}}, {30, 40, 30}, {20, 45, 35});
  SetPlan(p, {{1, 2, 30}, {2, 1, 5}, {2, 3, 35}, {3, 1, 15}, {3, 2, 15}});
  struct Case {
    std::pair<int, int> cell;
    StoneVerdict verdict;
    int errors;
  };
  // A1/B1's loop: A1/B1 A1/B2 A3/B2 A3/B1.
  const Case cases[] = {
      {{1, 2}, StoneVerdict::BasicCell, 1},   {{1, 1}, StoneVerdict::LoopStarted, 1},
      {{1, 1}, StoneVerdict::AlreadyMarked, 1}, {{2, 1}, StoneVerdict::NotOnLoop, 2},
      {{3, 2}, StoneVerdict::OutOfOrder, 3},  {{3, 1}, StoneVerdict::Right, 3},  // the column first
      {{1, 2}, StoneVerdict::OutOfOrder, 4},  {{3, 2}, StoneVerdict::Right, 4},
      {{3, 1}, StoneVerdict::AlreadyMarked, 4}, {{1, 2}, StoneVerdict::LoopClosed, 4},
  };
  StoneRun run;
  for (const Case& c : cases) {
    EXPECT_EQ(PickAt(p, run, c.cell), c.verdict) << c.cell.first << "/" << c.cell.second;
    EXPECT_EQ(run.Errors, c.errors);
  }
  EXPECT_EQ(CycleMark(run, 1, 1), '+');
  EXPECT_EQ(CycleMark(run, 3, 1), '-');
  EXPECT_EQ(CycleMark(run, 3, 2), '+');
  EXPECT_EQ(CycleMark(run, 1, 2), '-');
  EXPECT_EQ(CycleMark(run, 2, 1), 0);
}

// The help's example: the double-preference plan (195) of the problem of the help's first
// topic, its four changes, A1/B1 entering with θ 15, then the optimum 165; with what F2 and
// Explain say on the way.
TEST(SteppingStoneExercise, TheHelpsWorkedExample) {
  TransportProblem p = MakeProblem({{3, 1, 4}, {2, 5, 1}, {6, 2, 3}}, {30, 40, 30}, {20, 45, 35});
  SetPlan(p, {{1, 2, 30}, {2, 1, 5}, {2, 3, 35}, {3, 1, 15}, {3, 2, 15}});
  ASSERT_EQ(PlanCost(p), 195);
  StoneRun run;
  EXPECT_EQ(StoneHint(p, run), "Оцените клетку A1/B1\rA1/B1+ A1/B2- A3/B2+ A3/B1-"_cp);
  struct Evaluation {
    std::pair<int, int> cell;
    Cells way;
    int change;
    const char* sum;
  };
  const Evaluation first[] = {
      {{1, 1}, {{1, 2}, {3, 2}, {3, 1}}, -2, "3-1+2-6=-2"},
      {{1, 3}, {{2, 3}, {2, 1}, {3, 1}, {3, 2}, {1, 2}}, 0, "4-1+2-6+2-1=0"},  // the column first
      {{2, 2}, {{2, 1}, {3, 1}, {3, 2}}, 7, "5-2+6-2=7"},
      {{3, 3}, {{3, 1}, {2, 1}, {2, 3}}, -2, "3-6+2-1=-2"},
  };
  for (const Evaluation& e : first) {
    ASSERT_EQ(PickAt(p, run, e.cell), StoneVerdict::LoopStarted);
    for (const auto& c : e.way) PickAt(p, run, c);
    ASSERT_EQ(run.Step, StoneStep::Change);
    // The sum is said in the loop's order as it was marked.
    EXPECT_EQ(StoneHint(p, run), ShortString("Изменение стоимости по циклу:\r"_cp) + e.sum);
    EXPECT_EQ(EnterChange(p, run, e.change + 1), StoneVerdict::WrongChange);
    EXPECT_EQ(EnterChange(p, run, e.change), e.change < 0 ? StoneVerdict::NegativeChange : StoneVerdict::Evaluated);
  }
  EXPECT_EQ(run.Errors, 4);
  EXPECT_EQ(StoneHint(p, run), "A1/B1 - изменение -2\rКлетка улучшит план:\rEnter на ней - ввести её в план."_cp);
  EXPECT_EQ(DeclareStoneOptimal(p, run), StoneVerdict::NotOptimal);
  EXPECT_EQ(StoneExplain(p, run, StoneVerdict::NotOptimal), "Верно: A1/B1 - изменение -2"_cp);
  EXPECT_EQ(PickAt(p, run, {2, 2}), StoneVerdict::NotNegative);
  EXPECT_EQ(PickAt(p, run, {1, 1}), StoneVerdict::Entering);
  EXPECT_EQ(StoneHint(p, run), "Тета - наименьшая перевозка\rв клетках \"-\": 15"_cp);
  EXPECT_EQ(EnterStoneTheta(p, run, 30), StoneVerdict::WrongTheta);
  EXPECT_EQ(StoneExplain(p, run, StoneVerdict::WrongTheta), "Верно: 15 - наименьшая перевозка в клетках \"-\""_cp);
  EXPECT_EQ(EnterStoneTheta(p, run, 15), StoneVerdict::Shifted);
  EXPECT_EQ(PlanString(p), " 15 15 -1 | 5 -1 35 | -1 30 -1 |");
  EXPECT_EQ(PlanCost(p), 165);
  EXPECT_EQ(run.Errors, 7);
  // The second iteration: F9 before every cell, then A1/B3 2, A2/B2 5, A3/B1 2, A3/B3 0.
  EXPECT_EQ(DeclareStoneOptimal(p, run), StoneVerdict::NotAllEvaluated);
  EXPECT_EQ(StoneExplain(p, run, StoneVerdict::NotAllEvaluated), "Верно: не оценена A1/B3 (и еще 3)"_cp);
  const Evaluation second[] = {
      {{1, 3}, {{1, 1}, {2, 1}, {2, 3}}, 2, ""},
      {{2, 2}, {{2, 1}, {1, 1}, {1, 2}}, 5, ""},
      {{3, 1}, {{3, 2}, {1, 2}, {1, 1}}, 2, ""},
      {{3, 3}, {{3, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 3}}, 0, ""},
  };
  for (const Evaluation& e : second) {
    ASSERT_EQ(PickAt(p, run, e.cell), StoneVerdict::LoopStarted);
    for (const auto& c : e.way) ASSERT_NE(PickAt(p, run, c), StoneVerdict::NotOnLoop);
    EXPECT_EQ(EnterChange(p, run, e.change), StoneVerdict::Evaluated);
  }
  EXPECT_EQ(StoneHint(p, run), "Все свободные клетки оценены,\rотрицательных изменений нет:\rплан оптимален - F9."_cp);
  EXPECT_EQ(DeclareStoneOptimal(p, run), StoneVerdict::Optimal);
  EXPECT_EQ(run.Errors, 8);
  EXPECT_EQ(run.Iterations, 1);
}

// Texts of loops and sums: terms with M in parentheses, long ones over several lines.
TEST(SteppingStoneExercise, LoopAndSumTexts) {
  TransportProblem p = MakeProblem({{3, 1}, {2, 5}}, {10, 10}, {10, 10});
  const std::vector<transport::CycleCell> loop = {{1, 1, true}, {1, 2, false}, {2, 2, true}, {2, 1, false}};
  EXPECT_EQ(LoopText(loop), "A1/B1+ A1/B2- A2/B2+ A2/B1-"_cp);
  EXPECT_EQ(ChangeSumText(p, loop), "3-1+5-2=5");
  std::vector<transport::CycleCell> longLoop;
  for (int i = 0; i < 6; ++i) longLoop.push_back({1 + i % 2, 1 + (i + 1) / 2 % 2, i % 2 == 0});
  EXPECT_EQ(LoopText(longLoop), "A1/B1+ A2/B2- A1/B2+ A2/B1- A1/B1+\rA2/B2-"_cp);
}

TEST(SteppingStoneExercise, TheImproveSettingNamesAMethodOfTheTable) {
  const std::pair<const char*, bool> cases[] = {
      {"SteppingStone", true}, {" steppingstone ", true}, {"POTENTIALS", true}, {"Simplex", false}, {"", false},
      {"stepping stone", false},
  };
  for (const auto& [name, valid] : cases) EXPECT_EQ(BuiltInImproveNameValid(name), valid) << name;
}

}  // namespace
