#pragma once
// The exercise engine: what the trainer's exercises share on screen (the highlight, the
// boxes of a wrong cell or quantity, the confirmed stop, the finish, the typed quantity) and
// the one loop of the initial-plan exercises over a method's line of the table (which cell
// is due, why another is wrong, how an answer is judged, when the plan is complete). It
// emits the exercise's events; it counts nothing itself.
#include <cstdint>
#include <optional>
#include <string_view>

#include "input/kbdevents.h"
#include "services/shortstr.h"
#include "trainer/problem.h"
#include "trainer/rules.h"
#include "trainer/texts.h"

inline constexpr TextRef kStopTitle{TextId::StopTitle};
inline constexpr TextRef kStopQuestion{TextId::StopQuestion};
inline constexpr TextRef kTooMuchText{TextId::TooMuchText};
inline constexpr TextRef kTooLittleText{TextId::TooLittleText};
inline constexpr TextRef kAlreadyShippedText{TextId::AlreadyShippedText};
inline constexpr TextRef kNotYetText{TextId::NotYetText};
inline constexpr TextRef kCongratulationText{TextId::CongratulationText};
// The question of a quantity above the stock, with its four answers.
inline constexpr TextRef kNoStockQuestion{TextId::NoStockQuestion};
inline constexpr TextRef kNoStockItems[4] = {TextId::NoStockFromPocket, TextId::NoStockWillFind,
                                             TextId::NoStockWillSteal, TextId::NoStockWillBorrow};
// The answers to a cell in a closed column or a dear cell.
inline constexpr TextRef kWhereToQuestion{TextId::WhereToQuestion};
inline constexpr TextRef kWhereToItems[4] = {TextId::WhereToLeft, TextId::WhereToRight, TextId::WhereToOverHill,
                                             TextId::WhereToMoon};
inline constexpr TextRef kNotMinimumText{TextId::NotMinimumText};
inline constexpr TextRef kNotLeastEstimateText{TextId::NotLeastEstimateText};
inline constexpr TextRef kNotLargestPenaltyText{TextId::NotLargestPenaltyText};
inline constexpr TextRef kNotLeastInLineText{TextId::NotLeastInLineText};

// The cursor shape the mouse takes after too many wrong cells.
inline constexpr int kErrorCursorShape = 3;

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

// Box texts.
// Double preference's answer below the largest quantity: what was placed instead.
ShortString RaisedQuantityText(int16_t quantity);
ShortString NoStockChoiceText();
ShortString WhereToChoiceText();
// A fault is answered either by a choice box (with "Ну-Ну !!!" when an item is picked) or by
// a message box; this is its text.
bool FaultAsksChoice(CellFault fault);
ShortString CellFaultText(CellFault fault);

// --- The exercise on screen -------------------------------------------------------------------

// The exercise that runs: its state, and the numbers its headers take (none for most).
struct ExerciseState {
  PlanRun Run;
  const HeaderRules* Headers = nullptr;
};
ExerciseState& Exercise();

// Polls for the next key that is not a cursor move, the highlight kept on the cursor cell;
// with headers the cursor and a click reach the row and column headers too.
KeyCode NextExerciseKey(PlanRun& run, bool headers = false);
// Esc in an exercise: "Прекратить ?" answered yes.
bool ConfirmStop();
// Too many wrong cells: the mouse cursor takes the error shape.
void SelectErrorShape();
// The message or choice that answers a wrong quantity; explain, when not empty, is its last
// line (a choice's below the question).
void ShowWrongQuantity(AnswerVerdict v, std::string_view title, std::string_view explain = {});
// Shows a wrong cell's answer: its message, or its choice with "Ну-Ну !!!" on a pick.
void ShowCellFault(std::string_view title, CellFault fault, std::string_view explain = {});
// Every exercise ends alike, with its end event: confirmed stop (true when the student said
// yes; nothingDone: no answer was given, so a stop without errors earns no praise),
// completion, Alt-F10. The boxes carry the method's title.
bool StopIfConfirmed(const MethodInfo& method, int16_t errors, bool nothingDone);
// The finished plan's verdict carries its cost and, when it is degenerate, says so.
void FinishExercise(const MethodInfo& method, int16_t errors, const TransportProblem& p);
void EndExercise(const MethodInfo& method, int16_t errors, ExerciseEnd end);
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
// A method's exercise, from its start event and greeting to its end event.
// The greeting of an exercise; at the start it says the key of the student's own problem too
// (when the box still fits the screen).
ShortString StartGreetingText(std::string_view greeting);
void RunPlanExercise(const PlanMethod& method);
