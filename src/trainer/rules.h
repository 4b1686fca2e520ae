#pragma once
// What a method is made of, as plain data and functions over the problem: the state of an
// initial-plan exercise, how a key, a cell and an answer come out, a method's rules and the
// lines of the method tables (methods.h holds the tables). Nothing here knows the screen.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "input/kbdevents.h"
#include "services/shortstr.h"
#include "trainer/problem.h"
#include "trainer/texts.h"
#include "transport/basis.h"
#include "transport/potentials.h"
#include "transport/cost.h"
#include "transport/vogel.h"

// F2 asks for a hint during an initial-plan exercise.
inline constexpr KeyCode kKeyHint = kKeyF1 - 1;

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
  // A method with numbers at the headers (Vogel's penalties):
  AskHeader,     // Enter or a digit on a header whose number is due: the number prompt
  HeaderNotDue,  // Enter or a digit on another header: a box says why, no error
  HeadersFirst,  // Enter or a digit on a cell while a number is still due: a box, no error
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
  AlreadyShipped,    // north-west: a row or column already done
  NotYetDue,         // north-west: right of or below the due cell
  ClosedRow,         // double preference: the row's stock is used up
  ClosedColumn,      // double preference: the column's demand is met
  NotMinimum,        // double preference: not the cheapest of its row and column
  NotLeastEstimate,  // Russell: another open cell has a smaller estimate
  NotLargestPenalty, // Vogel: neither its row's nor its column's penalty is the largest
  NotLeastInLine,    // Vogel: a cheaper open cell in its line of the largest penalty
  ProhibitedRoute,   // a cost method: an M cell while a cell without M is due
};

struct WrongCellVerdict {
  CellFault fault;
  bool selectErrorShape;  // the mouse cursor takes the error shape now
  bool operator==(const WrongCellVerdict&) const = default;
};

// How an exercise ended.
enum class ExerciseEnd { Completed, Stopped, StoppedSilently };

// The row of PlanRun::DrawnRow when no highlight is drawn (row 0 is the columns' headers).
inline constexpr int16_t kNoHighlight = -1;

// The state of one initial-plan exercise; all 16-bit as the exercise keeps it.
struct PlanRun {
  // With numbers at the headers, row 0 is a column's header and column 0 a row's.
  int16_t CursorRow = 1, CursorColumn = 1;
  int16_t DrawnRow = kNoHighlight, DrawnColumn = 0;
  int16_t Errors = 0;
  int16_t Hints = 0;
  int16_t Placed = 0;     // cells filled so far
  int16_t RaisedTo = -1;  // a smaller answer was placed as this largest quantity; -1: none
  // Vogel: the penalties as last typed; a line whose penalty has changed since is blank.
  transport::Penalties Shown;
};

// Whether the cursor is on a header: a row's (column 0) or a column's (row 0); the corner
// between them is neither.
bool OnHeader(const PlanRun& run);
// Nothing answered yet: no quantity placed, no number typed at a header.
bool NothingDone(const PlanRun& run);

// The digit keys 0..9 (48..57) open the number prompt with the digit as its start value.
bool IsDigitKey(KeyCode key);
int DigitOf(KeyCode key);

// One more error; the count after it.
int16_t CountError(PlanRun& run);
// What an answer is for a cell: Accepted when it is the largest quantity the cell can take,
// else which side it misses (more than the stock first, then more than the demand).
AnswerVerdict QuantityVerdict(const TransportProblem& p, int row, int column, int16_t answer);
// The cell gets the quantity; its row's stock and its column's demand give it.
void PlaceQuantity(TransportProblem& p, int row, int column, int16_t quantity);
// An answer for the cell judged by QuantityVerdict: a right one is placed, a wrong one counted.
AnswerVerdict PlaceIfRight(TransportProblem& p, PlanRun& run, int row, int column, int16_t answer);
// After a placement: the highlight is drawn anew over the redrawn table; Completed when the
// plan is complete.
AnswerVerdict PlacedVerdict(PlanRun& run, bool complete);

// How a number typed at a header came out.
enum class HeaderVerdict { Right, Wrong };

// The numbers a method has the student type at the row and column headers before each cell
// (Vogel's penalties). Row 0 is a column's header, column 0 a row's.
struct HeaderRules {
  // What a header shows: its number, "?" while it is still to be typed, nothing for a
  // closed line.
  ShortString (*note)(const TransportProblem& p, const PlanRun& run, int row, int column);
  // Whether the cursor's header waits for its number; whether any header does.
  bool (*due)(const TransportProblem& p, const PlanRun& run);
  bool (*pending)(const TransportProblem& p, const PlanRun& run);
  // The number prompt at the cursor's header.
  ShortString (*prompt)(const PlanRun& run);
  // Judges a number typed at the cursor's header: a right one is shown, a wrong one counted.
  HeaderVerdict (*answer)(const TransportProblem& p, PlanRun& run, transport::Cost value);
  // With Explain=Yes, the line a wrong number's box adds: the right one worked out.
  ShortString (*explain)(const TransportProblem& p, const PlanRun& run);
  // Why the cursor's header takes no number now (no error).
  ShortString (*notDue)(const TransportProblem& p, const PlanRun& run);
  // The characters of the widest number the headers may show on the problem.
  uint8_t (*width)(const TransportProblem& p);
  TextRef wrongText;   // the box of a wrong number
  TextRef firstText;   // the box of a cell chosen while a number is still due
};

// What makes one method's exercise; the loop, the keys and the boxes are the same for all.
struct MethodRules {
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
  // Numbers typed at the headers before each cell; none for most methods.
  const HeaderRules* headers = nullptr;
};

// Why a cell that a cost method does not allow is wrong: its row or column closed, its cost
// an M while other cells are due, else what the method names (otherwise).
CellFault OpenCellFault(const TransportProblem& p, const PlanRun& run, CellFault otherwise);

ExerciseAction ExerciseActionOf(const MethodRules& rules, const TransportProblem& p, const PlanRun& run,
                                KeyCode key);

// --- The demonstration ----------------------------------------------------------------------------

// One step of a method worked by the program: the plan after it, what is highlighted, what is
// shown over the table and why the step is so, in full sentences.
struct DemoStep {
  transport::Plan plan;
  int16_t row = -1, column = -1;  // a cell, or a header (row 0: a column's, column 0: a row's); -1: none
  ShortString reason;
  // Beside the headers (potentials, penalties): the names and the values, "?" where none.
  bool headerValues = false;
  char rowName = 'u', columnName = 'v';
  uint8_t headerWidth = 0;  // the characters kept for the widest of them, so the table keeps its size
  transport::Lines<std::optional<transport::Cost>> rowValues, columnValues;
  // In free cells (estimates), and the signs of a cycle's cells.
  std::vector<std::pair<transport::Cell, transport::Cost>> cellValues;
  std::vector<transport::CycleCell> marks;
};
// Every step of a method on a problem, the first one the problem as it starts.
using DemoSteps = std::vector<DemoStep>;

// --- The lines of the method tables ---------------------------------------------------------------

// What every method has, whichever table holds it.
struct MethodInfo {
  std::string_view key;          // stable ASCII: wherever a method is stored or matched
  std::string_view journalName;  // the journal's method column as it has always been written
  TextRef title;                 // the boxes' title and the summary's line
  TextRef viewLabel;             // its column in the teacher's view, two letters
  uint32_t helpTopic;            // F1 during the exercise
  // The method's own plan of a problem: an initial-plan method's from the amounts as
  // generated, an improvement method's optimum from the plan it is given.
  void (*ownPlan)(TransportProblem& p);
  bool startsFromPlan;  // an improvement: its problem is given with a plan
  // The method worked step by step on a problem (an improvement's with its plan); none: the
  // method has no demonstration yet.
  DemoSteps (*demo)(const TransportProblem& start) = nullptr;
};

// The method's name in the journal in a language: the Russian one as it has always been
// written, else the title's words without markup.
ShortString JournalMethodName(const MethodInfo& method, Language language);
// In the run's language.
ShortString JournalMethodName(const MethodInfo& method);
// Whether name is JournalMethodName(method, language), without making it.
bool IsJournalMethodName(const MethodInfo& method, Language language, std::string_view name);

// One initial-plan method.
struct PlanMethod {
  MethodInfo info;
  int number;  // the teacher's Methods= number; the exercises run in this order
  TextRef greeting;
  MethodRules rules;
};

// One improvement method: it runs after the initial plans, on the last one finished (else on
// the own plan of the last method that ran, none when no method ran).
struct ImproveMethod {
  MethodInfo info;
  void (*run)(const ImproveMethod& self, const PlanMethod* last);
};
