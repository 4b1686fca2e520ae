/*
 * Runs the penalty and cell steps of a Vogel exercise by putting each question to the transport
 * library and comparing the answer with what the student has typed. Penalties are worked out anew
 * from the problem's present plan on every call, while the run keeps only the last right value
 * typed for each line. A header is blank when these two differ, so a shipment that changes a
 * penalty makes its header due again without any reset. The hint follows the same order as the
 * exercise: blank penalties first, then the cells to ship into.
 */
#include "trainer/vogel.h"

#include <algorithm>

#include "trainer/advice.h"
#include "trainer/bridge.h"
#include "trainer/doublepref.h"
#include "trainer/minelement.h"
#include "trainer/texts.h"

namespace {

// Returns a reference into the run, so EnterPenalty can store through it; the index is the line's
// own number, with no bounds check here.
std::optional<transport::Cost>& ShownAt(PlanRun& run, const transport::TableLine& line) {
  return (line.row ? run.Shown.row : run.Shown.column)[line.index];
}

const std::optional<transport::Cost>& ShownAt(const PlanRun& run, const transport::TableLine& line) {
  return (line.row ? run.Shown.row : run.Shown.column)[line.index];
}

// Asks for all the lines that share the largest penalty, so a tie makes several lines due at once.
bool IsDueLine(const transport::Problem& q, const transport::Plan& plan, const transport::TableLine& line) {
  const std::vector<transport::TableLine> lines = transport::VogelDueLines(q, plan);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

transport::Penalties VogelPenalties(const TransportProblem& p) { return transport::VogelPenalties(AsProblem(p), AsPlan(p)); }

// Row 0 decides alone: (0, 3) is column 3 and (2, 0) is row 2. A cell inside the table, such as
// (2, 3), would also be taken as row 2, so callers must pass header positions.
transport::TableLine HeaderLine(int row, int column) {
  return row == 0 ? transport::TableLine{false, column} : transport::TableLine{true, row};
}

ShortString HeaderLineName(int row, int column) { return row == 0 ? ColumnName(column) : RowName(row); }

// The row and column lists are indexed by the line's number; a closed line has no value, and
// callers must test for that before using it.
std::optional<transport::Cost> PenaltyAt(const TransportProblem& p, int row, int column) {
  const transport::Penalties pen = VogelPenalties(p);
  const transport::TableLine line = HeaderLine(row, column);
  return (line.row ? pen.row : pen.column)[line.index];
}

ShortString PenaltySum(const TransportProblem& p, int row, int column) {
  const transport::LeastCosts two = transport::VogelLeastCosts(AsProblem(p), AsPlan(p), HeaderLine(row, column));
  // No least cost means no open cell in the line, and no second one means a single open cell,
  // whose cost is itself the penalty. That form has no equals sign, which VogelPenaltyExplain
  // relies on.
  if (!two.least) return {};
  if (!two.next) return TableCostText(*two.least);
  return TableCostText(*two.next) + "-" + TableCostText(*two.least).view() + "=" +
         TableCostText(*two.next - *two.least).view();
}

bool PenaltyBlank(const TransportProblem& p, const PlanRun& run, int row, int column) {
  const std::optional<transport::Cost> now = PenaltyAt(p, row, column);
  // An entry never typed differs from any penalty, so it counts as blank. If a shipment moves a
  // penalty from 3 to 5, the stored 3 no longer matches and the header is due again; if it stays
  // 3, nothing is asked. A closed line is never blank, whatever was typed there before.
  return now && ShownAt(run, HeaderLine(row, column)) != now;
}

std::vector<PlanCell> BlankPenalties(const TransportProblem& p, const PlanRun& run) {
  std::vector<PlanCell> blank;
  for (int r = 1; r <= p.SupplierCount; ++r)
    if (PenaltyBlank(p, run, r, 0)) blank.push_back({r, 0});
  for (int c = 1; c <= p.ConsumerCount; ++c)
    if (PenaltyBlank(p, run, 0, c)) blank.push_back({0, c});
  return blank;
}

HeaderVerdict EnterPenalty(const TransportProblem& p, PlanRun& run, int row, int column, transport::Cost value) {
  // A closed line has no penalty, which compares unequal to every value, so typing there also
  // counts as an error.
  if (PenaltyAt(p, row, column) != value) {
    CountError(run);
    return HeaderVerdict::Wrong;
  }
  // Storing the value is what takes the header off the blank list; a wrong answer leaves the entry
  // as it was.
  ShownAt(run, HeaderLine(row, column)) = value;
  return HeaderVerdict::Right;
}

ShortString PenaltyNote(const TransportProblem& p, const PlanRun& run, int row, int column) {
  const std::optional<transport::Cost> now = PenaltyAt(p, row, column);
  if (!now) return {};
  // The mark stands for an outdated value as well as for one never typed, so the old number does
  // not stay in view.
  if (ShownAt(run, HeaderLine(row, column)) != now) return ShortString("(?)");
  return ShortString("(") + TableCostText(*now).view() + ")";
}

std::vector<PlanCell> VogelCells(const TransportProblem& p) { return DueCells(p, transport::VogelDueCells); }

bool IsVogelCell(const TransportProblem& p, int row, int column) {
  const std::vector<PlanCell> cells = VogelCells(p);
  return std::find(cells.begin(), cells.end(), PlanCell{row, column}) != cells.end();
}

// Meant for a cell already known not to be due: the last two results rest on that, and a due cell
// would be reported as not least in its line. The row is tested first, so a cell with both lines
// closed is blamed on its row.
CellFault VogelCellFault(const TransportProblem& p, int row, int column) {
  if (p.Stock[row] == 0) return CellFault::ClosedRow;
  if (p.Demand[column] == 0) return CellFault::ClosedColumn;
  const transport::Problem q = AsProblem(p);
  const transport::Plan plan = AsPlan(p);
  if (IsDueLine(q, plan, {true, row}) || IsDueLine(q, plan, {false, column})) return CellFault::NotLeastInLine;
  return CellFault::NotLargestPenalty;
}

void VogelOwnPlan(TransportProblem& p) { TakeOwnPlan(p, transport::VogelPlan); }

bool VogelCellDue(const TransportProblem& p, const PlanRun& run) {
  return IsVogelCell(p, run.CursorRow, run.CursorColumn);
}

WrongCellVerdict VogelWrongCell(const TransportProblem& p, PlanRun& run) {
  // Tested for equality, so the shape goes with the one error that reaches this count and not with
  // later ones. Wrong penalties are counted through CountError too.
  const bool shape = CountError(run) == kDoublePreferenceShapeErrors;
  return {VogelCellFault(p, run.CursorRow, run.CursorColumn), shape};
}

AnswerVerdict VogelAnswer(TransportProblem& p, PlanRun& run, int16_t answer, bool aborted) {
  return MinimalElementAnswer(p, run, answer, aborted);
}

// Only the plan decides; the penalties shown in the run play no part.
bool VogelDone(const TransportProblem& p, const PlanRun&) { return PlanComplete(p); }

ShortString VogelHint(const TransportProblem& p, const PlanRun& run) {
  const std::vector<PlanCell> blank = BlankPenalties(p, run);
  if (!blank.empty()) {
    ShortString s(Text(TextId::PenaltiesHintHead));
    int listed = 0;
    for (const PlanCell& h : blank) {
      // Tested before a line is added, so a list of exactly the limit gets no closing remark. With
      // a limit of 8 and 11 blanks, 8 are worked out and the remark says 3.
      if (listed == kHintCellsMax) {
        s += Text(TextId::AndMoreLine);
        s += NumberText(static_cast<int32_t>(blank.size()) - listed).view();
        break;
      }
      s += '\r';
      s += HeaderLineName(h.row, h.column).view();
      s += ": ";
      s += PenaltySum(p, h.row, h.column).view();
      ++listed;
    }
    return s;
  }
  const transport::Problem q = AsProblem(p);
  const transport::Plan plan = AsPlan(p);
  const std::vector<transport::TableLine> lines = transport::VogelDueLines(q, plan);
  if (lines.empty()) return {};
  const transport::Penalties pen = transport::VogelPenalties(q, plan);
  // All due lines share the largest penalty, so the first one's value speaks for the whole list.
  const transport::TableLine& first = lines.front();
  ShortString s = ShortString(Text(TextId::VogelHintHead)) +
                  TableCostText(*(first.row ? pen.row : pen.column)[first.index]).view() + " (";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) s += ", ";
    s += (lines[i].row ? RowName(lines[i].index) : ColumnName(lines[i].index)).view();
  }
  s += ')';
  s += Text(TextId::VogelHintCells);
  s += DueCellLines(p, VogelCells(p)).view();
  return s;
}

ShortString VogelExplain(const TransportProblem& p, const PlanRun&) {
  // The cells are those due in the problem as it stands, so this must be asked before the shipment
  // is entered; afterwards it would explain the next step.
  const std::vector<PlanCell> cells = VogelCells(p);
  if (cells.empty()) return {};
  const transport::Problem q = AsProblem(p);
  const transport::Plan plan = AsPlan(p);
  const PlanCell& cell = cells.front();
  // The line of the largest penalty the first due cell is least in: its row when that is one.
  const bool row = IsDueLine(q, plan, {true, cell.row}) &&
                   transport::VogelLeastCosts(q, plan, {true, cell.row}).least == q.cost(cell.row, cell.column);
  const transport::Penalties pen = transport::VogelPenalties(q, plan);
  // When the row does not account for the cell, its column must, since a due cell is least in some
  // line of the largest penalty. If row A2 is due but has a cheaper open cell, the column's
  // penalty is named.
  const transport::Cost penalty = *(row ? pen.row[cell.row] : pen.column[cell.column]);
  return CellsExplain(cells, (ShortString(Text(TextId::VogelWhyLine)) +
                              (row ? RowName(cell.row) : ColumnName(cell.column)).view() + " = " +
                              TableCostText(penalty).view() + Text(TextId::VogelWhyCost) +
                              TableCostText(q.cost(cell.row, cell.column)).view())
                                 .view());
}

// The cursor must stand on a header, as HeaderLine would read an inner cell as its row.
bool VogelHeaderDue(const TransportProblem& p, const PlanRun& run) {
  return PenaltyBlank(p, run, run.CursorRow, run.CursorColumn);
}

bool VogelPenaltiesPending(const TransportProblem& p, const PlanRun& run) { return !BlankPenalties(p, run).empty(); }

ShortString VogelPenaltyPrompt(const PlanRun& run) {
  return ShortString(Text(run.CursorRow == 0 ? TextId::ColumnPenaltyPrompt : TextId::RowPenaltyPrompt)) +
         HeaderLineName(run.CursorRow, run.CursorColumn).view() + " =";
}

HeaderVerdict VogelPenaltyAnswer(const TransportProblem& p, PlanRun& run, transport::Cost value) {
  return EnterPenalty(p, run, run.CursorRow, run.CursorColumn, value);
}

ShortString VogelPenaltyExplain(const TransportProblem& p, const PlanRun& run) {
  const ShortString sum = PenaltySum(p, run.CursorRow, run.CursorColumn);
  if (sum.empty()) return {};
  ShortString s = ShortString(Text(TextId::RightWords)) + sum.view();
  // No equals sign means the sum was a bare cost, so the words about the single open cell are
  // added.
  if (sum.view().find('=') == std::string_view::npos) s += Text(TextId::PenaltyOneCellWords);
  return s;
}

ShortString VogelPenaltyNotDue(const TransportProblem& p, const PlanRun& run) {
  // Expects a header that is not blank: an existing penalty then means it was already typed, and
  // none means the line is closed.
  if (PenaltyAt(p, run.CursorRow, run.CursorColumn)) return ShortString(Text(TextId::PenaltyKnownText));
  return ShortString(Text(run.CursorRow == 0 ? TextId::ClosedColumnPenaltyText : TextId::ClosedRowPenaltyText));
}

ShortString VogelHeaderNote(const TransportProblem& p, const PlanRun& run, int row, int column) {
  return PenaltyNote(p, run, row, column);
}

uint8_t WidestPenalty(const TransportProblem& p) {
  const transport::Problem q = AsProblem(p);
  // Remembers whether some cost has an M part, as only then can a difference be wider than the
  // costs themselves. A line with M and 7 can give M less 7, which the first pass does not
  // measure.
  bool anyM = false;
  std::size_t widest = 1;
  for (int r = 1; r <= q.rows; ++r)
    for (int c = 1; c <= q.columns; ++c) {
      widest = std::max(widest, TableCostText(q.cost(r, c)).size());
      anyM = anyM || q.cost(r, c).m != 0;
    }
  // With M a penalty may be M less an ordinary cost.
  if (anyM)
    for (int r = 1; r <= q.rows; ++r)
      for (int c = 1; c <= q.columns; ++c)
        if (q.cost(r, c).m == 0) widest = std::max(widest, TableCostText(transport::Cost::M() - q.cost(r, c)).size());
  return static_cast<uint8_t>(widest);
}
