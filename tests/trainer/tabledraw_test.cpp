/*
 * Draws the transport table into the machine's display and checks the result pixel by pixel, with
 * each test run in both screen modes. The fixture boots the program, generates a problem, draws
 * the table and keeps the screen position of its corner, so the tests can probe pixels in table
 * coordinates. Expected positions are worked out from the shared layout rather than fixed numbers,
 * because the measured sizes differ between the modes. The last test changes the shared problem at
 * random and compares a drawing of the changed fields with a whole one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <vector>

#include "dialogs/gredstr.h"
#include "dialogs/grhelp.h"
#include "dialogs/setbox.h"
#include "dialogs/viewer.h"
#include "graphics/bgi.h"
#include "graphics/buttons.h"
#include "graphics/grlayer.h"
#include "graphics/winsman.h"
#include "input/kbdevents.h"
#include "input/mouse.h"
#include "input/pagedarr.h"
#include "memory/selfcheck.h"
#include "memory/vmm.h"
#include "memory/xms.h"
#include "platform/machine.h"
#include "services/error.h"
#include "services/exitchain.h"
#include "services/files.h"
#include "services/strnum.h"
#include "shell/comface.h"
#include "shell/ini.h"
#include "shell/netmsg.h"
#include "shell/settings.h"
#include "shell/textbuf.h"
#include "support/trainertest.h"
#include "trainer/journal.h"
#include "trainer/journalview.h"
#include "trainer/mainseq.h"
#include "trainer/optimize.h"
#include "trainer/problem.h"
#include "trainer/prompts.h"
#include "trainer/tableview.h"
#include "trainer/trainer.h"
#include "trainer/variant.h"

namespace {

struct DrawCase {
  int mode;
  // The largest row number, one less than the rows on the screen: 349 for 350 rows.
  int maxY;
};

class TableDrawTest : public support::TrainerTest, public ::testing::WithParamInterface<DrawCase> {
 protected:
  // The order matters: the mode must be set before the layout is measured for it, and the table
  // drawn before a test reads pixels. SelectMainWindow comes before GetViewSettings, which reports
  // whatever viewport is current at that moment.
  void SetUp() override {
    support::TrainerTest::SetUp();
    Boot();
    if (GetParam().mode == VGAHi)
      SetUpWith({ShortString("/VGA"), ShortString("/HI")});
    else
      SetUpWith({});
    // A fatal failure here keeps the test body from running against a screen of the wrong height.
    ASSERT_EQ(GetMaxY(), GetParam().maxY);
    GenerateProblem();  // 09:05:07.43: seven suppliers, five consumers
    DrawTransportTable();
    SelectMainWindow();
    ViewPortType v;
    GetViewSettings(v);
    // The layout counts from the window's client area and Px from the screen, so the viewport's
    // origin is added once here.
    ox_ = v.x1 + Layout().TableLeft;
    oy_ = v.y1 + Layout().TableTop;
    // Both viewport ends are inclusive, so w_ and h_ are one less than the pixel counts.
    w_ = v.x2 - v.x1;
    h_ = v.y2 - v.y1;
  }
  // A pixel relative to the table's corner.
  uint8_t T(int x, int y) { return Px(ox_ + x, oy_ + y); }

  int ox_ = 0, oy_ = 0, w_ = 0, h_ = 0;
};

constexpr uint8_t kYellow = 14, kBlue = 1;

TEST_P(TableDrawTest, TheTableIsDrawnInTheMainWindowsClientArea) {
  const TrainerRect r = MainWindowRect(GetMaxX(), GetMaxY());
  EXPECT_EQ(r.bottom, GetParam().maxY - 69);
  ViewPortType v;
  GetViewSettings(v);
  EXPECT_GT(v.x1, r.left);
  EXPECT_GT(v.y1, r.top);
  EXPECT_LT(v.x2, r.right);
  EXPECT_LT(v.y2, r.bottom);
}

TEST_P(TableDrawTest, TheTableFitsTheMainWindow) {
  const TableLayout& t = Layout();
  EXPECT_LE(t.TableWidth, w_ - 10);
  EXPECT_LE(t.TableHeight, h_ - 5);
  // The three extra rows are the two header rows and the demands row; seven suppliers make ten
  // rows.
  EXPECT_EQ(t.TableHeight, (Transport().SupplierCount + 3) * t.RowHeight);
  EXPECT_EQ(t.TableWidth, t.LabelWidth + t.DestinationWidth + t.StockWidth);
  // Not an equality: the destinations header may need more room than the consumer columns
  // together.
  EXPECT_GE(t.DestinationWidth, Transport().ConsumerCount * t.ColumnWidth);
}

TEST_P(TableDrawTest, FrameColumnAndRowLinesAreYellow) {
  const TableLayout& t = Layout();
  const int right = t.TableWidth - 1, bottom = t.TableHeight - 1;
  // The frame at its four corners and half way along each side.
  for (auto [x, y] : std::vector<std::pair<int, int>>{
           {0, 0}, {right, 0}, {0, bottom}, {right, bottom}, {right / 2, 0}, {0, bottom / 2}, {right / 2, bottom}})
    EXPECT_EQ(T(x, y), kYellow) << x << "," << y;
  // The label and stock columns over the whole height.
  for (int y = 0; y <= bottom; y += 7) {
    // The label line is the last pixel column of its field, while the stock line below is the
    // first one of its own.
    EXPECT_EQ(T(t.LabelWidth - 1, y), kYellow) << y;
    EXPECT_EQ(T(t.TableWidth - t.StockWidth, y), kYellow) << y;
  }
  // Consumer column lines start under the header row.
  for (int c = 1; c < Transport().ConsumerCount; ++c) {
    // The loop stops before the last consumer, whose column is closed by the stock line.
    const int x = t.LabelWidth - 1 + c * t.ColumnWidth;
    EXPECT_EQ(T(x, t.RowHeight - 1), kYellow) << c;
    EXPECT_EQ(T(x, bottom - 1), kYellow) << c;
  }
  // Row lines across the whole width, under the header and under each supplier.
  for (int k = 1; k <= Transport().SupplierCount + 1; ++k) {
    // With rows of 20 pixels k = 1 gives 39, the line under the second header row, and each
    // further k adds 20; the last k is the line above the demands.
    const int y = 2 * t.RowHeight - 1 + (k - 1) * t.RowHeight;
    EXPECT_EQ(T(1, y), kYellow) << k;
    EXPECT_EQ(T(right - 1, y), kYellow) << k;
  }
  // The line under "ПУНКТЫ НАЗНАЧЕНИЯ" stays over the consumer columns.
  EXPECT_EQ(T(t.LabelWidth + 1, t.RowHeight - 1), kYellow);
  EXPECT_NE(T(t.TableWidth - t.StockWidth + 2, t.RowHeight - 1), kYellow);
}

TEST_P(TableDrawTest, EveryCellHasItsCostBox) {
  const TableLayout& t = Layout();
  for (int r = 1; r <= Transport().SupplierCount; ++r)
    for (int c = 1; c <= Transport().ConsumerCount; ++c) {
      // With labels of 100, columns of 50 and a box of 12, cell (1,1) gives 100 + 50 - 12 = 138.
      const int xr = t.LabelWidth + c * t.ColumnWidth - t.CostBoxWidth;
      const int yt = (r + 1) * t.RowHeight - 1;
      // Row yt is the row line itself and yellow anyway, so the box's left line is probed one
      // pixel lower.
      EXPECT_EQ(T(xr, yt + 1), kYellow) << r << "," << c;
      EXPECT_EQ(T(xr, yt + t.CostBoxHeight), kYellow) << r << "," << c;
      EXPECT_EQ(T(xr + t.CostBoxWidth - 1, yt + t.CostBoxHeight), kYellow) << r << "," << c;
    }
}

TEST_P(TableDrawTest, TheBackgroundIsTheBlueBBEEPatternAroundTheTable) {
  const TableLayout& t = Layout();
  // The two rows under the frame: any 8 pixels in a row of BB or EE are 6 set, 2 clear.
  for (int y : {t.TableHeight + 0, t.TableHeight + 1}) {
    int blue = 0;
    // BB is 10111011 and EE is 11101110; both repeat every four pixels, so the count holds from
    // whatever x the eight pixels start.
    for (int x = 16; x < 24; ++x) blue += T(x, y) == kBlue;
    EXPECT_EQ(blue, 6) << y;
  }
  // Right of the pattern's rectangle the client area keeps the clear colour.
  EXPECT_EQ(T(t.TableWidth + 4, 10), 15);
  // This is the pattern's last column, where a pixel may be set or clear, so either colour passes.
  EXPECT_EQ(T(t.TableWidth + 3, 10) == kBlue || T(t.TableWidth + 3, 10) == 0, true);
}

TEST_P(TableDrawTest, TheHighlightInvertsItsRectangleAndTwiceRestoresIt) {
  const TableLayout& t = Layout();
  const int row = 2, column = 3;
  // With labels of 100, columns of 50, rows of 20 and a box of 12, cell (2,3) has its highlight at
  // x = 202, y = 61, 35 wide and 17 high.
  const int x = t.LabelWidth + (column - 1) * t.ColumnWidth + 2;
  const int y = (row + 1) * t.RowHeight + 1;
  // Up to two pixels before the cost box's left line; the box itself stays as drawn.
  const int w = t.ColumnWidth - t.CostBoxWidth - 3, h = t.RowHeight - 3;
  const int cellRight = t.LabelWidth + column * t.ColumnWidth - 1;
  // The saved area is larger than the highlight: a pixel more on each side and, to the right, the
  // whole cost box, so an inversion that spills over is caught. The later loops must walk it in
  // the same order, as i is the only link to the saved pixels.
  std::vector<uint8_t> before;
  for (int yy = y - 1; yy <= y + h; ++yy)
    for (int xx = x - 1; xx <= cellRight; ++xx) before.push_back(T(xx, yy));
  ToggleCellHighlight(row, column);
  std::size_t i = 0;
  for (int yy = y - 1; yy <= y + h; ++yy)
    for (int xx = x - 1; xx <= cellRight; ++xx, ++i) {
      const bool inside = xx >= x && xx < x + w && yy >= y && yy < y + h;
      // XOR with 15 flips the four colour bits, so white 15 turns to 0 and yellow 14 to 1; a
      // second XOR gives the old colour back.
      EXPECT_EQ(T(xx, yy), inside ? (before[i] ^ 15) : before[i]) << xx << "," << yy;
    }
  ToggleCellHighlight(row, column);
  i = 0;
  for (int yy = y - 1; yy <= y + h; ++yy)
    for (int xx = x - 1; xx <= cellRight; ++xx, ++i) ASSERT_EQ(T(xx, yy), before[i]) << xx << "," << yy;
}

TEST_P(TableDrawTest, DrawingAgainGivesTheSamePicture) {
  const uint8_t* p = M().display.Active();
  // A copy is needed, because p points at the display's own pixels and the next drawing writes
  // over them.
  const std::vector<uint8_t> first(p, p + W() * (GetMaxY() + 1));
  DrawTransportTable();
  const std::vector<uint8_t> second(p, p + W() * (GetMaxY() + 1));
  EXPECT_EQ(first, second);
}

// Random steps of an exercise and more: numbers placed, taken back, stocks and demands
// changed, costs, wide numbers, the highlight here and there. Each drawing of only what
// changed gives the picture a whole drawing gives, and touches fewer rows than it.
TEST_P(TableDrawTest, DrawingTheChangedFieldsGivesTheWholeDrawingsPicture) {
  // A fixed seed for each mode makes a failing step come back on the next run.
  std::mt19937 rng(GetParam().maxY);
  auto rand = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  TransportProblem& p = Transport();
  const int rows = Layout().TableHeight;
  int cellDrawings = 0;
  for (int step = 0; step < 300 && !HasFailure(); ++step) {
    const int changes = rand(0, 3);
    std::ostringstream what;
    what << "step " << step << ":";
    for (int k = 0; k < changes; ++k) {
      const int r = rand(1, p.SupplierCount), c = rand(1, p.ConsumerCount);
      // Eight times in ten the number has at most three digits; otherwise it may reach five, which
      // tries texts wider than usual. A negative plan stands for an empty cell.
      const int value = rand(0, 9) < 8 ? rand(-1, 999) : rand(-1, 32000);
      switch (rand(0, 4)) {
        // Stocks and demands cannot be empty as a plan can, so -1 becomes 0.
        case 0: p.Stock[r] = static_cast<int16_t>(std::max(value, 0)), what << " stock " << r; break;
        case 1: p.Demand[c] = static_cast<int16_t>(std::max(value, 0)), what << " demand " << c; break;
        case 2: p.Cost[r][c] = static_cast<uint8_t>(rand(1, 99)), what << " cost " << r << "," << c; break;
        // Takes both 3 and 4, so plans change twice as often as each other field.
        default: p.Plan[r][c] = static_cast<int16_t>(value), what << " plan " << r << "," << c; break;
      }
      what << "=" << value;
    }
    // In about a third of the steps a highlight is still on when the table is drawn, and the
    // drawing has to remove it.
    if (rand(0, 2) == 0) {
      ToggleCellHighlight(rand(1, p.SupplierCount), rand(1, p.ConsumerCount));
      what << " highlight";
    }
    // Cleared after the highlight, so that the rows counted below belong to the drawing alone.
    M().display.ClearDirty();
    DrawTransportTable();
    const std::vector<uint8_t> cells = Screen();
    const pc::DisplayState& shown = M().display.State();
    // A display marked dirty as a whole counts as H() rows and so never passes for a partial
    // drawing.
    int touched = shown.allDirty ? H() : 0;
    for (int y = 0; y < H() && !shown.allDirty; ++y) touched += shown.dirtyRows[y];
    // Steps without a change are left out, since touching few rows proves nothing there.
    if (changes > 0 && touched < rows) ++cellDrawings;
    EXPECT_EQ(TableView().HighlightRow, -1) << what.str();
    // Dropping the record of what was drawn forces the next call to draw the whole table, which
    // serves as the reference.
    TableView().Drawn.valid = false;
    DrawTransportTable();
    const std::vector<uint8_t> whole = Screen();
    if (cells != whole) {
      std::size_t i = 0;
      while (cells[i] == whole[i]) ++i;
      ADD_FAILURE() << what.str() << ": first difference at (" << i % W() << ", " << i / W() << ")";
    }
  }
  // Three of the four values of changes are above zero, so about 225 of the 300 steps can count.
  EXPECT_GT(cellDrawings, 150) << "the changed fields were drawn alone";
}

INSTANTIATE_TEST_SUITE_P(Screens, TableDrawTest, ::testing::Values(DrawCase{VGAMed, 349}, DrawCase{VGAHi, 479}),
                         [](const auto& info) { return info.param.maxY == 349 ? "640x350" : "640x480"; });

}  // namespace
