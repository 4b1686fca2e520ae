/*
 * Checks the rules of two plan-building exercises: north-west, where a single cell is due at a
 * time, and double preference, where a cell must be the cheapest open one of its row and column.
 * ExerciseActionOf turns a key and the cursor into an action; a wrong-cell or an answer function
 * then judges the move. Progress lives in a TransportProblem (stocks, demands, plan) and a PlanRun
 * (cursor, drawn highlight, error count). Both change in place, so tests that place several
 * quantities depend on their order. The remaining tests pin the stored result, the box texts and
 * the highlight steps.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "trainer/doublepref.h"
#include "trainer/exercise.h"
#include "trainer/northwest.h"
#include "trainer/summary.h"
#include "dialogs/setbox.h"
#include "trainer/bridge.h"
#include "support/plans.h"
#include "support/sessiontest.h"
#include "support/trainerprint.h"
#include "trainer/problem.h"

namespace {

using namespace support;

// --- North-west ---------------------------------------------------------------------------

// A 7 x 5 table whose north-west cell is (row, column): the rows above it shipped, the
// columns left of it met.
TransportProblem NorthWestDueAt(int row, int column) {
  // Seven stocks of 100 and five demands of 140 both total 700. Zeroing some of them upsets that
  // balance, which does not matter here: the due cell is found from the rows and columns that
  // still have something left.
  std::vector<int> stocks(7, 100), demands(5, 140);
  // Rows and columns are counted from 1 in the problem but from 0 in these vectors. Row 2 thus
  // clears index 0 alone, and column 3 clears indexes 0 and 1.
  for (int r = 0; r < row - 1; ++r) stocks[static_cast<std::size_t>(r)] = 0;
  for (int c = 0; c < column - 1; ++c) demands[static_cast<std::size_t>(c)] = 0;
  return MakeProblem(std::vector<std::vector<int>>(7, std::vector<int>(5, 1)), stocks, demands);
}

// One key press with the cursor on a 1-based cell, and the action it must lead to.
struct NwKeyCase {
  int cursorRow, cursorColumn;
  KeyCode key;
  ExerciseAction expected;
};

// Enter and the digits depend on the cell: on the due cell they ask for a quantity, elsewhere they
// give WrongCell. Esc and the idle kKeyNone give the same action on and off the due cell. The
// characters '/' and ':' sit just below '0' and just above '9', so they catch a digit range that
// is one too wide.
TEST(NorthWestTest, KeysAskForWhatTheirCellAllows) {
  // The due cell is (2, 3) throughout.
  const NwKeyCase cases[] = {
      {2, 3, kKeyNone, ExerciseAction::Reselect},     {1, 1, kKeyNone, ExerciseAction::Reselect},
      {2, 3, kKeyEnter, ExerciseAction::AskQuantity}, {2, 2, kKeyEnter, ExerciseAction::WrongCell},
      {3, 3, kKeyEnter, ExerciseAction::WrongCell},   {2, 3, '0', ExerciseAction::AskNumber},
      {2, 3, '5', ExerciseAction::AskNumber},         {2, 3, '9', ExerciseAction::AskNumber},
      {1, 3, '9', ExerciseAction::WrongCell},         {2, 3, '/', ExerciseAction::None},
      {2, 3, ':', ExerciseAction::None},              {2, 3, 'a', ExerciseAction::None},
      {2, 3, kKeyEsc, ExerciseAction::ConfirmStop},   {5, 1, kKeyEsc, ExerciseAction::ConfirmStop},
      {2, 3, kKeyAltF10, ExerciseAction::StopSilently}, {2, 3, kKeyPgUp, ExerciseAction::None},
      {2, 3, kKeyPgDn, ExerciseAction::None},         {2, 3, kKeyF10, ExerciseAction::None},
      {2, 3, kKeySpace, ExerciseAction::None},
  };
  for (const NwKeyCase& k : cases) {
    // A fresh run for each case keeps the cursor and error count of one case out of the next.
    PlanRun run;
    run.CursorRow = static_cast<int16_t>(k.cursorRow);
    run.CursorColumn = static_cast<int16_t>(k.cursorColumn);
    EXPECT_EQ(ExerciseActionOf(kNorthWestRules, NorthWestDueAt(2, 3), run, k.key), k.expected)
        << "key " << k.key << " at " << k.cursorRow << "," << k.cursorColumn;
  }
  // The digit that opens the number prompt also has a value, so the character code must become 0
  // to 9.
  EXPECT_EQ(DigitOf('0'), 0);
  EXPECT_EQ(DigitOf('7'), 7);
}

// The cursor cell, the due cell and the error count before the call, then the fault expected and
// whether the error shape is to be selected.
struct NwWrongCellCase {
  int cursorRow, cursorColumn, dueRow, dueColumn, errorsBefore;
  CellFault fault;
  bool shape;
};

// A cell above the due row or left of the due column is AlreadyShipped; what remains is NotYetDue.
// With (2, 2) due, (3, 1) lies below but its column 1 is done, so it counts as shipped. The shape
// depends on the count after this error: 8 becomes 9 and gives none, 9 becomes 10 and gives it,
// and 40 becomes 41 and still does.
TEST(NorthWestTest, WrongCellsCountAndSayWhichSideOfTheDueCellTheyAre) {
  const NwWrongCellCase cases[] = {
      {1, 1, 2, 3, 0, CellFault::AlreadyShipped, false},  // left and above
      {3, 1, 2, 2, 0, CellFault::AlreadyShipped, false},  // below, but in a done column
      {1, 4, 2, 3, 0, CellFault::AlreadyShipped, false},  // right, but in a done row
      {2, 4, 2, 3, 0, CellFault::NotYetDue, false},       // right of the due cell
      {3, 3, 2, 3, 0, CellFault::NotYetDue, false},       // below it
      {7, 5, 2, 3, 0, CellFault::NotYetDue, false},
      {2, 4, 2, 3, 8, CellFault::NotYetDue, false},       // 9 errors: not yet
      {2, 4, 2, 3, 9, CellFault::NotYetDue, true},        // the tenth
      {1, 1, 2, 3, 10, CellFault::AlreadyShipped, true},  // and every one after
      {1, 1, 2, 3, 40, CellFault::AlreadyShipped, true},
  };
  for (const NwWrongCellCase& k : cases) {
    PlanRun run;
    run.CursorRow = static_cast<int16_t>(k.cursorRow);
    run.CursorColumn = static_cast<int16_t>(k.cursorColumn);
    run.Errors = static_cast<int16_t>(k.errorsBefore);
    WrongCellVerdict v = NorthWestWrongCell(NorthWestDueAt(k.dueRow, k.dueColumn), run);
    std::string at = std::to_string(k.cursorRow) + "," + std::to_string(k.cursorColumn) + " errors " +
                     std::to_string(k.errorsBefore);
    EXPECT_EQ(v.fault, k.fault) << at;
    EXPECT_EQ(v.selectErrorShape, k.shape) << at;
    // The call itself adds the error, so a caller must not count it a second time.
    EXPECT_EQ(run.Errors, k.errorsBefore + 1) << at;
    // Neither north-west fault leads to a question with several buttons; that is kept for closed
    // rows and columns in double preference.
    EXPECT_FALSE(FaultAsksChoice(v.fault));
  }
}

// Stock and demand of the due cell, the quantity typed and whether the prompt was given up, then
// the verdict and the error count it leaves.
struct NwAnswerCase {
  int stock, demand, answer;
  bool aborted;
  AnswerVerdict verdict;
  int errorsAfter;
};

// An aborted prompt or a negative answer is ignored before any comparison, so even the right
// quantity does not count when aborted. The stock comes next, then the demand: with 150 in stock
// and 100 wanted, 200 exceeds the stock (NoStock), 120 only the demand (TooMuch), and 50 is
// TooLittle. With 100 in stock and 150 wanted, 120 is already NoStock.
TEST(NorthWestTest, AnswersAreJudgedAgainstTheSmallerOfStockAndDemand) {
  const NwAnswerCase cases[] = {
      {150, 100, 100, false, AnswerVerdict::Accepted, 0},
      {150, 100, -1, false, AnswerVerdict::Ignored, 0},  // the menu gave no quantity
      {150, 100, -5, false, AnswerVerdict::Ignored, 0},
      {150, 100, 100, true, AnswerVerdict::Ignored, 0},  // a given-up prompt
      {150, 100, 7, true, AnswerVerdict::Ignored, 0},
      {150, 100, 0, false, AnswerVerdict::TooLittle, 1},
      {150, 100, 50, false, AnswerVerdict::TooLittle, 1},
      {150, 100, 120, false, AnswerVerdict::TooMuch, 1},   // above the demand, within the stock
      {150, 100, 150, false, AnswerVerdict::TooMuch, 1},
      {150, 100, 200, false, AnswerVerdict::NoStock, 1},   // above both: the stock question
      {100, 150, 120, false, AnswerVerdict::NoStock, 1},
      {100, 150, 99, false, AnswerVerdict::TooLittle, 1},
      {100, 150, 32767, false, AnswerVerdict::NoStock, 1},
      {100, 100, 100, false, AnswerVerdict::Accepted, 0},
  };
  for (const NwAnswerCase& k : cases) {
    // Due cell (1, 1) of a 2 x 2 problem, balanced by the second row and column.
    TransportProblem p = MakeProblem({{1, 2}, {3, 4}}, {k.stock, 500}, {k.demand, 500 + k.stock - k.demand});
    // Kept to show that a refused answer leaves stock and demand as they were.
    TransportProblem before = p;
    PlanRun run;
    // Pretends that the highlight is on screen at (1, 1), so that the checks below can tell
    // whether the answer dropped it.
    run.DrawnRow = 1;
    run.DrawnColumn = 1;
    // The second row and column still have quantities left after this placement, which is why a
    // right answer gives Accepted and not Completed.
    AnswerVerdict v = NorthWestAnswer(p, run, static_cast<int16_t>(k.answer), k.aborted);
    std::string at = "stock " + std::to_string(k.stock) + " demand " + std::to_string(k.demand) + " answer " +
                     std::to_string(k.answer) + (k.aborted ? " aborted" : "");
    EXPECT_EQ(v, k.verdict) << at;
    EXPECT_EQ(run.Errors, k.errorsAfter) << at;
    // An accepted quantity is written to the plan and taken off both the stock and the demand.
    // These three must change together, because the next due cell is worked out from what is left.
    if (v == AnswerVerdict::Accepted) {
      EXPECT_EQ(p.Plan[1][1], k.answer) << at;
      EXPECT_EQ(p.Stock[1], k.stock - k.answer) << at;
      EXPECT_EQ(p.Demand[1], k.demand - k.answer) << at;
      EXPECT_EQ(run.DrawnRow, kNoHighlight) << at;  // the highlight is drawn anew after the redraw
    } else {
      // An unplanned cell holds kNoPlan, which keeps it apart from a shipment of a real quantity.
      EXPECT_EQ(p.Plan[1][1], kNoPlan) << at;
      EXPECT_EQ(p.Stock[1], before.Stock[1]) << at;
      EXPECT_EQ(p.Demand[1], before.Demand[1]) << at;
      EXPECT_EQ(run.DrawnRow, 1) << at;
    }
  }
}

// After a placement the due cell leaves whichever row or column has run out. The third demand
// absorbs the difference to keep the totals equal: for 100 against 150 it is 250, and both sides
// sum to 700.
TEST(NorthWestTest, TheDueCellMovesDownRightOrDiagonally) {
  struct Case {
    int stock, demand, dueRow, dueColumn;
  };
  const Case cases[] = {
      {100, 150, 2, 1},  // the row runs out: one row down
      {150, 100, 1, 2},  // the column runs out: one column right
      {100, 100, 2, 2},  // both at once: diagonal, no zero shipment
  };
  for (const Case& k : cases) {
    TransportProblem p = MakeProblem({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {k.stock, 300, 300},
                                     {k.demand, 300, 300 + k.stock - k.demand});
    PlanRun run;
    // The smaller of stock and demand, 100 in all three cases, is the one quantity the north-west
    // rule accepts.
    int16_t q = LargestQuantity(p, 1, 1);
    EXPECT_EQ(NorthWestAnswer(p, run, q, false), AnswerVerdict::Accepted);
    EXPECT_EQ(NorthWestDueCell(p), (PlanCell{k.dueRow, k.dueColumn})) << k.stock << "/" << k.demand;
    // The other eight cells must stay unplanned. This matters most in the 100/100 case, where the
    // step to (2, 2) must not leave a zero shipment in (1, 2) or (2, 1).
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c)
        if (r != 1 || c != 1) {
          EXPECT_EQ(p.Plan[r][c], kNoPlan);
        }
  }
}

// Traced through: 100 at (1, 1) empties row 1 and leaves 50 wanted in column 1; 50 at (2, 1) meets
// that and leaves 150 in row 2; 150 at (2, 2) uses up both.
TEST(NorthWestTest, TheLastPlacementCompletesThePlan) {
  TransportProblem p = MakeProblem({{1, 2}, {3, 4}}, {100, 200}, {150, 150});
  PlanRun run;
  const int expected[][3] = {{1, 1, 100}, {2, 1, 50}, {2, 2, 150}};
  for (int i = 0; i < 3; ++i) {
    // An assertion that stops the test, since the later quantities only make sense if the due cell
    // has moved as expected.
    ASSERT_EQ(NorthWestDueCell(p), (PlanCell{expected[i][0], expected[i][1]}));
    EXPECT_FALSE(NorthWestComplete(p, run));
    // The run's cursor is never moved here, yet the quantities land in turn on three cells: the
    // answer goes to the due cell of the problem, not to the cursor.
    AnswerVerdict v = NorthWestAnswer(p, run, static_cast<int16_t>(expected[i][2]), false);
    EXPECT_EQ(v, i == 2 ? AnswerVerdict::Completed : AnswerVerdict::Accepted) << i;
  }
  EXPECT_TRUE(NorthWestComplete(p, run));
  EXPECT_EQ(run.Errors, 0);
}

// Both sides total 1000. The path runs diagonally with 500, 250, 100, 50 and 50 down to (5, 5),
// then places the last 50 at (6, 5). All demands are met by then, so row 7 is never reached.
TEST(NorthWestTest, AZeroStockLastSupplierNeverBecomesDue) {
  // Seven suppliers, the last with nothing to ship: the demands are met first.
  TransportProblem p = MakeProblem({{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1},
                                    {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}},
                                   {500, 250, 100, 50, 50, 50, 0}, {500, 250, 100, 50, 100});
  PlanRun run;
  AnswerVerdict v = AnswerVerdict::Accepted;
  // Completed ends the loop, and so does any refusal, which the check after it would then report.
  while (v == AnswerVerdict::Accepted) {
    const PlanCell due = NorthWestDueCell(p).value();
    ASSERT_LT(due.row, 7);
    v = NorthWestAnswer(p, run, LargestQuantity(p, due.row, due.column), false);
  }
  EXPECT_EQ(v, AnswerVerdict::Completed);
  for (int c = 1; c <= 5; ++c) EXPECT_EQ(p.Plan[7][c], kNoPlan);
}

// The answer verdict carries no shape flag, so the tenth error can pass without the shape.
// North-west makes up for it because its condition is ten or more, not exactly ten.
TEST(NorthWestTest, WrongQuantitiesCountButLeaveTheShapeToWrongCells) {
  // 9 errors, a wrong quantity makes 10 and says nothing of the shape; the next wrong cell does.
  TransportProblem p = MakeProblem({{1, 2}, {3, 4}}, {100, 200}, {150, 150});
  PlanRun run;
  run.Errors = 9;
  EXPECT_EQ(NorthWestAnswer(p, run, 0, false), AnswerVerdict::TooLittle);
  EXPECT_EQ(run.Errors, 10);
  run.CursorColumn = 2;
  // The cursor at (1, 2) is NotYetDue even against a default problem, and the count going from 10
  // to 11 is past the limit, so the shape is selected.
  EXPECT_EQ(NorthWestWrongCell(TransportProblem{}, run), (WrongCellVerdict{CellFault::NotYetDue, true}));
  EXPECT_EQ(run.Errors, 11);
}

// The error count is stored for all three endings, including the silent one. Only Stopped sets the
// unfinished flag: a silent stop with 5 errors is stored as 5 and not unfinished.
TEST(SummaryTest, EveryEndingStoresTheErrorsAndOnlyEscMarksUnfinished) {
  struct Case {
    ExerciseEnd end;
    int16_t errors;
    bool unfinished;
  };
  for (Case k : {Case{ExerciseEnd::Completed, 3, false}, Case{ExerciseEnd::Stopped, 0, true},
                 Case{ExerciseEnd::Stopped, 12, true}, Case{ExerciseEnd::StoppedSilently, 0, false},
                 Case{ExerciseEnd::StoppedSilently, 5, false}}) {
    MethodResultEntry e;
    ApplyToResult(e, {ExerciseEventKind::End, nullptr, nullptr, k.errors, k.end});
    EXPECT_EQ(e, (MethodResultEntry{k.errors, k.unfinished, true}));  // and that it ran
  }
}

// The question ends in a carriage return, and each button follows as one kItemMark and its
// caption. The Russian literals go through _cp so that they compare in the encoding the boxes use.
TEST(BoxTextTest, ChoiceQuestionsCarryAnEmptyLineAndOneButtonPerItem) {
  const std::string mark(1, kItemMark);
  EXPECT_EQ(NoStockChoiceText().str(), std::string("Откуда возьмете запасы ?\r"_cp) + mark + std::string("~И~з кармана"_cp) +
                                           mark + std::string("~Н~айду"_cp) + mark + std::string("~У~краду"_cp) + mark +
                                           std::string("~З~айму"_cp));
  EXPECT_EQ(WhereToChoiceText().str(), std::string("Куда будете перевозить ?\r"_cp) + mark + std::string("на~л~ево"_cp) +
                                           mark + std::string("на~п~раво"_cp) + mark + std::string("за ~б~угор"_cp) +
                                           mark + std::string("на ~Л~уну"_cp));
  // The two closed-cell faults reuse the question boxes, while the other faults give plain
  // messages with no buttons.
  EXPECT_EQ(CellFaultText(CellFault::ClosedRow), NoStockChoiceText());
  EXPECT_EQ(CellFaultText(CellFault::ClosedColumn), WhereToChoiceText());
  EXPECT_EQ(CellFaultText(CellFault::NotMinimum), "Это не минимум\rстоимости!"_cp);
  EXPECT_EQ(CellFaultText(CellFault::AlreadyShipped), "Перевозки для\rэтих пунктов\rВы уже осуществили..."_cp);
  EXPECT_EQ(CellFaultText(CellFault::NotYetDue), "Вы еще не распределили\rпредыдущие перевозки !"_cp);
}

// --- Double preference --------------------------------------------------------------------

// Costs chosen so that the cells (1,1) and (1,3) tie as the row's minimum and are each the
// cheapest of their column; (2,2) is the cheapest of its row but not of its column.
TransportProblem TieProblem() {
  // All stocks and demands are 100, so placing a full quantity closes one row and one column
  // together.
  return MakeProblem({{1, 5, 1}, {4, 2, 3}, {6, 1, 5}}, {100, 100, 100}, {100, 100, 100});
}

struct CrossCase {
  int row, column;
  bool passes;
};

// A cell passes when nothing in its row or column is strictly cheaper, so equal costs do not
// exclude each other. Cell (2, 2) costs 2 against 4 and 3 in its row, but the 1 at (3, 2) rules it
// out.
TEST(DoublePreferenceTest, CrossMinimumCellsAreTheCheapestOfRowAndColumn) {
  TransportProblem p = TieProblem();
  const CrossCase cases[] = {
      {1, 1, true},   // tie in row 1, cheapest of column 1
      {1, 3, true},   // the other of the tie
      {1, 2, false},  // neither
      {2, 2, false},  // cheapest of row 2, but (3,2) is cheaper in column 2
      {3, 2, true},
      {2, 1, false},
      {2, 3, false},
      {3, 3, false},
  };
  for (const CrossCase& k : cases)
    EXPECT_EQ(IsCrossMinimum(p, k.row, k.column), k.passes) << k.row << "," << k.column;
}

using DoublePreferenceSessionTest = support::SessionTest;

// A row without stock or a column without demand is closed. Its cells can never pass, and their
// costs are left out when open cells are compared. With row 1 and column 2 closed, four cells
// remain: 4 and 3 in row 2, 6 and 5 in row 3.
TEST_F(DoublePreferenceSessionTest, ClosedCellsNeitherPassNorCountAsCheaper) {
  Boot({.upTo = nullptr});
  TransportProblem p = TieProblem();
  p.Demand[2] = 0;  // column 2 closed
  p.Stock[1] = 0;   // row 1 closed: its cheap cells no longer count
  EXPECT_FALSE(IsCrossMinimum(p, 1, 1));
  EXPECT_FALSE(IsCrossMinimum(p, 3, 2));
  EXPECT_TRUE(IsCrossMinimum(p, 2, 3));   // row 2 open cells: 4, 3 ; column 3 open: 3, 5
  EXPECT_FALSE(IsCrossMinimum(p, 2, 1));  // 4 > 3 in its row
  // Its 5 beats the 6 in row 3, but the 3 above it in column 3 is still open and cheaper.
  EXPECT_FALSE(IsCrossMinimum(p, 3, 3));
  EXPECT_FALSE(IsCrossMinimum(p, 3, 1));  // 6 > 5 in its row
  p.Stock[2] = 0;
  EXPECT_TRUE(IsCrossMinimum(p, 3, 3));   // the only row left: 6 and 5, 5 is cheapest
}

struct DpKeyCase {
  int row, column;
  KeyCode key;
  ExerciseAction expected;
};

// Same keys as in north-west, but here several cells can be right at once: Enter asks for a
// quantity at both (1, 1) and (1, 3). Esc works on a wrong cell too.
TEST(DoublePreferenceTest, KeysAskForWhatTheCellAllows) {
  TransportProblem p = TieProblem();
  const DpKeyCase cases[] = {
      {1, 1, kKeyEnter, ExerciseAction::AskQuantity}, {1, 3, kKeyEnter, ExerciseAction::AskQuantity},
      {2, 2, kKeyEnter, ExerciseAction::WrongCell},   {1, 1, '3', ExerciseAction::AskNumber},
      {2, 2, '3', ExerciseAction::WrongCell},         {2, 2, kKeyNone, ExerciseAction::Reselect},
      {2, 2, kKeyEsc, ExerciseAction::ConfirmStop},   {1, 1, kKeyAltF10, ExerciseAction::StopSilently},
      {1, 1, 'x', ExerciseAction::None},              {1, 1, kKeyPgDn, ExerciseAction::None},
  };
  for (const DpKeyCase& k : cases) {
    PlanRun run;
    run.CursorRow = static_cast<int16_t>(k.row);
    run.CursorColumn = static_cast<int16_t>(k.column);
    EXPECT_EQ(ExerciseActionOf(kDoublePreferenceRules, p, run, k.key), k.expected)
        << "key " << k.key << " at " << k.row << "," << k.column;
  }
}

// Stock of row 2 and demand of column 2, set for the cursor at (2, 2), with the errors before the
// call and the expected verdict.
struct DpWrongCellCase {
  int stock, demand, errorsBefore;
  CellFault fault;
  bool shape;
};

// The closed row is checked before the closed column, so 0 and 0 gives ClosedRow; NotMinimum is
// left for open cells. The shape is tied to one count: 8 errors become 9 and select it, while 9
// become 10 and do not. North-west instead selects it from ten onwards.
TEST(DoublePreferenceTest, WrongCellsSayWhyAndTheShapeComesAtExactlyNine) {
  const DpWrongCellCase cases[] = {
      {0, 100, 0, CellFault::ClosedRow, false},     {0, 0, 0, CellFault::ClosedRow, false},
      {100, 0, 0, CellFault::ClosedColumn, false},  {100, 100, 0, CellFault::NotMinimum, false},
      {100, 100, 7, CellFault::NotMinimum, false},  {100, 100, 8, CellFault::NotMinimum, true},
      {0, 100, 8, CellFault::ClosedRow, true},      {100, 100, 9, CellFault::NotMinimum, false},
      {100, 100, 20, CellFault::NotMinimum, false},
  };
  for (const DpWrongCellCase& k : cases) {
    TransportProblem p = TieProblem();
    p.Stock[2] = static_cast<int16_t>(k.stock);
    p.Demand[2] = static_cast<int16_t>(k.demand);
    PlanRun run;
    run.CursorRow = 2;
    run.CursorColumn = 2;
    run.Errors = static_cast<int16_t>(k.errorsBefore);
    WrongCellVerdict v = DoublePreferenceWrongCell(p, run);
    std::string at = "stock " + std::to_string(k.stock) + " demand " + std::to_string(k.demand) + " errors " +
                     std::to_string(k.errorsBefore);
    EXPECT_EQ(v.fault, k.fault) << at;
    EXPECT_EQ(v.selectErrorShape, k.shape) << at;
    EXPECT_EQ(run.Errors, k.errorsBefore + 1) << at;
    EXPECT_EQ(FaultAsksChoice(v.fault), k.fault != CellFault::NotMinimum) << at;
  }
}

// 500 is above the stock of 100, so it is the ninth error and uses up the one count that selects
// the shape. The wrong cell after it is the tenth, and the shape does not appear.
TEST(DoublePreferenceTest, AWrongQuantityPastEightKeepsTheShapeFromTheNextWrongCell) {
  TransportProblem p = TieProblem();
  PlanRun run;
  run.Errors = 8;
  EXPECT_EQ(DoublePreferenceAnswer(p, run, 500, false), AnswerVerdict::NoStock);
  EXPECT_EQ(run.Errors, 9);
  run.CursorRow = 2;
  run.CursorColumn = 2;
  EXPECT_FALSE(DoublePreferenceWrongCell(p, run).selectErrorShape);
  EXPECT_EQ(run.Errors, 10);
}

// As in the north-west answers, plus the quantity expected in the plan, with -1 for a cell that
// stays unplanned.
struct DpAnswerCase {
  int stock, demand, answer;
  bool aborted;
  AnswerVerdict verdict;
  int errorsAfter, placed;
};

// Any answer from 0 up to the smaller of stock and demand places that smaller quantity: 50 against
// 150 and 100 places 100 and adds no error. Larger, negative and aborted answers are judged as in
// north-west.
TEST(DoublePreferenceTest, TooLittleIsNoErrorAndPlacesTheLargestQuantity) {
  const DpAnswerCase cases[] = {
      {150, 100, 100, false, AnswerVerdict::Accepted, 0, 100},
      {150, 100, 0, false, AnswerVerdict::Accepted, 0, 100},    // 0 places the full quantity
      {150, 100, 50, false, AnswerVerdict::Accepted, 0, 100},
      {150, 100, 120, false, AnswerVerdict::TooMuch, 1, -1},
      {150, 100, 200, false, AnswerVerdict::NoStock, 1, -1},    // above both: the stock question
      {100, 150, 120, false, AnswerVerdict::NoStock, 1, -1},
      {100, 150, 100, false, AnswerVerdict::Accepted, 0, 100},
      {150, 100, -1, false, AnswerVerdict::Ignored, 0, -1},
      {150, 100, 100, true, AnswerVerdict::Ignored, 0, -1},
  };
  for (const DpAnswerCase& k : cases) {
    TransportProblem p = MakeProblem({{1, 2}, {3, 4}}, {k.stock, 500}, {k.demand, 500 + k.stock - k.demand});
    PlanRun run;
    run.DrawnRow = 1;
    run.DrawnColumn = 1;
    AnswerVerdict v = DoublePreferenceAnswer(p, run, static_cast<int16_t>(k.answer), k.aborted);
    std::string at = "stock " + std::to_string(k.stock) + " demand " + std::to_string(k.demand) + " answer " +
                     std::to_string(k.answer) + (k.aborted ? " aborted" : "");
    EXPECT_EQ(v, k.verdict) << at;
    EXPECT_EQ(run.Errors, k.errorsAfter) << at;
    EXPECT_EQ(p.Plan[1][1], k.placed) << at;
    // The -1 of an unplanned cell must become 0 here, or the expected stock and demand would each
    // be one too high.
    int placed = k.placed < 0 ? 0 : k.placed;
    EXPECT_EQ(p.Stock[1], k.stock - placed) << at;
    EXPECT_EQ(p.Demand[1], k.demand - placed) << at;
    EXPECT_EQ(run.DrawnRow, k.placed < 0 ? 1 : kNoHighlight) << at;
  }
}

// The order matters. Cell (2, 3) costs 3 and fails at first against the 1 at (1, 3) and the 2 at
// (2, 2); it becomes the minimum once (1, 1) has closed row 1 and (3, 2) has closed column 2.
TEST(DoublePreferenceTest, ThePlanIsCompleteWhenAllDemandsAreMet) {
  TransportProblem p = TieProblem();
  PlanRun run;
  const int order[][2] = {{1, 1}, {3, 2}, {2, 3}};
  for (int i = 0; i < 3; ++i) {
    run.CursorRow = static_cast<int16_t>(order[i][0]);
    run.CursorColumn = static_cast<int16_t>(order[i][1]);
    ASSERT_TRUE(IsCrossMinimum(p, run.CursorRow, run.CursorColumn)) << i;
    EXPECT_FALSE(DoublePreferenceComplete(p, run));
    // Unlike north-west, the quantity goes to the cursor's cell. The answer 0 places the full 100
    // each time.
    EXPECT_EQ(DoublePreferenceAnswer(p, run, 0, false), i == 2 ? AnswerVerdict::Completed : AnswerVerdict::Accepted);
  }
  EXPECT_TRUE(DoublePreferenceComplete(p, run));
  EXPECT_EQ(run.Errors, 0);
}

// The cells of row 3 cost 1 but have no stock, so they neither pass nor hold back the 5 at (1, 1).
// Enter there leads to WrongCell, and the wrong-cell function then names ClosedRow as the reason.
TEST(DoublePreferenceTest, AZeroStockRowIsAClosedRowFromTheStart) {
  TransportProblem p = MakeProblem({{5, 5}, {5, 5}, {1, 1}}, {100, 100, 0}, {100, 100});
  EXPECT_FALSE(IsCrossMinimum(p, 3, 1));  // cheapest cost, but nothing to ship
  EXPECT_TRUE(IsCrossMinimum(p, 1, 1));
  PlanRun run;
  run.CursorRow = 3;
  run.CursorColumn = 2;
  EXPECT_EQ(ExerciseActionOf(kDoublePreferenceRules, p, run, kKeyEnter), ExerciseAction::WrongCell);
  EXPECT_EQ(DoublePreferenceWrongCell(p, run).fault, CellFault::ClosedRow);
}

// The check compares the drawn cell with the cursor, and both row and column must agree. A new run
// has its cursor at (1, 1) and nothing drawn, so it reports a move before the first drawing.
TEST(HighlightTest, TheHighlightFollowsTheCursor) {
  PlanRun nw;
  EXPECT_TRUE(HighlightMoved(nw));  // nothing drawn at the start
  nw.DrawnRow = 1;
  nw.DrawnColumn = 1;
  EXPECT_FALSE(HighlightMoved(nw));
  nw.CursorColumn = 2;
  EXPECT_TRUE(HighlightMoved(nw));
  PlanRun dp;
  dp.DrawnRow = 1;
  dp.DrawnColumn = 1;
  EXPECT_FALSE(HighlightMoved(dp));
}

// A step says whether to draw, whether an old cell must be inverted back, and then the old and the
// new cell. FollowCursor also records the new cell as drawn, which is why a second call without a
// move returns an empty step.
TEST(HighlightTest, FollowingTheCursorInvertsTheOldCellThenTheNew) {
  PlanRun run;
  EXPECT_EQ(FollowCursor(run), (HighlightStep{true, false, kNoHighlight, 0, 1, 1}));  // first drawing
  EXPECT_EQ(run.DrawnRow, 1);
  EXPECT_EQ(run.DrawnColumn, 1);
  EXPECT_EQ(FollowCursor(run), HighlightStep{});  // in place: nothing
  run.CursorRow = 3;
  EXPECT_EQ(FollowCursor(run), (HighlightStep{true, true, 1, 1, 3, 1}));
  run.DrawnRow = kNoHighlight;  // after a placement the table is redrawn without the highlight
  // Only the drawn row is reset, so the old column still reads 1. The row alone decides whether
  // there is an old highlight to invert.
  EXPECT_EQ(FollowCursor(run), (HighlightStep{true, false, kNoHighlight, 1, 3, 1}));
  PlanRun dp;
  dp.CursorColumn = 4;
  EXPECT_EQ(FollowCursor(dp), (HighlightStep{true, false, kNoHighlight, 0, 1, 4}));
}

}  // namespace
