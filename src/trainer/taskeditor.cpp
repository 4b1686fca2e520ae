/*
 * Lets the student type a transport table in the main window, saves it as a problem file and makes
 * it the run's problem. RunTaskEditor asks for the sizes and then loops over keys: a value passes
 * SetEditorField into the EditorTable, ShowEditorTable copies that into the shared Transport(),
 * and DrawTransportTable draws it. F2 leads to SaveAndTake, which writes the table as file bytes,
 * reads them back for mistakes and hands the parsed problem to UseTaskProblem. The shared table,
 * layout flag, status line and help topic are changed meanwhile and must be set again on the way
 * out.
 */
#include "trainer/taskeditor.h"

#include <cstdio>

#include "dialogs/gredstr.h"
#include "dialogs/setbox.h"
#include "graphics/bgi.h"
#include "graphics/buttons.h"
#include "graphics/gridcur.h"
#include "graphics/grlayer.h"
#include "graphics/windowsl.h"
#include "graphics/winsman.h"
#include "input/kbdevents.h"
#include "input/mouse.h"
#include "platform/machine.h"
#include "services/strnum.h"
#include "trainer/journal.h"
#include "trainer/prompts.h"
#include "trainer/rules.h"
#include "trainer/tableview.h"
#include "trainer/task.h"
#include "trainer/texts.h"
#include "trainer/trainer.h"

// Sorts a place by the table's edges: with 2 rows and 3 columns, (1,4) is a stock, (3,2) a demand
// and (3,4) the corner. Places beyond the edges are not noticed here, (9,2) would pass as a
// demand, so a caller with unchecked numbers has to test the bounds first.
EditorField FieldOf(const EditorTable& t, int row, int column) {
  if (row <= t.rows && column <= t.columns) return EditorField::Cost;
  if (row <= t.rows) return EditorField::Stock;
  if (column <= t.columns) return EditorField::Demand;
  return EditorField::Corner;
}

bool EditorSizeValid(int32_t n) { return n >= kEditorMinLines && n <= kEditorMaxLines; }

// The one gate for typed values: the place is checked first, then the value by the kind of field,
// and the table changes only when the verdict is Set. Clearing a field goes the same way, with
// kFieldEmpty as the value.
FieldVerdict SetEditorField(EditorTable& t, int row, int column, int32_t value) {
  if (row < 1 || column < 1 || row > t.rows + 1 || column > t.columns + 1) return FieldVerdict::NotAField;
  const EditorField f = FieldOf(t, row, column);
  if (f == EditorField::Corner) return FieldVerdict::NotAField;
  if (f == EditorField::Cost) {
    // The two markers are let through before the range test. A cost may be 0, as against an
    // amount, which starts at 1.
    if (value != kFieldEmpty && value != kFieldM && (value < 0 || value > transport::kMaxCost))
      return FieldVerdict::CostOutOfRange;
    t.cost(row, column) = value;
    return FieldVerdict::Set;
  }
  if (value == kFieldM) return FieldVerdict::MIsNoAmount;
  if (value != kFieldEmpty && (value < 1 || value > transport::kMaxAmount)) return FieldVerdict::AmountOutOfRange;
  (f == EditorField::Stock ? t.stock[row] : t.demand[column]) = value;
  return FieldVerdict::Set;
}

int32_t EditorFieldValue(const EditorTable& t, int row, int column) {
  switch (FieldOf(t, row, column)) {
    case EditorField::Cost: return t.cost(row, column);
    case EditorField::Stock: return t.stock[row];
    case EditorField::Demand: return t.demand[column];
    case EditorField::Corner: break;
  }
  return kFieldEmpty;
}

// Goes row by row, each row's stock after its costs and the demands last. With 2 rows and 3
// columns the order is (1,1) to (1,4), (2,1) to (2,4), then (3,1) to (3,3); the corner holds
// nothing and is passed over.
std::optional<FieldPlace> FirstEmptyField(const EditorTable& t) {
  for (int r = 1; r <= t.rows + 1; ++r)
    for (int c = 1; c <= t.columns + 1; ++c)
      if (FieldOf(t, r, c) != EditorField::Corner && EditorFieldValue(t, r, c) == kFieldEmpty) return FieldPlace{r, c};
  return std::nullopt;
}

ShortString FieldName(const EditorTable& t, FieldPlace f) {
  const ShortString row = ShortString(kTextRowPrefix) + std::to_string(f.row);
  const ShortString column = ShortString(kTextColumnPrefix) + std::to_string(f.column);
  switch (FieldOf(t, f.row, f.column)) {
    case EditorField::Cost: return row + "-" + column;
    case EditorField::Stock: return ShortString(Text(TextId::EditorStockWord)) + row;
    case EditorField::Demand: return ShortString(Text(TextId::EditorDemandWord)) + column;
    case EditorField::Corner: break;
  }
  return {};
}

// Fills the drawing's table from the editor's. The costs go into Plan, not Cost, because with
// CostsInCells a cell shows its plan value: a cost of 7 is stored as 7, M as kPlanM and an empty
// field as kNoPlan.
void ShowEditorTable(const EditorTable& t, TransportProblem& p) {
  p = TransportProblem();
  p.SupplierCount = static_cast<uint8_t>(t.rows);
  p.ConsumerCount = static_cast<uint8_t>(t.columns);
  int32_t total = 0;
  for (int r = 1; r <= t.rows; ++r) {
    p.Stock[r] = static_cast<int16_t>(t.stock[r] == kFieldEmpty ? kNoPlan : t.stock[r]);
    // Empty stocks are left out, so the total is the sum of what has been typed so far.
    if (t.stock[r] > 0) total += t.stock[r];
    for (int c = 1; c <= t.columns; ++c) {
      const int32_t v = t.cost(r, c);
      p.Plan[r][c] = static_cast<int16_t>(v == kFieldEmpty ? kNoPlan : v == kFieldM ? kPlanM : v);
    }
  }
  for (int c = 1; c <= t.columns; ++c)
    p.Demand[c] = static_cast<int16_t>(t.demand[c] == kFieldEmpty ? kNoPlan : t.demand[c]);
  // Held at 65535, since a larger sum would wrap round in the 16-bit total.
  p.Total = static_cast<uint16_t>(std::min<int32_t>(total, 0xFFFF));
}

// Expects a table without empty fields: only M is translated, and an empty marker would be passed
// on as if it were a number. SaveAndTake therefore calls FirstEmptyField before it.
EditorFile EditorProblemFile(const EditorTable& t, std::string_view title) {
  transport::Problem q;
  q.rows = t.rows;
  q.columns = t.columns;
  for (int r = 1; r <= t.rows; ++r) {
    q.stock[r] = t.stock[r];
    for (int c = 1; c <= t.columns; ++c)
      q.cost(r, c) = t.cost(r, c) == kFieldM ? transport::Cost::M() : transport::Cost(t.cost(r, c));
  }
  for (int c = 1; c <= t.columns; ++c) q.demand[c] = t.demand[c];
  EditorFile f;
  f.bytes = transport::WriteProblemFile(q, title, transport::TextEncoding::Utf8);
  // Read back as any problem file is, so that the editor and a file take the same problems.
  f.read = transport::ReadProblemFile(f.bytes);
  return f;
}

ShortString OwnTaskFileName(int n) {
  char digits[8];
  // At least three digits with leading zeros: 7 gives "007" and 42 gives "042".
  std::snprintf(digits, sizeof digits, "%03d", n);
  return ShortString(kOwnTasksDir) + "\\" + kOwnTaskFilePrefix + digits + kOwnTaskFileExt;
}

// ---- on screen ----

namespace {

constexpr KeyCode kKeyF2 = kKeyF1 - 1;
constexpr std::size_t kTitleMax = 60;

std::string_view EditorTitle() { return Text(TextId::EditorTitle); }

// The status line with the whole frame drawn again.
void SetEditorStatus(std::string_view text) {
  WindowRecord* w = FindWindow(Trainer().MainWindow);
  // An unchanged text ends it here, which spares redrawing the frame.
  if (w == nullptr || WindowStatus(*w) == text) return;
  SetWindowStatus(*w, text);
  HideMouse();
  RedrawFrame(w->region);
  ShowMouse();
}

void ShowEditorStatus() {
  const TrainerRect r = MainWindowRect(GetMaxX(), GetMaxY());
  const std::string_view full = Text(TextId::EditorStatus);
  // The full line is taken only if it fits between the window's edges, otherwise the short one.
  SetEditorStatus(StatusTextWidth(full) <= StatusTextRoom(r.left, r.right, false) ? full
                                                                                : Text(TextId::EditorStatusShort));
}

// A size 2..10, asked until it is one; none when given up.
std::optional<int> AskSize(TextId prompt) {
  for (;;) {
    const NumberAnswer a = AskNumber(EditorTitle(), Text(prompt), 0);
    if (a.aborted) return std::nullopt;
    if (EditorSizeValid(a.value)) return a.value;
    Prompts().MessageBox(EditorTitle(), Text(TextId::EditorSizeRange));
  }
}

TextId PromptOf(EditorField f) {
  if (f == EditorField::Stock) return TextId::EditorStockPrompt;
  if (f == EditorField::Demand) return TextId::EditorDemandPrompt;
  return TextId::EditorCostPrompt;
}

void SayVerdict(FieldVerdict v) {
  if (v == FieldVerdict::CostOutOfRange) Prompts().MessageBox(EditorTitle(), Text(TextId::EditorCostRange));
  if (v == FieldVerdict::AmountOutOfRange) Prompts().MessageBox(EditorTitle(), Text(TextId::EditorAmountRange));
  if (v == FieldVerdict::MIsNoAmount) Prompts().MessageBox(EditorTitle(), Text(TextId::EditorNoAmountM));
}

bool IsMKey(KeyCode key) {
  // Latin and Cyrillic, either case (CP866: М 0x8C, м 0xAC).
  return key == 'M' || key == 'm' || key == 0x8C || key == 0xAC;
}

// The problem's title in a small window with the line editor; none when given up.
std::optional<ShortString> AskTitle() {
  WindowHandle window = 0;
  CreateWindow(kNamePromptLeft, kNumberPromptTop, std::min<int>(kNamePromptRight, GetMaxX()), kNumberPromptBottom,
               EditorTitle(), Text(TextId::EditorNameStatus), kNumberPromptStyle, window);
  if (window == 0) return std::nullopt;
  OpenWindow(window);
  SelectWindow(window);
  SetColor(kNumberPromptColor);
  const std::string_view prompt = Text(TextId::EditorNamePrompt);
  grOutTextXY(kNumberPromptTextX, kNumberPromptTextY, prompt);
  ShortString text;
  bool escaped = false;
  // The edit field begins kNumberEditGap pixels after the measured prompt, so it moves with the
  // prompt's length.
  GrEdStrUnit().SimpleLineEditHook(static_cast<int16_t>(grTextWidth(prompt) + kNumberEditGap), kNumberPromptTextY,
                                   kTitleMax, text, escaped, window);
  CloseWindow(window);
  if (escaped) return std::nullopt;
  // Blanks alone count as no title and get the default name; only Escape, or a window that could
  // not be created, gives none.
  const ShortString title = Trim(text.view());
  return title.empty() ? ShortString(Text(TextId::EditorDefaultName)) : title;
}

// Writes the file under the first free number: SAVE\tasks\TASKnnn.TXT; the name, or the
// DOS error.
int WriteOwnTaskFile(const std::string& bytes, ShortString& name) {
  pc::Dos& dos = pc::PC().dos;
  dos.MkDir("P:\\SAVE");
  dos.MkDir(kOwnTasksDir);
  // Error 5 is read as "this name is taken". If every number up to kOwnTaskFilesMax is in use, it
  // is also what the caller gets, with name holding the last one tried.
  int error = 5;
  for (int n = 1; n <= kOwnTaskFilesMax; ++n) {
    name = OwnTaskFileName(n);
    int handle = 0;
    error = dos.CreateNew(name.view(), handle);
    if (error == 5) continue;  // taken
    if (error != 0) return error;
    uint32_t written = 0;
    error = dos.Write(handle, bytes.data(), static_cast<uint32_t>(bytes.size()), written);
    // A write can report success and still store fewer bytes, so the count is compared too.
    if (error == 0 && written != bytes.size()) error = 39;  // the disk is full
    const int closed = dos.Close(handle);
    // The file is closed before it is deleted, and a failed close counts as a failed save, so no
    // half-written problem keeps the number. The write's error is reported before the close's.
    if (error != 0 || closed != 0) dos.Delete(name.view());
    return error != 0 ? error : closed;
  }
  return error;
}

// F2: every field filled, a title, a problem that can be solved; then saved and the run's.
// False, with the cursor on what is missing, when the table stays.
bool SaveAndTake(const EditorTable& t, int16_t& row, int16_t& column) {
  if (const std::optional<FieldPlace> empty = FirstEmptyField(t)) {
    Prompts().MessageBox(EditorTitle(), (ShortString(Text(TextId::EditorEmptyField)) + FieldName(t, *empty)).view());
    // The caller's cursor is moved through the references, so the next pass of its loop highlights
    // the empty field.
    row = static_cast<int16_t>(empty->row);
    column = static_cast<int16_t>(empty->column);
    return false;
  }
  const std::optional<ShortString> title = AskTitle();
  if (!title) return false;
  const EditorFile f = EditorProblemFile(t, title->view());
  std::vector<ShortString> mistakes;
  for (const transport::FileMistake& m : f.read.mistakes) mistakes.push_back(FileMistakeText(m));
  if (mistakes.empty())
    for (const ShortString& l : ProblemFileMistakes("", f.read))  // what a file may not have, without a file's name
      mistakes.push_back(l.view().starts_with(": ") ? l.substr(2) : l);
  if (!mistakes.empty()) {
    ShortString text(Text(TextId::EditorCannotUse));
    for (const ShortString& m : mistakes) text += "\r" + m;
    Prompts().MessageBox(EditorTitle(), text.view());
    return false;
  }
  ShortString name;
  const int error = WriteOwnTaskFile(f.bytes, name);
  // A problem that could not be saved is still solved: the typing is not lost.
  const ShortString said = error == 0 ? ShortString(Text(TextId::EditorSaved)) + name
                                      : ShortString(Text(TextId::EditorSaveFailed)) + name + "\r" +
                                            Text(TextId::EditorDosError) + std::to_string(error);
  Prompts().MessageBox(EditorTitle(), said.view());
  // The run gets the problem as read back from the bytes, not the typed table, so it is the same
  // one the saved file would give.
  UseTaskProblem(f.read.problem, title->view());
  return true;
}

}  // namespace

bool RunTaskEditor() {
  // A full copy, because the loop below writes the typed values into the shared table; it is put
  // back when nothing is taken.
  const TransportProblem before = Transport();
  const bool drawnBefore = TableView().TableDrawn;
  const uint32_t helpBefore = Buttons().CurrentHelpTopic;
  SetTrainerHelpTopic(kHelpOwnTaskTopic);
  EditorTable t;
  bool taken = false;
  const std::optional<int> rows = AskSize(TextId::EditorRowsPrompt);
  // The second question is asked only after an answer to the first. Giving up either skips the
  // loop and goes straight to the restoring below.
  const std::optional<int> columns = rows ? AskSize(TextId::EditorColumnsPrompt) : std::nullopt;
  if (rows && columns) {
    t.rows = *rows;
    t.columns = *columns;
    Layout().CostsInCells = true;
    ResetTableSizes(Layout());
    ShowEditorStatus();
    int16_t row = 1, column = 1;
    const ByteSet kNoChars;
    const ByteSet kRowKeys{ScanOf(kKeyHome), ScanOf(kKeyUp), ScanOf(kKeyEnd), ScanOf(kKeyDown)};
    const ByteSet kColumnKeys{ScanOf(kKeyLeft), ScanOf(kKeyRight)};
    for (bool redraw = true;;) {
      if (redraw) {
        ShowEditorTable(t, Transport());
        DrawTransportTable();
        redraw = false;
      }
      SelectMainWindow();
      // Drawing the table takes the highlight away, so after a redraw this holds even if the
      // cursor has not moved. Inverting twice restores a cell, so the old one is inverted back
      // before the new one.
      if (TableView().HighlightRow != row || TableView().HighlightColumn != column) {
        HideMouse();
        if (TableView().HighlightRow >= 0) ToggleCellHighlight(TableView().HighlightRow, TableView().HighlightColumn);
        ToggleCellHighlight(row, column);
        ShowMouse();
      }
      const KeyCode key = GetKey();
      if (key == kKeyPgUp || key == kKeyPgDn) {
        // PgUp goes to the first row and PgDn to the row of demands, one past the last supplier;
        // the column stays.
        row = key == kKeyPgUp ? 1 : static_cast<int16_t>(t.rows + 1);
        continue;
      }
      // Both ranges go one past the sizes to reach stocks and demands. The cursor can therefore
      // stand on the corner too, where the editing keys are ignored further down.
      if (MoveGridCursor(1, static_cast<int16_t>(t.rows + 1), row, kNoChars, kRowKeys, key) ||
          MoveGridCursor(1, static_cast<int16_t>(t.columns + 1), column, kNoChars, kColumnKeys, key))
        continue;
      if (key == kKeyEsc) {
        if (Prompts().ConfirmBox(EditorTitle(), Text(TextId::EditorQuitQuestion), 1) == 1) break;
        continue;
      }
      if (key == kKeyF2) {
        if (SaveAndTake(t, row, column)) {
          taken = true;
          break;
        }
        continue;
      }
      const EditorField field = FieldOf(t, row, column);
      if (field == EditorField::Corner) continue;
      FieldVerdict v = FieldVerdict::NotAField;
      if (IsMKey(key)) {
        v = SetEditorField(t, row, column, kFieldM);
      } else if (key == kKeyDel || key == kKeyBackspace) {
        v = SetEditorField(t, row, column, kFieldEmpty);
      } else if ((key >= '0' && key <= '9') || key == kKeyEnter) {
        // Enter opens the prompt with the present value, a negative marker shown as 0, while a
        // digit key opens it with that digit already typed.
        const int32_t now = EditorFieldValue(t, row, column);
        const NumberAnswer a = key == kKeyEnter ? AskNumber(EditorTitle(), Text(PromptOf(field)), now < 0 ? 0 : now)
                                                : AskNumber(EditorTitle(), Text(PromptOf(field)), DigitOf(key), true);
        if (a.aborted) continue;
        v = SetEditorField(t, row, column, a.value);
      } else {
        continue;
      }
      SayVerdict(v);
      // A refused value leaves the table as it was, so there is nothing to draw again.
      redraw = v == FieldVerdict::Set;
    }
  }
  // The flag is taken back before any drawing below, or the costs of the normal table would be
  // left out of their boxes. The sizes are reset as well, because the last fit leaves them as
  // lower limits for the next.
  Layout().CostsInCells = false;
  ResetTableSizes(Layout());
  if (taken)
    PutTaskProblem(Transport(), Task().problem);
  else
    Transport() = before;
  // The main window as it was: the table of before, or empty before the first exercise.
  if (drawnBefore) {
    DrawTransportTable();
  } else if (TableView().TableDrawn) {
    // A table is on the screen though none was before, so it is the editor's own and is wiped.
    TableView().TableDrawn = false;
    SelectMainWindow();
    HideMouse();
    grClearView();
    ShowMouse();
  }
  SetEditorStatus(MainStatusText(false).view());
  SetTrainerHelpTopic(helpBefore);
  return taken;
}
