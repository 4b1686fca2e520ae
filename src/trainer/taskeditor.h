#pragma once
// The student's own problem, typed into an empty table: the sizes first, then in the table
// itself, with the cursor and the keys of the exercises (arrows, Home/End, PgUp/PgDn; a
// digit starts the number prompt with it, Enter asks for the field's number), the costs
// (0..9999, the key M for a prohibited route), the stocks (the column at the right) and the
// demands (the row at the bottom); Del empties a field. F2 asks for a title, saves the
// problem as a problem file in SAVE\tasks\ and the run's exercises work on it; Esc gives it
// up. What cannot be used is said with the program's messages and the table stays.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/shortstr.h"
#include "trainer/problem.h"
#include "transport/problemfile.h"

inline constexpr int32_t kFieldEmpty = -1;
inline constexpr int32_t kFieldM = -2;  // a cost only
inline constexpr int kEditorMinLines = 2, kEditorMaxLines = 10;
inline constexpr std::string_view kOwnTaskFilePrefix = "TASK";
inline constexpr std::string_view kOwnTaskFileExt = ".TXT";
inline constexpr int kOwnTaskFilesMax = 999;

// The table being typed; every field kFieldEmpty at first.
struct EditorTable {
  int rows = 0, columns = 0;
  transport::Grid<int32_t> cost = transport::Grid<int32_t>(kFieldEmpty);
  transport::Lines<int32_t> stock = transport::Lines<int32_t>(kFieldEmpty);
  transport::Lines<int32_t> demand = transport::Lines<int32_t>(kFieldEmpty);
};

// What a field of the table is: row 1..rows and column 1..columns a cost, column columns + 1
// a stock, row rows + 1 a demand, both the totals' corner.
enum class EditorField { Cost, Stock, Demand, Corner };
EditorField FieldOf(const EditorTable& t, int row, int column);

// A size as typed: 2..10.
bool EditorSizeValid(int32_t n);
// Puts a value (or kFieldM, or kFieldEmpty) into a field; what is wrong with it instead.
enum class FieldVerdict { Set, CostOutOfRange, AmountOutOfRange, MIsNoAmount, NotAField };
FieldVerdict SetEditorField(EditorTable& t, int row, int column, int32_t value);
int32_t EditorFieldValue(const EditorTable& t, int row, int column);

// The first empty field, row by row (each row's stock after its costs, the demands last).
struct FieldPlace {
  int row = 0, column = 0;
  bool operator==(const FieldPlace&) const = default;
};
std::optional<FieldPlace> FirstEmptyField(const EditorTable& t);
// Its name for the message: "A2-B3", "запас A2", "заявка B3" (CP866).
ShortString FieldName(const EditorTable& t, FieldPlace f);

// The table as drawn: the costs in the cells (kNoPlan empty, kPlanM for M), the amounts
// kNoPlan while empty, the total the sum of the stocks typed.
void ShowEditorTable(const EditorTable& t, TransportProblem& p);

// The problem file of a table with every field filled (CP866 title, UTF-8 bytes) and the
// problem read back from it, with its mistakes when it cannot be used.
struct EditorFile {
  std::string bytes;
  transport::ProblemFile read;
};
EditorFile EditorProblemFile(const EditorTable& t, std::string_view title);
// SAVE\tasks\TASKnnn.TXT for n = 1..kOwnTaskFilesMax.
ShortString OwnTaskFileName(int n);

// The editor on the main window; true when a problem was saved and became the run's.
bool RunTaskEditor();
