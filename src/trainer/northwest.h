#pragma once
// The north-west corner exercise. Its decisions — what a key asks for, which cell is due,
// which quantity is right, what kind of error an answer or a cell is, when the plan is
// complete — are plain functions over the problem and the run's state; the exercise loop
// only turns their answers into boxes and redraws.
#include <cstdint>
#include <string_view>

#include "input/kbdevents.h"
#include "services/shortstr.h"
#include "trainer/problem.h"

// Starts a button line in a box text.
inline constexpr char kBoxItemMark = 14;

inline constexpr std::string_view kNorthWestTitle = "~СЕВЕРО-ЗАПАД~"_cp;
inline constexpr std::string_view kStopTitle = "Внимание!"_cp;
inline constexpr std::string_view kStopQuestion = "\rПрекратить ?\r"_cp;
inline constexpr std::string_view kQuantityPrompt = "Сколько будете перевозить"_cp;
inline constexpr std::string_view kGaveUpText = "Не подумал-не нажимай!"_cp;
inline constexpr std::string_view kNuNuText = "Ну-Ну !!!"_cp;
inline constexpr std::string_view kTooMuchText = "~МНОГО~вато будет!"_cp;
inline constexpr std::string_view kTooLittleText = "~МАЛО~вато будет!"_cp;
inline constexpr std::string_view kAlreadyShippedText = "Перевозки для\rэтих пунктов\rВы уже осуществили..."_cp;
inline constexpr std::string_view kNotYetText = "Вы еще не распределили\rпредыдущие перевозки !"_cp;
inline constexpr std::string_view kCongratulationText =
    "Поздравляю !\rВы совершили\rнастоящий подвиг , расставив\rперевозки в\r\r~ТАКОЙ СЛОЖНОЙ~\r\rтранспортной задаче!\r"_cp;
inline constexpr std::string_view kNorthWestGreeting =
    "ДАЮ УСТАНОВКУ...\rВы абсолютно спокойны...\rСейчас Вы будете\rрасставлять перевозки\r"
    "(находить опорный план)\rв транспортной задаче методом\r~северо-западного угла~"_cp;
// The question of a quantity above the stock, with its four answers.
inline constexpr std::string_view kNoStockQuestion = "Откуда возьмете запасы ?"_cp;
inline constexpr std::string_view kNoStockItems[4] = {"~И~з кармана"_cp, "~Н~айду"_cp, "~У~краду"_cp, "~З~айму"_cp};
// The double-preference exercise's answers to a cell in a closed column or a dear cell.
inline constexpr std::string_view kWhereToQuestion = "Куда будете перевозить ?"_cp;
inline constexpr std::string_view kWhereToItems[4] = {"на~л~ево"_cp, "на~п~раво"_cp, "за ~б~угор"_cp, "на ~Л~уну"_cp};
inline constexpr std::string_view kNotMinimumText = "Это не минимум\rстоимости!"_cp;

// The cursor shape the mouse takes after too many wrong cells.
inline constexpr int kErrorCursorShape = 3;
inline constexpr int16_t kNorthWestShapeErrors = 10;

// What a key asks the exercise to do.
enum class ExerciseAction {
  None,          // any other key
  Reselect,      // key 0, swallowed by a hot key: bring the main window to the front
  AskQuantity,   // Enter at the right cell: the quantity menu
  AskNumber,     // a digit at the right cell: the number prompt starting with that digit
  WrongCell,     // Enter or a digit anywhere else
  ConfirmStop,   // Esc: ask whether to stop
  StopSilently,  // Alt-F10: end at once, no verdict, not unfinished
};

// How an answer came out.
enum class AnswerVerdict {
  Ignored,     // negative or given up: nothing counted
  Accepted,    // placed; the table must be redrawn
  Completed,   // placed, and the plan is now complete
  NoStock,     // more than the row's stock: "Откуда возьмете запасы ?"
  TooMuch,     // more than the column's demand
  TooLittle,   // less than the largest possible quantity (north-west only)
};

// Why a cell was the wrong one, i.e. which message answers it.
enum class CellFault {
  AlreadyShipped,  // north-west: a row or column already done
  NotYetDue,       // north-west: right of or below the due cell
  ClosedRow,       // double preference: the row's stock is used up
  ClosedColumn,    // double preference: the column's demand is met
  NotMinimum,      // double preference: not the cheapest of its row and column
};

struct WrongCellVerdict {
  CellFault fault;
  bool selectErrorShape;  // the mouse cursor takes the error shape now
  bool operator==(const WrongCellVerdict&) const = default;
};

// How an exercise ended.
enum class ExerciseEnd { Completed, Stopped, StoppedSilently };

// The state of one run; all 16-bit as the exercise keeps it.
struct NorthWestRun {
  int16_t CursorRow = 1, CursorColumn = 1;
  int16_t DrawnRow = 0, DrawnColumn = 0;  // DrawnRow 0: no highlight drawn
  int16_t DueRow = 1, DueColumn = 1;
  int16_t Errors = 0;
};

// The digit keys 0..9 (48..57) open the number prompt with the digit as its start value.
bool IsDigitKey(KeyCode key);
int DigitOf(KeyCode key);

// The highlight must be drawn anew when the cursor is not where it was drawn.
template <typename Run>
bool HighlightMoved(const Run& run) {
  return run.CursorRow != run.DrawnRow || run.CursorColumn != run.DrawnColumn;
}

// Which cells to invert so that the highlight follows the cursor: the old one (unless none
// is drawn) and the new one; nothing when it is already in place.
struct HighlightStep {
  bool redraw = false;
  bool removeOld = false;
  int oldRow = 0, oldColumn = 0;
  int newRow = 0, newColumn = 0;
  bool operator==(const HighlightStep&) const = default;
};

// Says what to invert and takes the cursor cell as the drawn one.
template <typename Run>
HighlightStep FollowCursor(Run& run) {
  HighlightStep h;
  if (!HighlightMoved(run)) return h;
  h.redraw = true;
  h.removeOld = run.DrawnRow != 0;
  h.oldRow = run.DrawnRow;
  h.oldColumn = run.DrawnColumn;
  h.newRow = run.CursorRow;
  h.newColumn = run.CursorColumn;
  run.DrawnRow = run.CursorRow;
  run.DrawnColumn = run.CursorColumn;
  return h;
}

bool AtDueCell(const NorthWestRun& run);
ExerciseAction NorthWestAction(const NorthWestRun& run, KeyCode key);
// Counts a wrong cell and says how to answer it.
WrongCellVerdict NorthWestWrongCell(NorthWestRun& run);
// Judges an answer at the due cell: places a right quantity (plan, stock, demand, due cell),
// counts a wrong one.
AnswerVerdict NorthWestAnswer(TransportProblem& p, NorthWestRun& run, int16_t answer, bool aborted);
bool NorthWestComplete(const TransportProblem& p, const NorthWestRun& run);

// What an ending stores in the method's result: the errors always, unfinished on Esc.
void RecordExerciseEnd(MethodResultEntry& result, int16_t errors, ExerciseEnd end);

// Box texts. A choice box text: question, an empty line when asked for, then one item a line.
ShortString ChoiceText(std::string_view question, bool emptyLine, const std::string_view* items, int count);
ShortString NoStockChoiceText();
ShortString WhereToChoiceText();
// A fault is answered either by a choice box (with "Ну-Ну !!!" when an item is picked) or by
// a message box; this is its text.
bool FaultAsksChoice(CellFault fault);
ShortString CellFaultText(CellFault fault);

// --- The exercise on screen ---------------------------------------------------------------------

// Polls for the next key that is not a cursor move, the highlight kept on the cursor cell.
KeyCode NextExerciseKey(int16_t& cursorRow, int16_t& cursorColumn, int16_t& drawnRow, int16_t& drawnColumn);
// Esc in an exercise: "Прекратить ?" answered yes.
bool ConfirmStop();
// Too many wrong cells: the mouse cursor takes the error shape.
void SelectErrorShape();
// The message or choice that answers a wrong quantity.
void ShowWrongQuantity(AnswerVerdict v, std::string_view title);
// Shows a wrong cell's answer: its message, or its choice with "Ну-Ну !!!" on a pick.
void ShowCellFault(std::string_view title, CellFault fault);
// Both exercises end alike: confirmed stop (true when the student said yes), completion.
bool StopIfConfirmed(MethodResultEntry& result, int16_t errors);
void FinishExercise(MethodResultEntry& result, int16_t errors);
// The number prompt started by a digit; false when the student gave it up (already answered).
bool AskTypedQuantity(std::string_view title, KeyCode key, int16_t& answer, bool& aborted);
// Shows the question of a quantity above the stock, with "Ну-Ну !!!" on a pick.
void ShowNoStockChoice(std::string_view title);
// The exercise, from its greeting to its end; the result goes to MethodResult [1].
void RunNorthWest();
