#pragma once
// The transport table view: the layout sizes, the fit loop that scales the table font until
// the table fills the main window, and where every line, text and the cell cursor go.
// Measuring goes through a small table of functions, so the arithmetic stands apart from
// the graphics layer that draws it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "graphics/regions.h"
#include "graphics/winsman.h"
#include "services/shortstr.h"
#include "trainer/problem.h"
#include "trainer/texts.h"

struct TableLayout {
  uint16_t RowHeight = 14;
  uint16_t ColumnWidth = 72;
  uint16_t LabelWidth = 112;
  uint16_t StockWidth = 80;
  uint16_t DestinationWidth = 144;
  uint16_t CostBoxWidth = 12;
  uint16_t CostBoxHeight = 10;
  uint16_t TableWidth = 0;   // LabelWidth + DestinationWidth + StockWidth
  uint16_t TableHeight = 0;  // (SupplierCount + 3) * RowHeight
  int16_t TableLeft = 3;
  int16_t TableTop = 2;
  uint8_t NumberWidth = 3;
  // The potentials' exercise: the characters of its widest potential ("-12": 3); the names of
  // rows and columns then stand at their cells' left so that "u=" and "v=" fit at the right.
  // 0: no potentials.
  uint8_t PotentialWidth = 0;
  // The digits of the problem's widest cost and of its total (a problem from a file may
  // have more than the generated ones); the cost boxes and the columns hold them whole.
  uint8_t CostDigits = 1, AmountDigits = 4;
  // The table editor's table: a cell holds its cost (the plan's value: kNoPlan while empty,
  // kPlanM for M) and has no cost box; an empty stock or demand is kNoPlan too.
  bool CostsInCells = false;
  bool operator==(const TableLayout&) const = default;
};

// The table's own texts.
inline constexpr TextRef kTextPoints{TextId::TextPoints};
inline constexpr TextRef kTextDispatch{TextId::TextDispatch};
inline constexpr TextRef kTextDestinations{TextId::TextDestinations};
inline constexpr TextRef kTextStocks{TextId::TextStocks};
inline constexpr TextRef kTextDemands{TextId::TextDemands};
inline constexpr std::string_view kTextRowPrefix = "A";
inline constexpr std::string_view kTextColumnPrefix = "B";
inline constexpr TextRef kTextDummyLine{TextId::DummyLineLabel};  // a line added to balance
inline constexpr std::string_view kTextNoPlan = "-";
inline constexpr int16_t kPlanM = -2;  // with CostsInCells: a prohibited route
inline constexpr std::string_view kTextM = "M";
// Measured, never drawn: the width a column needs, and a cost digit.
inline constexpr std::string_view kMeasureColumn = " 1234 7 ";
inline constexpr std::string_view kMeasureDigit = "9";
// A row's and a column's name with its potential, measured with as many digits as the
// widest potential has.
inline constexpr std::string_view kMeasureRowPotential = "A9 u=";
inline constexpr std::string_view kMeasureColumnPotential = "B9 v=";

// The table's background: the pattern BB EE (6 of 8 pixels) in blue; lines and texts yellow.
inline constexpr uint8_t kTablePattern[8] = {0xBB, 0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB, 0xEE};
inline constexpr int kTablePatternColor = 1;
inline constexpr int kTableLineColor = 14;

struct FontScale {
  int multX, divX, multY, divY;
  bool operator==(const FontScale&) const = default;
};
// The table font's starting scale: 1/1 across, (GetMaxY / 2 rounded, halves away from
// zero) / 87 down.
FontScale TableFontStartScale(int getMaxY);

// What the fit loop needs of the current font: widths and heights of markup text ("~" not
// measured; heights already rounded to whole pixels), and the user character size.
struct TableFont {
  int (*TextWidth)(std::string_view markup) = nullptr;
  int (*TextHeight)(std::string_view markup) = nullptr;
  void (*SetUserCharSize)(int multX, int divX, int multY, int divY) = nullptr;
};

// A window too small for any scale would never fit; after this many passes the last
// measured layout stands and the drawing is clipped.
inline constexpr int kMaxFitPasses = 40;
inline constexpr double kFitStartFactor = 1.8;
inline constexpr double kFitShrink = 0.95;

// Coordinates of lines, rectangles and texts are relative to the table's top-left corner
// (TableLeft, TableTop).
struct TableLine {
  int x1, y1, x2, y2;
  bool operator==(const TableLine&) const = default;
};
struct TableRect {
  int x, y, width, height;
  bool operator==(const TableRect&) const = default;
};
struct TableText {
  int x, y;
  ShortString text;
  int width = 0, height = 0;  // as measured for centring it
  bool operator==(const TableText&) const = default;
};

// What the table's window shows since it was last drawn whole or in part: the next drawing
// with the same layout draws again only the texts whose numbers changed.
struct DrawnTable {
  bool valid = false;  // false: draw the whole table next time
  TableLayout layout;
  FontScale scale{};
  int viewX1 = 0, viewY1 = 0, viewX2 = 0, viewY2 = 0, page = 0;
  int cpX = 0, cpY = 0;  // where the whole drawing leaves the pen
  TransportProblem shown;
  std::vector<TableText> texts;  // as TableTexts gives them
};
// More changed texts than this and the whole table is quicker.
inline constexpr std::size_t kMaxChangedTexts = 8;

struct TableViewState {
  WindowHandle Window = 0;  // the window the table is drawn in: the trainer's main window
  TableLayout Layout;
  bool TableDrawn = false;                     // the main window shows a table
  int16_t HighlightRow = -1, HighlightColumn = -1;  // the inverted cell; row -1: none (0 is a header)
  // Drawn over the finished table in its font (an exercise's own marks); none by default.
  void (*DrawExtras)(const TableLayout& t, const TransportProblem& p, const TableFont& font) = nullptr;
  // Pixels at the bottom of the window the table leaves free (the demonstration's reasons).
  uint16_t ReserveBottom = 0;
  DrawnTable Drawn;
};

TableViewState& TableView();
TableLayout& Layout();

// The five sizes every new problem starts from.
void ResetTableSizes(TableLayout& t);

// The digits a cost's text is measured as in the table: "M+5" as four.
int CostTextDigits(transport::Cost cost);

// What a text covers when drawn: a scaled stroked glyph reaches about a pixel past its
// advance, so the measured width gets one pixel a character and one on either side.
int InkWidth(const TableFont& font, std::string_view markup);
// The room kept between a name or a potential and the lines beside it (a glyph's reach
// past its advance included).
int NameGap(const TableFont& font);
// Grows every field to what the current font needs, then derives width and height.
void MeasureTableLayout(TableLayout& t, int consumerCount, int supplierCount, const TableFont& font);
// The digits of the problem's widest cost and total, for the layout.
void SetTableDigits(TableLayout& t, const TransportProblem& p);
// Lays the table out for a client area of width w and height h. Returns the passes it took
// (1 when the first measurement fits); the sizes left behind are the lower limits of the
// next call.
int FitTableLayout(TableLayout& t, int consumerCount, int supplierCount, int w, int h,
                   const TableFont& font);

// A table that leaves much of the window empty at the start scale (large screens) fills it
// instead: the table of a new problem's start sizes grows, across and down each on its own,
// to about the window, the font and the start sizes alike; a direction with less than
// kGrowRoom left keeps its scale. The font must be at the start scale.
inline constexpr double kGrowRoom = 0.10;
inline constexpr double kGrowFill = 0.97;
struct TableGrowth {
  FontScale scale;
  double x = 1, y = 1;  // how much the start sizes grow
};
TableGrowth TableGrowScale(int consumerCount, int supplierCount, int w, int h, FontScale start,
                           const TableFont& font);
// Raises the five sizes a problem starts with by the growth, so the cells grow with the text.
void GrowTableSizes(TableLayout& t, const TableGrowth& g);

// The table's corner that centres it in a client area of width w and height h, at least
// (3, 2).
void CenterTable(TableLayout& t, int w, int h);

// (field - text) div 2; text wider than its field starts at the field's start.
int CenterOffset(int field, int text);

// The area filled with the blue pattern, corners (-3, -2) and (TableWidth + 3, TableHeight + 1).
TableLine TableBackground(const TableLayout& t);
// The yellow frame, corners (0, 0) and (TableWidth - 1, TableHeight - 1).
TableLine TableFrame(const TableLayout& t);
// Column, row and cost-box lines (none with CostsInCells), in drawing order.
std::vector<TableLine> TableLines(const TableLayout& t, int consumerCount, int supplierCount);
// Every text with its place, in drawing order.
std::vector<TableText> TableTexts(const TableLayout& t, const TransportProblem& p,
                                  const TableFont& font);
// A number right-aligned in at least width characters.
ShortString PaddedNumber(int value, int width);
// A plan cell: "-" when nothing is placed, else the padded number.
ShortString PlanText(int16_t value, int width);
// The cell, row header (column 0) or column header (row 0) under a point of the table's
// window; none elsewhere.
std::optional<PlanCell> TablePlaceAt(const TableLayout& t, const TransportProblem& p, int x, int y);
// The inverted cursor rectangle of a cell, in client-area coordinates (TableLeft, TableTop
// included): the cell less its borders and its cost box (a header's less its borders).
TableRect HighlightRect(const TableLayout& t, int row, int column);
// The same for any field of the problem's table: a cell, a header, a stock (column
// ConsumerCount + 1) or a demand (row SupplierCount + 1).
TableRect FieldRect(const TableLayout& t, const TransportProblem& p, int row, int column);

// --- Drawing --------------------------------------------------------------------------------

// The fit loop's view of the graphics layer's current font.
TableFont LayerTableFont();
// Lays out and draws the table of the problem in its window (brought to the front and left
// selected): background pattern, frame, lines, cost boxes and every text. When the layout is
// the one on the screen, only the fields whose numbers changed are drawn again, each to the
// same pixels as the whole drawing. The highlight is taken away; it is the exercises' to draw.
void DrawTransportTable();
// Inverts the cursor rectangle of a cell in the table's window, which is the one selected;
// twice restores it.
void ToggleCellHighlight(int row, int column);
// Fills a cell's quantity field (the highlight's rectangle) with the table's ground, so that
// something else can stand there.
void FillCellGround(int row, int column);
// A rectangle of the client area filled with the table's ground, and the colour of the
// table's lines and texts on it.
void FillTableGround(int x1, int y1, int x2, int y2);
int TableTextColor();
// The paint procedure of the table's window: frame and status line, then the table with the
// current quantities and the highlight as they stand, whenever the window manager repaints.
void PaintMainWindow(RegionBlock& region, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
