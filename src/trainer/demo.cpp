/*
 * Plays a method's prepared steps over the trainer's main table, and lets a finished exercise's
 * verdict open the method's own plan for comparison. Both borrow the global table, layout and
 * view: they keep what they find, install a DrawExtras function and a strip reserved under the
 * table, redraw, wait for keys and then put things back. The drawing functions take their step or
 * plans from the session's DemoState, so that has to be filled before the table is drawn.
 */
#include "trainer/demo.h"

#include <algorithm>
#include <utility>

#include "graphics/bgi.h"
#include "graphics/grlayer.h"
#include "graphics/windowsl.h"
#include "graphics/winsman.h"
#include "input/mouse.h"
#include "services/strnum.h"
#include "trainer/advice.h"
#include "trainer/bridge.h"
#include "trainer/demosteps.h"
#include "trainer/journal.h"
#include "trainer/prompts.h"
#include "trainer/session.h"
#include "trainer/tableview.h"
#include "trainer/teacherini.h"
#include "trainer/trainer.h"

namespace {

// As the potentials exercise draws its marks and values.
constexpr int kHeaderValueColor = 15, kPlusMarkColor = 15, kMinusMarkColor = 12;
constexpr int kNegativeValueColor = 12, kCellValueColor = 11;
// The status line's font.
constexpr int kReasonFont = 2;
// Serves both as margin and as space between lines. DrawReason and ReasonStripHeight must use it
// alike, or the text no longer fits the strip.
constexpr int kReasonGap = 2;

// A plain function because ReasonLines takes a pointer. It measures in the font set at the moment,
// so the reason's font must be set before the text is broken.
int ReasonTextWidth(std::string_view s) { return grTextWidth(s); }
int ReasonStripHeight();

ShortString HeaderText(char name, const std::optional<transport::Cost>& value) {
  return ShortString(std::string_view(&name, 1)) + "=" + (value ? TableCostText(*value).view() : "?");
}

// With fewer than 16 colours everything takes the highest one, and then marks differ by their sign
// alone.
int ColorFor(int color) { return GetMaxColor() < 15 ? GetMaxColor() : color; }

void DrawReason(std::string_view reason) {
  GraphicsState saved;
  grGetState(saved);
  grSetTextStyle(kReasonFont, HorizDir, 0);
  // The strip is counted up from the bottom of the view by ReserveBottom, which therefore has to
  // be set before the table is drawn.
  const int w = grViewMaxX(), top = grViewMaxY() - TableView().ReserveBottom + kReasonGap;
  // On the table's ground, in its colours, whatever the window's own colour is.
  FillTableGround(0, top - 1, w, grViewMaxY());
  SetColor(TableTextColor());
  const int lineHeight = static_cast<int>(grTextHeight("A")) + kReasonGap;
  int y = top + kReasonGap;
  for (const ShortString& line : ReasonLines(reason, w - 2 * kReasonGap, ReasonTextWidth)) {
    grOutTextXY(kReasonGap, y, line.view());
    y += lineHeight;
  }
  grRestoreState(&saved);
}

// The step's values and marks over the table, and its reason under it.
void DrawDemoExtras(const TableLayout& t, const TransportProblem& p, const TableFont& font) {
  const DemoState& d = Demo();
  // Guards against a redraw while no steps are loaded, since the list is empty outside a
  // demonstration.
  if (d.At >= d.Steps.size()) return;
  const DemoStep& step = d.Steps[d.At];
  const int x0 = t.TableLeft, y0 = t.TableTop, lw = t.LabelWidth, cw = t.ColumnWidth, rh = t.RowHeight;
  // The offset counts from the top of the table: consumer headers start one row height down and
  // supplier r at (r + 1) * rh, so supplier 1 stands at 2 * rh.
  auto yIn = [&](int top, const ShortString& s) { return y0 + top + CenterOffset(rh, font.TextHeight(s.view())); };
  const int gap = NameGap(font);
  if (step.headerValues) {
    SetColor(ColorFor(kHeaderValueColor));
    for (int r = 1; r <= p.SupplierCount; ++r) {
      const ShortString s = HeaderText(step.rowName, step.rowValues[r]);
      // Values are set flush right, a gap before the edge of the label column, so the width of the
      // text decides where it starts.
      grOutTextXY(x0 + lw - font.TextWidth(s.view()) - gap, yIn((r + 1) * rh, s), s.view());
    }
    for (int c = 1; c <= p.ConsumerCount; ++c) {
      const ShortString s = HeaderText(step.columnName, step.columnValues[c]);
      grOutTextXY(x0 + lw + c * cw - font.TextWidth(s.view()) - gap, yIn(rh, s), s.view());
    }
  }
  for (const auto& [cell, value] : step.cellValues) {
    FillCellGround(cell.row, cell.column);
    const ShortString s = TableCostText(value);
    const TableRect r = HighlightRect(t, cell.row, cell.column);
    SetColor(ColorFor(value < transport::Cost(0) ? kNegativeValueColor : kCellValueColor));
    grOutTextXY(r.x + CenterOffset(r.width, font.TextWidth(s.view())), yIn((cell.row + 1) * rh, s) - 1, s.view());
  }
  // Marks come after the values because FillCellGround would wipe out a sign already drawn in the
  // same cell.
  for (const transport::CycleCell& m : step.marks) {
    SetColor(ColorFor(m.plus ? kPlusMarkColor : kMinusMarkColor));
    const ShortString s(m.plus ? "+" : "-");
    grOutTextXY(x0 + lw + (m.column - 1) * cw + 4, yIn((m.row + 1) * rh, s), s.view());
  }
  DrawReason(step.reason.view());
}

// The method's plan on the table, the student's other cells marked, both costs under it.
void DrawOwnPlanExtras(const TableLayout&, const TransportProblem&, const TableFont&) {
  const DemoState& d = Demo();
  // The table being drawn is the method's, so an inverted cell shows the method's quantity where
  // the student has another one.
  for (const PlanCell& c : PlanDifferences(d.Student, d.Own)) {
    const TableRect r = HighlightRect(Layout(), c.row, c.column);
    grInvertRect(r.x, r.y, r.width, r.height);
  }
  DrawReason((ShortString(Text(TextId::OwnPlanWords)) + PlanCostFigure(PlanCost(d.Own)).view() +
              Text(TextId::StudentPlanWords) + PlanCostFigure(PlanCost(d.Student)).view() + Text(TextId::OwnPlanBack))
                 .view());
}

// F3 in the verdict: a window of its own over the box, the table drawn in it.
void ShowOwnPlan() {
  DemoState& d = Demo();
  TableViewState& view = TableView();
  // These copies are taken before anything changes. A missing main window returns before the first
  // change, so that path has nothing to put back.
  const WindowHandle table = view.Window;
  const TableLayout layout = view.Layout;
  const TransportProblem shown = Transport();
  const auto extras = view.DrawExtras;
  WindowRecord* main = FindWindow(Trainer().MainWindow);
  if (main == nullptr) return;
  WindowHandle window = 0;
  CreateWindow(main->x1, main->y1, main->x2, main->y2, d.OwnTitle.view(), Text(TextId::OwnPlanStatus),
               kMainWindowStyle, window);
  OpenWindow(window);
  view.Window = window;
  view.DrawExtras = DrawOwnPlanExtras;
  view.ReserveBottom = static_cast<uint16_t>(ReasonStripHeight());
  // What was last drawn belongs to the other window, so it must not count as this window's
  // picture. The same holds on the way back.
  view.Drawn.valid = false;
  Transport() = d.Own;
  // This picture has no values beside the headers, so no room is kept for them.
  Layout().PotentialWidth = 0;
  DrawTransportTable();
  while (!KeyAvailable()) RunIdleProcs();
  // Takes the key out of the queue, so that the key that closes this window does not also reach
  // the verdict's box.
  GetKey();
  Transport() = shown;
  view.Layout = layout;
  view.DrawExtras = extras;
  view.ReserveBottom = 0;
  view.Window = table;
  view.Drawn.valid = false;
  // By now the view points at the main table's window again, so it never names a window that is
  // gone.
  CloseWindow(window);
  DestroyWindow(window);
}

// What the demonstration works from and returns to. RunDemonstration replaces the table with the
// problem the steps start from and keeps the one on screen separately; layout, extras and status
// are what it found.
struct SavedView {
  TransportProblem table;
  TableLayout layout;
  void (*extras)(const TableLayout&, const TransportProblem&, const TableFont&);
  ShortString status;
};

ShortString DemoStatusText() {
  WindowRecord* w = FindWindow(Trainer().MainWindow);
  const ShortString full(Text(TextId::DemoStatus));
  // Without a window there is no room to measure, and the full text is used.
  if (w == nullptr || StatusTextWidth(full.view()) <= StatusTextRoom(w->x1, w->x2, w->vert != nullptr)) return full;
  return ShortString(Text(TextId::DemoStatusShort));
}

// One step on screen: its table whole from the layout the demonstration began with, so that
// the same step always gives the same picture.
void ShowStep(const SavedView& saved) {
  const DemoStep& step = Demo().Steps[Demo().At];
  TransportProblem& p = Transport();
  // The order matters. TakePlan derives the amounts from the table it is given, so the starting
  // problem goes in first; the step's header width follows the layout copy, which would overwrite
  // it; the highlight is a toggle and needs a freshly drawn table.
  p = saved.table;
  TakePlan(p, step.plan);
  Layout() = saved.layout;
  Layout().PotentialWidth = step.headerWidth;
  DrawTransportTable();
  // Row 0 or column 0 means a header and is highlighted too; a negative row means no highlight.
  if (step.row >= 0) ToggleCellHighlight(step.row, step.column);
}

KeyCode NextDemoKey() {
  SelectMainWindow();
  while (!KeyAvailable()) RunIdleProcs();
  return GetKey();
}

// Must allow for the line height DrawReason uses. With text 8 high a line takes 10, so three lines
// and two margins need 34.
int ReasonStripHeight() {
  GraphicsState saved;
  grGetState(saved);
  grSetTextStyle(kReasonFont, HorizDir, 0);
  const int line = static_cast<int>(grTextHeight("A")) + kReasonGap;
  grRestoreState(&saved);
  return kDemoReasonLines * line + 2 * kReasonGap;
}

}  // namespace

// The reference belongs to the current session, so each session has its own setting, steps and
// position.
DemoState& Demo() { return Current<Session>().demo; }

std::optional<DemoMode> ParseDemoMode(std::string_view text) {
  // Tried before yes and no because it is neither of them. Text that matches none of the three
  // gives no mode, which ReadDemoSetting turns into No.
  if (IsOnlyWord(text)) return DemoMode::Only;
  const std::optional<bool> yes = ParseYesNo(text);
  if (!yes) return std::nullopt;
  return *yes ? DemoMode::Yes : DemoMode::No;
}

void ReadDemoSetting() {
  Demo().Mode = ParseDemoMode(ReadTeacherSetting(kDemoKey, "No").view()).value_or(DemoMode::No);
}

bool DemoOffered(const MethodInfo& method) { return Demo().Mode != DemoMode::No && method.demo != nullptr; }

DemoAction DemoActionOf(KeyCode key) {
  switch (key) {
    case kKeyNone: return DemoAction::Reselect;
    case kKeyRight:
    case kKeySpace:
    case kKeyEnter: return DemoAction::Next;
    case kKeyLeft:
    case kKeyBackspace: return DemoAction::Back;
    case kKeyHome: return DemoAction::First;
    case kKeyEnd: return DemoAction::Last;
    case kKeyEsc:
    case kKeyAltF10: return DemoAction::End;
    default: return DemoAction::None;
  }
}

std::size_t DemoStepAfter(std::size_t at, std::size_t count, DemoAction action) {
  // Keeps count - 1 from wrapping round to a huge unsigned number; Back tests for 0 for the same
  // reason.
  if (count == 0) return 0;
  switch (action) {
    case DemoAction::Next: return std::min(at + 1, count - 1);
    case DemoAction::Back: return at == 0 ? 0 : at - 1;
    case DemoAction::First: return 0;
    case DemoAction::Last: return count - 1;
    default: return at;
  }
}

// Fills each line with as many words as fit. Measured in characters with width 10, "one two three"
// gives "one two", 7 wide, and then "three", because all three words would take 13.
std::vector<ShortString> ReasonLines(std::string_view reason, int width, int (*measure)(std::string_view)) {
  std::vector<ShortString> lines;
  ShortString line;
  std::size_t i = 0;
  while (i < reason.size()) {
    std::size_t j = reason.find(' ', i);
    if (j == std::string_view::npos) j = reason.size();
    const std::string_view word = reason.substr(i, j - i);
    ShortString longer = line;
    if (!longer.empty()) longer += ' ';
    longer += word;
    // The first word of a line is accepted whatever its width, so a word wider than the strip
    // stands alone on its line and is not cut.
    if (!line.empty() && measure(longer.view()) > width) {
      lines.push_back(line);
      line = ShortString(word);
    } else {
      line = longer;
    }
    i = j + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void RunDemonstration(const MethodInfo& method, const TransportProblem& stepsFrom) {
  DemoState& d = Demo();
  // The method must have a demo function; DemoOffered is the test for that.
  d.Steps = method.demo(stepsFrom);
  d.At = 0;
  const int64_t startMs = pc::PC().clock.MonotonicMs();
  SavedView saved{Transport(), Layout(), TableView().DrawExtras, {}};
  if (WindowRecord* w = FindWindow(Trainer().MainWindow)) saved.status = WindowStatus(*w);
  // The steps' tables are the problem's under their plans.
  saved.table = stepsFrom;
  // The exercise's table may hold another plan than the steps' start, so it is kept apart and
  // comes back unchanged at the end.
  const TransportProblem onScreen = Transport();
  TableView().DrawExtras = DrawDemoExtras;
  TableView().ReserveBottom = static_cast<uint16_t>(ReasonStripHeight());
  SetMainStatus(DemoStatusText().view());
  ShowStep(saved);
  for (;;) {
    const DemoAction a = DemoActionOf(NextDemoKey());
    if (a == DemoAction::End) break;
    // Reselecting leaves the step as it is, so the test below skips the redraw, just as it does
    // for Back on the first step or Next on the last.
    if (a == DemoAction::Reselect) SelectMainWindow();
    const std::size_t next = DemoStepAfter(d.At, d.Steps.size(), a);
    if (next == d.At) continue;
    d.At = next;
    ShowStep(saved);
  }
  // Worked out before the steps are cleared, because DemoEndPlan returns a reference into them.
  // The journal gets the method's finished table even when the student leaves at the first step.
  TransportProblem end = saved.table;
  TakePlan(end, DemoEndPlan(d.Steps));
  d.Steps.clear();
  d.At = 0;
  // Extras, strip, table and layout all go back before the redraw, so the exercise's picture
  // returns without a trace of the last step.
  TableView().DrawExtras = saved.extras;
  TableView().ReserveBottom = 0;
  Transport() = onScreen;
  Layout() = saved.layout;
  DrawTransportTable();
  SetMainStatus(saved.status.view());
  WriteDemoRecord(method, stepsFrom, end, startMs);
}

std::vector<PlanCell> PlanDifferences(const TransportProblem& a, const TransportProblem& b) {
  std::vector<PlanCell> cells;
  // Quantities are raised to at least 0 before they are compared, so a negative marker and a
  // placed zero count as the same: -1 against 0 is no difference, 0 against 5 is. The size is
  // taken from the first problem, and the second must match it.
  for (int r = 1; r <= a.SupplierCount; ++r)
    for (int c = 1; c <= a.ConsumerCount; ++c)
      if (std::max<int16_t>(a.Plan[r][c], 0) != std::max<int16_t>(b.Plan[r][c], 0)) cells.push_back({r, c});
  return cells;
}

void VerdictWithOwnPlan(std::string_view title, std::string_view verdict, const TransportProblem& student,
                        const TransportProblem& own) {
  if (PlanDifferences(student, own).empty()) {
    Prompts().MessageBox(title, verdict);
    return;
  }
  // ShowOwnPlan takes no arguments and finds both plans and the title here, so they are stored
  // before the box opens. The offer is withdrawn once the box closes, so it holds for this verdict
  // alone.
  DemoState& d = Demo();
  d.Student = student;
  d.Own = own;
  d.OwnTitle = ShortString(title);
  Trainer().OwnPlanOffer = ShowOwnPlan;
  Prompts().MessageBox(title, WithExplainLine(verdict, Text(TextId::OwnPlanKeyLine)).view());
  Trainer().OwnPlanOffer = nullptr;
}

bool GreetWithDemonstration(const MethodInfo& method, std::string_view greeting, const TransportProblem& stepsFrom) {
  if (Demo().Mode == DemoMode::Only) {
    Prompts().InfoBox(method.title, greeting);
    RunDemonstration(method, stepsFrom);
    return false;
  }
  // Only answer 2 runs the demonstration and asks again; any other answer lets the student begin.
  const ShortString text = ChoiceText(greeting, true, kDemoItems, 2);
  while (Prompts().ChoiceBox(method.title, text.view(), 1) == 2) RunDemonstration(method, stepsFrom);
  return true;
}
