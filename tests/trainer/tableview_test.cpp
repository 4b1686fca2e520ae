#include "trainer/tableview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A test font: every visible character (a "~" is not) is `charWidth` wide and every text
// `height` high, both scaled by the last user character size.
struct FakeFont {
  double charWidth = 8, height = 10;
  double scaleX = 1, scaleY = 1;
  std::vector<std::vector<int>> sizes;  // every SetUserCharSize call
};
FakeFont g_font;

int Visible(std::string_view s) {
  int n = 0;
  for (char ch : s) n += ch != '~';
  return n;
}
int FakeWidth(std::string_view s) { return static_cast<int>(std::lround(Visible(s) * g_font.charWidth * g_font.scaleX)); }
int FakeHeight(std::string_view) { return static_cast<int>(std::lround(g_font.height * g_font.scaleY)); }
void FakeSize(int mx, int dx, int my, int dy) {
  g_font.sizes.push_back({mx, dx, my, dy});
  g_font.scaleX = static_cast<double>(mx) / dx;
  g_font.scaleY = static_cast<double>(my) / dy;
}
const TableFont kFont{FakeWidth, FakeHeight, FakeSize};

class TableViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_font = {};
  }
};

TEST_F(TableViewTest, MeasuringGrowsFieldsToTheirTexts) {
  TableLayout t;
  MeasureTableLayout(t, 5, 6, kFont);
  EXPECT_EQ(t.LabelWidth, 112);        // "ОТПРАВЛЕНИЯ" is 88 wide: the start value stays
  EXPECT_EQ(t.StockWidth, 80);
  EXPECT_EQ(t.ColumnWidth, 72);        // " 1234 7 " is 64
  EXPECT_EQ(t.DestinationWidth, 360);  // 5 columns of 72 beat the header's 136
  EXPECT_EQ(t.TableWidth, 112 + 360 + 80);
  EXPECT_EQ(t.CostBoxWidth, 12);
  EXPECT_EQ(t.CostBoxHeight, 12);      // digit height 10 + 2
  EXPECT_EQ(t.RowHeight, 14);          // 10 + 4
  EXPECT_EQ(t.TableHeight, 9 * 14);

  g_font.charWidth = 12;
  g_font.height = 20;
  MeasureTableLayout(t, 4, 7, kFont);
  EXPECT_EQ(t.LabelWidth, 11 * 12 + 11 + 2);  // and a pixel a character and one each side
  EXPECT_EQ(t.StockWidth, 80);                // 6 * 12 + 8 = 80
  EXPECT_EQ(t.ColumnWidth, 8 * 12);
  EXPECT_EQ(t.DestinationWidth, 4 * 96);
  EXPECT_EQ(t.CostBoxWidth, 12);
  EXPECT_EQ(t.CostBoxHeight, 22);
  EXPECT_EQ(t.RowHeight, 24);
  EXPECT_EQ(t.TableHeight, 10 * 24);
}

// With the potentials shown, a row's or column's name stands at its cell's left and its
// potential at the right, a gap from either line and from each other.
TEST_F(TableViewTest, ThePotentialsGetRoomBesideTheNames) {
  g_font.charWidth = 12;
  TableLayout t;
  t.PotentialWidth = 3;  // "-12"
  MeasureTableLayout(t, 4, 5, kFont);
  const int gap = NameGap(kFont);
  EXPECT_EQ(gap, 12 / 2 + 2);  // half a digit and two pixels
  EXPECT_GE(t.ColumnWidth, FakeWidth("B9") + FakeWidth("v=-12") + 3 * gap);
  EXPECT_GE(t.LabelWidth, FakeWidth("A9") + FakeWidth("u=-12") + 3 * gap);
  TransportProblem p;
  p.SupplierCount = 5;
  p.ConsumerCount = 4;
  for (const TableText& text : TableTexts(t, p, kFont)) {
    if (text.text == ShortString("A5")) {
      EXPECT_EQ(text.x, gap);
    }
    if (text.text == ShortString("B4")) {
      EXPECT_EQ(text.x, t.LabelWidth + 3 * t.ColumnWidth + gap);
    }
  }
  // Without them the names stay centred and the column as wide as " 1234 7 ".
  TableLayout plain;
  MeasureTableLayout(plain, 4, 5, kFont);
  EXPECT_EQ(plain.ColumnWidth, 8 * 12);
}

TEST_F(TableViewTest, AFirstFitKeepsTheStartingScale) {
  TableLayout t;
  EXPECT_EQ(FitTableLayout(t, 5, 7, 620, 300, kFont), 1);
  EXPECT_TRUE(g_font.sizes.empty());
  EXPECT_LE(t.TableWidth, 610);
  EXPECT_LE(t.TableHeight, 295);
}

TEST_F(TableViewTest, ALargeWindowGrowsTheTableAndAFullOneDoesNot) {
  const FontScale start{1, 1, 192, 87};
  // The start sizes of five columns and seven rows are 552 x 140 with this font.
  TableGrowth g = TableGrowScale(5, 7, 620, 150, start, kFont);
  EXPECT_EQ(g.scale, start);
  EXPECT_EQ(g.x, 1);
  EXPECT_EQ(g.y, 1);
  // Room across only.
  g = TableGrowScale(5, 7, 1004, 150, start, kFont);
  EXPECT_NEAR(g.x, 994 * kGrowFill / 552, 1e-9);
  EXPECT_EQ(g.y, 1);
  EXPECT_NEAR(static_cast<double>(g.scale.multX) / g.scale.divX, g.x, 1e-3);
  EXPECT_EQ(g.scale.multY, 192);
  // Both ways; the terms stay 16-bit.
  g = TableGrowScale(5, 7, 1004, 690, start, kFont);
  EXPECT_GT(g.y, 4);
  EXPECT_LE(g.scale.multY, 30000);
  EXPECT_NEAR(static_cast<double>(g.scale.multY) / g.scale.divY, 192.0 / 87 * g.y, 1e-2);
  // The cells grow with the text; the table then fits the window it was grown for.
  FakeSize(g.scale.multX, g.scale.divX, 1, 1);
  TableLayout t;
  GrowTableSizes(t, g);
  EXPECT_EQ(t.ColumnWidth, static_cast<int>(72 * g.x));
  EXPECT_EQ(FitTableLayout(t, 5, 7, 1004, 690, kFont), 1);
  EXPECT_GE(t.TableWidth, 994 * 0.9);
}

TEST_F(TableViewTest, TheTableIsCentredAndKeepsItsSmallestCorner) {
  TableLayout t;
  t.TableWidth = 600;
  t.TableHeight = 300;
  CenterTable(t, 999, 499);
  EXPECT_EQ(t.TableLeft, 200);
  EXPECT_EQ(t.TableTop, 100);
  CenterTable(t, 601, 299);
  EXPECT_EQ(t.TableLeft, 3);
  EXPECT_EQ(t.TableTop, 2);
}

TEST_F(TableViewTest, EachFurtherPassScalesByAFactorShrinkingFrom18) {
  // Characters too wide for any of the first passes: the horizontal factor of pass k is
  // trunc(620 * 1.8 * 0.95^(k-1)) div 4, the vertical (311 - 11) div 4.
  g_font.charWidth = 400;
  TableLayout t;
  FitTableLayout(t, 5, 7, 630, 311, kFont);
  ASSERT_GE(g_font.sizes.size(), 3u);
  EXPECT_EQ(g_font.sizes[0][0], 279);  // 1116 div 4
  EXPECT_EQ(g_font.sizes[1][0], 265);  // 1060 div 4
  EXPECT_EQ(g_font.sizes[2][0], 251);  // 1007 div 4
  for (const auto& s : g_font.sizes) EXPECT_EQ(s[2], 75);
  // The first divisor is the first measured width div 4: 11 * 400 + 13 + 5 * 3200 + 6 * 400 + 8.
  EXPECT_EQ(g_font.sizes[0][1], (4400 + 13 + 16000 + 2400 + 8) / 4);
  EXPECT_EQ(g_font.sizes[0][3], (10 * 14) / 4);
}

TEST_F(TableViewTest, AScaledFontEndsTheLoopWithAFittingTable) {
  // A font of about the table font's size, started three times too large.
  g_font.charWidth = 7;
  g_font.height = 7;
  g_font.scaleX = g_font.scaleY = 3;
  TableLayout t;
  int passes = FitTableLayout(t, 5, 7, 620, 270, kFont);
  EXPECT_GT(passes, 1);
  EXPECT_LT(passes, kMaxFitPasses);
  EXPECT_LE(t.TableWidth, 610);
  EXPECT_LE(t.TableHeight, 265);
  EXPECT_EQ(static_cast<int>(g_font.sizes.size()), passes - 1);
}

TEST_F(TableViewTest, AWindowTooSmallForAnyScaleStopsAfterTheLastPass) {
  TableLayout t;
  EXPECT_EQ(FitTableLayout(t, 5, 7, 8, 4, kFont), kMaxFitPasses);
  ASSERT_EQ(static_cast<int>(g_font.sizes.size()), kMaxFitPasses - 1);
  for (const auto& s : g_font.sizes)
    for (int v : s) EXPECT_GE(v, 1);  // never a zero size or divisor
}

TEST_F(TableViewTest, SizesLeftByACallAreTheLowerLimitsOfTheNext) {
  g_font.charWidth = 12;
  g_font.height = 16;
  TableLayout t;
  FitTableLayout(t, 5, 7, 1000, 1000, kFont);
  TableLayout after = t;
  g_font.charWidth = 4;  // a smaller font does not shrink the table again
  g_font.height = 4;
  EXPECT_EQ(FitTableLayout(t, 5, 7, 1000, 1000, kFont), 1);
  EXPECT_EQ(t, after);
}

TEST_F(TableViewTest, CentringPlacesWideTextAtTheFieldStart) {
  EXPECT_EQ(CenterOffset(20, 10), 5);
  EXPECT_EQ(CenterOffset(21, 10), 5);
  EXPECT_EQ(CenterOffset(10, 10), 0);
  EXPECT_EQ(CenterOffset(10, 14), 0);
}

TEST_F(TableViewTest, NumbersArePaddedToTheMinimumWidth) {
  EXPECT_EQ(PaddedNumber(7, 3), "  7");
  EXPECT_EQ(PaddedNumber(203, 3), "203");
  EXPECT_EQ(PaddedNumber(1650, 3), "1650");
  EXPECT_EQ(PlanText(0, 3), "  0");
  EXPECT_EQ(PlanText(kNoPlan, 3), "-");
  EXPECT_EQ(PlanText(-7, 3), "-");
  EXPECT_EQ(PlanText(350, 3), "350");
}

// A layout with round numbers: 5 columns of 50, rows of 20, labels 100, stocks 60.
TableLayout RoundLayout() {
  TableLayout t;
  t.RowHeight = 20;
  t.ColumnWidth = 50;
  t.LabelWidth = 100;
  t.StockWidth = 60;
  t.DestinationWidth = 250;
  t.TableWidth = 410;
  t.TableHeight = 9 * 20;
  return t;
}

TEST_F(TableViewTest, LinesSitAtTheColumnRowAndCostBoxBorders) {
  TableLayout t = RoundLayout();
  EXPECT_EQ(TableFrame(t), (TableLine{0, 0, 409, 179}));
  EXPECT_EQ(TableBackground(t), (TableLine{-3, -2, 413, 181}));
  std::vector<TableLine> lines = TableLines(t, 5, 6);
  ASSERT_EQ(lines.size(), 3u + 4u + 7u + 2u * 30u);
  EXPECT_EQ(lines[0], (TableLine{99, 0, 99, 179}));    // label column
  EXPECT_EQ(lines[1], (TableLine{350, 0, 350, 179}));  // stock column
  EXPECT_EQ(lines[2], (TableLine{99, 19, 350, 19}));   // under the destinations header
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(lines[2 + c], (TableLine{99 + 50 * c, 19, 99 + 50 * c, 179})) << c;
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(lines[6 + k], (TableLine{0, 19 + 20 * k, 409, 19 + 20 * k})) << k;
  // Cost box of (1,1): right edge of the cell less 12, from the row's top line down 10.
  EXPECT_EQ(lines[14], (TableLine{138, 39, 138, 49}));
  EXPECT_EQ(lines[15], (TableLine{138, 49, 149, 49}));
  // and of (6,5), the last cell.
  EXPECT_EQ(lines[72], (TableLine{338, 139, 338, 149}));
  EXPECT_EQ(lines[73], (TableLine{338, 149, 349, 149}));
}

const TableText* Find(const std::vector<TableText>& texts, std::string_view s, int nth = 1) {
  for (const TableText& t : texts)
    if (t.text == s && --nth == 0) return &t;
  return nullptr;
}

TEST_F(TableViewTest, TextsAreCentredInTheirFields) {
  TableLayout t = RoundLayout();
  TransportProblem p;
  p.SupplierCount = 6;
  p.ConsumerCount = 5;
  for (int r = 1; r <= 6; ++r) {
    p.Stock[r] = 150;
    for (int c = 1; c <= 5; ++c) {
      p.Cost[r][c] = static_cast<uint8_t>(r);
      p.Plan[r][c] = kNoPlan;
    }
  }
  for (int c = 1; c <= 5; ++c) p.Demand[c] = 180;
  p.Plan[2][3] = 0;
  p.Plan[1][1] = 1250;
  p.Total = 900;
  std::vector<TableText> texts = TableTexts(t, p, kFont);
  ASSERT_EQ(texts.size(), 30u + 5u + 6u + 5u + 5u + 6u + 30u + 1u);

  auto at = [&](std::string_view s, int nth = 1) {
    const TableText* x = Find(texts, s, nth);
    EXPECT_NE(x, nullptr) << std::string(s);
    return x ? std::vector<int>{x->x, x->y} : std::vector<int>{};
  };
  // Text height 10 throughout; widths 8 a visible character.
  EXPECT_EQ(at("1"), (std::vector<int>{138 + 2, 40 + 0 - 2}));   // cost of (1,1) in its 12x10 box
  EXPECT_EQ(at(kTextPoints), (std::vector<int>{(100 - 48) / 2 + 1, 5 + 1}));
  EXPECT_EQ(at(kTextDispatch), (std::vector<int>{(100 - 88) / 2 + 1, 20 + 5}));
  EXPECT_EQ(at(kTextDestinations), (std::vector<int>{100 + (250 - 136) / 2 + 1, 5}));
  EXPECT_EQ(at(kTextStocks), (std::vector<int>{350 + (60 - 48) / 2, 15 + 1}));
  EXPECT_EQ(at(kTextDemands), (std::vector<int>{(100 - 48) / 2 + 1, 160 + 5}));
  EXPECT_EQ(at("A1"), (std::vector<int>{(100 - 16) / 2 + 1, 40 + 5}));
  EXPECT_EQ(at("A6"), (std::vector<int>{(100 - 16) / 2 + 1, 140 + 5}));
  EXPECT_EQ(at("B1"), (std::vector<int>{100 + 17, 20 + 5}));
  EXPECT_EQ(at("B5"), (std::vector<int>{300 + 17, 20 + 5}));
  EXPECT_EQ(at("180"), (std::vector<int>{100 + 13, 160 + 5}));     // demand of column 1
  EXPECT_EQ(at("150"), (std::vector<int>{350 + 18, 40 + 5}));      // stock of row 1
  EXPECT_EQ(at("1250"), (std::vector<int>{100 + 9, 40 + 5 - 1}));  // plan, one pixel up
  EXPECT_EQ(at("  0"), (std::vector<int>{200 + 13, 60 + 5 - 1}));  // plan 0: three characters
  EXPECT_EQ(at("-"), (std::vector<int>{150 + 21, 40 + 5 - 1}));    // first empty cell: (1,2)
  EXPECT_EQ(at("900"), (std::vector<int>{350 + 18, 160 + 5}));     // total
}

TEST_F(TableViewTest, TheHighlightIsTheCellLessItsBordersAndItsCostBox) {
  TableLayout t = RoundLayout();
  // The cost box's left line is at 50 - 12 of the cell: the highlight ends two pixels before.
  EXPECT_EQ(HighlightRect(t, 1, 1), (TableRect{3 + 100 + 2, 2 + 40 + 1, 35, 17}));
  EXPECT_EQ(HighlightRect(t, 6, 5), (TableRect{3 + 300 + 2, 2 + 140 + 1, 35, 17}));
  // The potentials' headers have no cost box.
  EXPECT_EQ(HighlightRect(t, 0, 2), (TableRect{3 + 150 + 2, 2 + 20 + 1, 46, 17}));
  EXPECT_EQ(HighlightRect(t, 3, 0), (TableRect{3 + 50 + 2, 2 + 80 + 1, 46, 17}));
  t.TableLeft = 0;
  t.TableTop = 0;
  EXPECT_EQ(HighlightRect(t, 2, 3), (TableRect{202, 61, 35, 17}));
}

}  // namespace

namespace {

TEST(TableFontTest, TheStartingScaleFollowsTheScreenHeight) {
  EXPECT_EQ(TableFontStartScale(349), (FontScale{1, 1, 175, 87}));
  EXPECT_EQ(TableFontStartScale(479), (FontScale{1, 1, 240, 87}));
  EXPECT_EQ(TableFontStartScale(199), (FontScale{1, 1, 100, 87}));
  EXPECT_EQ(TableFontStartScale(200), (FontScale{1, 1, 100, 87}));
}

}  // namespace

namespace {

// A problem from a file: 10 × 10, four-digit costs, a total of five digits.
TransportProblem WideProblem() {
  TransportProblem p;
  p.SupplierCount = p.ConsumerCount = 10;
  for (int r = 1; r <= 10; ++r) {
    p.Stock[r] = 3276;
    p.Demand[r] = 3276;
    for (int c = 1; c <= 10; ++c) p.Cost[r][c] = static_cast<int16_t>(r * c == 100 ? 9999 : r + c);
  }
  p.Total = 32760;
  return p;
}

TEST_F(TableViewTest, WideCostsAndAmountsGetCostBoxesAndColumnsThatHoldThemWhole) {
  TableLayout t;
  SetTableDigits(t, WideProblem());
  EXPECT_EQ(t.CostDigits, 4);
  EXPECT_EQ(t.AmountDigits, 5);
  MeasureTableLayout(t, 10, 10, kFont);
  EXPECT_GE(t.CostBoxWidth, FakeWidth("9999"));
  EXPECT_GE(t.ColumnWidth, FakeWidth(" 32767 ") + t.CostBoxWidth);
  EXPECT_GE(t.StockWidth, FakeWidth(" 32767 "));

  // The generated problems keep the layout they always had.
  TransportProblem small = WideProblem();
  small.SupplierCount = 7;
  small.ConsumerCount = 5;
  for (int r = 1; r <= 7; ++r)
    for (int c = 1; c <= 5; ++c) small.Cost[r][c] = 8;
  small.Total = 1900;
  TableLayout plain, fitted;
  SetTableDigits(fitted, small);
  EXPECT_EQ(fitted, plain);
}

TEST_F(TableViewTest, ATenByTenProblemWithWideNumbersFitsThe640By350Window) {
  // The table font's size at 640 × 350, started at twice its size.
  g_font.charWidth = 7;
  g_font.height = 7;
  g_font.scaleX = g_font.scaleY = 2;
  TableLayout t;
  SetTableDigits(t, WideProblem());
  const int passes = FitTableLayout(t, 10, 10, 618, 266, kFont);
  EXPECT_LT(passes, kMaxFitPasses);
  EXPECT_LE(t.TableWidth, 608);
  EXPECT_LE(t.TableHeight, 261);
  EXPECT_GE(t.CostBoxWidth, FakeWidth("9999"));
  EXPECT_GE(t.ColumnWidth, FakeWidth(" 32767 ") + t.CostBoxWidth);
}

}  // namespace
