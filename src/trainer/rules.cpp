/*
 * Judges the keys, cells and answers of an initial-plan exercise, changing only the problem and
 * run it is handed. A key goes through ExerciseActionOf, which asks the method's own functions in
 * MethodRules whether the cell or header is due. An answer is weighed against what Stock and
 * Demand still hold, so it must be judged before PlaceQuantity lowers them.
 */
#include "trainer/rules.h"

#include "trainer/bridge.h"

bool IsDigitKey(KeyCode key) { return key >= '0' && key <= '9'; }

int DigitOf(KeyCode key) { return key - '0'; }

int16_t CountError(PlanRun& run) {
  run.Errors = static_cast<int16_t>(run.Errors + 1);
  return run.Errors;
}

// With 5 in stock and 3 demanded, 3 is accepted, 7 gives NoStock, 4 gives TooMuch and 2 gives
// TooLittle. An answer above both sides is put down to the stock because that test comes first.
AnswerVerdict QuantityVerdict(const TransportProblem& p, int row, int column, int16_t answer) {
  if (answer == LargestQuantity(p, row, column)) return AnswerVerdict::Accepted;
  if (answer > p.Stock[row]) return AnswerVerdict::NoStock;
  if (answer > p.Demand[column]) return AnswerVerdict::TooMuch;
  return AnswerVerdict::TooLittle;  // below the stock and the demand, so below the smaller side
}

// Nothing is checked here: a quantity above either remainder would leave it negative, so the
// answer has to be judged first.
void PlaceQuantity(TransportProblem& p, int row, int column, int16_t quantity) {
  p.Plan[row][column] = quantity;
  p.Stock[row] = static_cast<int16_t>(p.Stock[row] - quantity);
  p.Demand[column] = static_cast<int16_t>(p.Demand[column] - quantity);
}

AnswerVerdict PlaceIfRight(TransportProblem& p, PlanRun& run, int row, int column, int16_t answer) {
  const AnswerVerdict v = QuantityVerdict(p, row, column, answer);
  if (v == AnswerVerdict::Accepted)
    PlaceQuantity(p, row, column, answer);
  else
    CountError(run);
  return v;
}

bool OnHeader(const PlanRun& run) { return (run.CursorRow == 0) != (run.CursorColumn == 0); }

// Errors and Hints are not looked at, so a run with only wrong quantities still counts as nothing
// done.
bool NothingDone(const PlanRun& run) { return run.Placed == 0 && run.Shown == transport::Penalties{}; }

AnswerVerdict PlacedVerdict(PlanRun& run, bool complete) {
  run.DrawnRow = kNoHighlight;
  ++run.Placed;
  return complete ? AnswerVerdict::Completed : AnswerVerdict::Accepted;
}

// Closed lines are tested before M, so a prohibited cell in a used-up row is reported as
// ClosedRow.
CellFault OpenCellFault(const TransportProblem& p, const PlanRun& run, CellFault otherwise) {
  if (p.Stock[run.CursorRow] == 0) return CellFault::ClosedRow;
  if (p.Demand[run.CursorColumn] == 0) return CellFault::ClosedColumn;
  // Not due, so some cell without M is.
  if (p.Cost[run.CursorRow][run.CursorColumn].HasM()) return CellFault::ProhibitedRoute;
  return otherwise;
}

ExerciseAction ExerciseActionOf(const MethodRules& rules, const TransportProblem& p, const PlanRun& run,
                                KeyCode key) {
  if (key == kKeyNone) return ExerciseAction::Reselect;
  if (key == kKeyEsc) return ExerciseAction::ConfirmStop;
  if (key == kKeyAltF10) return ExerciseAction::StopSilently;
  if (key == kKeyHint) return ExerciseAction::Hint;
  // An M starts a header's number too where a penalty may hold it.
  const bool mKey = key == 'M' || key == 'm' || key == 0x8C || key == 0xAC;
  const bool mAtHeader = mKey && rules.headers != nullptr && OnHeader(run) && HasProhibitedRoute(p);
  if (key != kKeyEnter && !IsDigitKey(key) && !mAtHeader) return ExerciseAction::None;
  // Headers are settled before cellDue is asked, since row or column 0 is no cell, and a pending
  // number holds back even a due cell.
  if (rules.headers != nullptr) {
    if (run.CursorRow == 0 && run.CursorColumn == 0) return ExerciseAction::None;  // the corner is no header
    if (OnHeader(run)) return rules.headers->due(p, run) ? ExerciseAction::AskHeader : ExerciseAction::HeaderNotDue;
    if (rules.headers->pending(p, run)) return ExerciseAction::HeadersFirst;
  }
  if (!rules.cellDue(p, run)) return ExerciseAction::WrongCell;
  return key == kKeyEnter ? ExerciseAction::AskQuantity : ExerciseAction::AskNumber;
}

ShortString JournalMethodName(const MethodInfo& method, Language language) {
  if (language == Language::Russian) return ShortString(method.journalName);
  ShortString name;
  for (char c : method.title.In(language))
    if (c != '~') name += c;
  return name;
}

ShortString JournalMethodName(const MethodInfo& method) { return JournalMethodName(method, Texts().language); }

// k counts the title's characters with the markup skipped: for the title "~Ab", "Ab" matches, "A"
// fails inside the loop and "Abc" at the final length check.
bool IsJournalMethodName(const MethodInfo& method, Language language, std::string_view name) {
  if (language == Language::Russian) return name == ShortString(method.journalName).view();
  std::size_t k = 0;
  for (char c : method.title.In(language)) {
    if (c == '~') continue;
    if (k == ShortString::kMax) break;  // the made name stops there
    if (k >= name.size() || name[k] != c) return false;
    ++k;
  }
  return k == name.size();
}
