#pragma once
// What the trainer's exercises share: what a key asks for, how an answer or a cell came out,
// how an exercise ends, and the boxes that say so. The initial-plan exercises are one loop
// over a method's rules (which cell is due, why another is wrong, how an answer is judged,
// when the plan is complete); each method is only its table of rules.
#include <cstdint>
#include <optional>
#include <string_view>

#include "input/kbdevents.h"
#include "services/shortstr.h"
#include "trainer/potentials.h"
#include "trainer/problem.h"

inline constexpr std::string_view kStopTitle = "Внимание!"_cp;
inline constexpr std::string_view kStopQuestion = "\rПрекратить ?\r"_cp;
inline constexpr std::string_view kTooMuchText = "~МНОГО~вато будет!"_cp;
inline constexpr std::string_view kTooLittleText = "~МАЛО~вато будет!"_cp;
inline constexpr std::string_view kAlreadyShippedText = "Перевозки для\rэтих пунктов\rВы уже осуществили..."_cp;
inline constexpr std::string_view kNotYetText = "Вы еще не распределили\rпредыдущие перевозки !"_cp;
inline constexpr std::string_view kCongratulationText =
    "Поздравляю !\rВы совершили\rнастоящий подвиг , расставив\rперевозки в\r\r~ТАКОЙ СЛОЖНОЙ~\r\rтранспортной задаче!\r"_cp;
// The question of a quantity above the stock, with its four answers.
inline constexpr std::string_view kNoStockQuestion = "Откуда возьмете запасы ?"_cp;
inline constexpr std::string_view kNoStockItems[4] = {"~И~з кармана"_cp, "~Н~айду"_cp, "~У~краду"_cp, "~З~айму"_cp};
// The answers to a cell in a closed column or a dear cell.
inline constexpr std::string_view kWhereToQuestion = "Куда будете перевозить ?"_cp;
inline constexpr std::string_view kWhereToItems[4] = {"на~л~ево"_cp, "на~п~раво"_cp, "за ~б~угор"_cp, "на ~Л~уну"_cp};
inline constexpr std::string_view kNotMinimumText = "Это не минимум\rстоимости!"_cp;

// F2 asks for a hint during an initial-plan exercise.
inline constexpr KeyCode kKeyHint = kKeyF1 - 1;

// The cursor shape the mouse takes after too many wrong cells.
inline constexpr int kErrorCursorShape = 3;

// What a key asks the exercise to do.
enum class ExerciseAction {
  None,          // any other key
  Reselect,      // key 0, swallowed by a hot key: bring the main window to the front
  AskQuantity,   // Enter at a due cell: the quantity menu
  AskNumber,     // a digit at a due cell: the number prompt starting with that digit
  WrongCell,     // Enter or a digit anywhere else
  Hint,          // F2: which cell is due and how much it takes; no error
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
  TooLittle,   // less than the largest possible quantity, where that is an error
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

// The state of one initial-plan exercise; all 16-bit as the exercise keeps it.
struct PlanRun {
  int16_t CursorRow = 1, CursorColumn = 1;
  int16_t DrawnRow = 0, DrawnColumn = 0;  // DrawnRow 0: no highlight drawn
  int16_t DueRow = 1, DueColumn = 1;      // north-west's due cell; the other methods leave it
  int16_t Errors = 0;
  int16_t Hints = 0;
  int16_t Placed = 0;     // cells filled so far
  int16_t RaisedTo = -1;  // a smaller answer was placed as this largest quantity; -1: none
};

// The digit keys 0..9 (48..57) open the number prompt with the digit as its start value.
bool IsDigitKey(KeyCode key);
int DigitOf(KeyCode key);

// The highlight must be drawn anew when the cursor is not where it was drawn.
bool HighlightMoved(const PlanRun& run);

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
HighlightStep FollowCursor(PlanRun& run);

// One more error; the count after it.
int16_t CountError(PlanRun& run);
// What an answer is for a cell: Accepted when it is the largest quantity the cell can take,
// else which side it misses (more than the stock first, then more than the demand).
AnswerVerdict QuantityVerdict(const TransportProblem& p, int row, int column, int16_t answer);
// The cell gets the quantity; its row's stock and its column's demand give it.
void PlaceQuantity(TransportProblem& p, int row, int column, int16_t quantity);
// An answer for the cell judged by QuantityVerdict: a right one is placed, a wrong one counted.
AnswerVerdict PlaceIfRight(TransportProblem& p, PlanRun& run, int row, int column, int16_t answer);

// What an ending stores in the method's result: the errors always, unfinished on Esc.
void RecordExerciseEnd(MethodResultEntry& result, int16_t errors, ExerciseEnd end);

// Box texts.
// Double preference's answer below the largest quantity: what was placed instead.
ShortString RaisedQuantityText(int16_t quantity);
ShortString NoStockChoiceText();
ShortString WhereToChoiceText();
// A fault is answered either by a choice box (with "Ну-Ну !!!" when an item is picked) or by
// a message box; this is its text.
bool FaultAsksChoice(CellFault fault);
ShortString CellFaultText(CellFault fault);

// --- A method of the initial plan -------------------------------------------------------------

// What makes one method's exercise; the loop, the keys and the boxes are the same for all.
struct MethodRules {
  int method;  // its number: its result, its title, its journal records
  std::string_view greeting;
  uint32_t helpTopic;
  // Whether the cursor's cell is one the student may fill now.
  bool (*cellDue)(const TransportProblem& p, const PlanRun& run);
  // Counts a wrong cell at the cursor and says how to answer it.
  WrongCellVerdict (*wrongCell)(const TransportProblem& p, PlanRun& run);
  // Judges an answer for the cell being filled: places a right one, counts a wrong one.
  AnswerVerdict (*answer)(TransportProblem& p, PlanRun& run, int16_t answer, bool aborted);
  bool (*complete)(const TransportProblem& p, const PlanRun& run);
  // The F2 hint: which cells are due, why, and how much each takes.
  ShortString (*hint)(const TransportProblem& p, const PlanRun& run);
  // With Explain=Yes, the line a wrong cell's box adds: the right cell and why.
  ShortString (*cellExplain)(const TransportProblem& p, const PlanRun& run);
};

ExerciseAction ExerciseActionOf(const MethodRules& rules, const TransportProblem& p, const PlanRun& run,
                                KeyCode key);
// After a placement: the highlight is drawn anew over the redrawn table; Completed when the
// plan is complete.
AnswerVerdict PlacedVerdict(PlanRun& run, bool complete);

// --- The exercise on screen -------------------------------------------------------------------

// Polls for the next key that is not a cursor move, the highlight kept on the cursor cell.
KeyCode NextExerciseKey(PlanRun& run);
// Esc in an exercise: "Прекратить ?" answered yes.
bool ConfirmStop();
// Too many wrong cells: the mouse cursor takes the error shape.
void SelectErrorShape();
// The message or choice that answers a wrong quantity; explain, when not empty, is its last
// line (a choice's below the question).
void ShowWrongQuantity(AnswerVerdict v, std::string_view title, std::string_view explain = {});
// Shows a wrong cell's answer: its message, or its choice with "Ну-Ну !!!" on a pick.
void ShowCellFault(std::string_view title, CellFault fault, std::string_view explain = {});
// Every exercise ends alike: confirmed stop (true when the student said yes), completion.
// nothingDone: no answer was given, so a stop without errors earns no praise.
bool StopIfConfirmed(std::string_view title, MethodResultEntry& result, int16_t errors, bool nothingDone);
// The finished plan's verdict carries its cost and, when it is degenerate, says so.
void FinishExercise(std::string_view title, MethodResultEntry& result, int16_t errors, const TransportProblem& p);
// The question of a choice box with one more line under it, before the buttons.
ShortString WithQuestionLine(std::string_view choiceText, std::string_view line);
// The status line of the main window: with F2 named while an exercise runs, or as at start.
void ShowExerciseStatus(bool exerciseRuns);
// The number prompt started by a digit; none when the student gave it up (already answered).
std::optional<int16_t> AskTypedQuantity(std::string_view title, KeyCode key);
// Shows the question of a quantity above the stock, with "Ну-Ну !!!" on a pick.
void ShowNoStockChoice(std::string_view title, std::string_view explain = {});
// A click on the table during an exercise: the cell it hits (row and column from 1), none
// for a header or beside the table.
std::optional<PlanCell> ExerciseCellAt(const TransportProblem& p, int x, int y);
// A method's exercise, from its greeting to its end; the result goes to its MethodResult.
void RunPlanExercise(const MethodRules& rules);
