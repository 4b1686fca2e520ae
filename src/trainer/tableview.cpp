#include "trainer/tableview.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/bgi.h"
#include "graphics/grlayer.h"
#include "graphics/winsman.h"
#include "input/mouse.h"
#include "services/strnum.h"
#include "trainer/session.h"

namespace {

void Grow(uint16_t& field, int need) {
  if (need > field) field = static_cast<uint16_t>(std::min(need, 0xFFFF));
}

}  // namespace

TableViewState& TableView() { return Current<Session>().tableView; }

TableLayout& Layout() { return TableView().Layout; }

void ResetTableSizes(TableLayout& t) {
  const TableLayout start;
  t.RowHeight = start.RowHeight;
  t.ColumnWidth = start.ColumnWidth;
  t.LabelWidth = start.LabelWidth;
  t.StockWidth = start.StockWidth;
  t.DestinationWidth = start.DestinationWidth;
}

FontScale TableFontStartScale(int getMaxY) {
  return {1, 1, static_cast<int>(std::lround(getMaxY / 2.0)), 87};
}

int InkWidth(const TableFont& font, std::string_view markup) {
  int visible = 0;
  for (char ch : markup) visible += ch != '~';
  return font.TextWidth(markup) + visible + 2;
}

int NameGap(const TableFont& font) { return font.TextWidth(kMeasureDigit) / 2 + 2; }

void MeasureTableLayout(TableLayout& t, int consumerCount, int supplierCount, const TableFont& font) {
  Grow(t.LabelWidth, InkWidth(font, kTextDispatch));
  Grow(t.StockWidth, InkWidth(font, kTextStocks));
  Grow(t.ColumnWidth, font.TextWidth(kMeasureColumn));
  Grow(t.DestinationWidth, InkWidth(font, kTextDestinations));
  if (t.PotentialWidth > 0) {
    const std::string digits(t.PotentialWidth, '9');
    Grow(t.LabelWidth, font.TextWidth(std::string(kMeasureRowPotential) + digits) + 3 * NameGap(font));
    Grow(t.ColumnWidth, font.TextWidth(std::string(kMeasureColumnPotential) + digits) + 3 * NameGap(font));
  }
  Grow(t.CostBoxWidth, font.TextWidth(kMeasureDigit));
  Grow(t.DestinationWidth, consumerCount * t.ColumnWidth);
  t.TableWidth = static_cast<uint16_t>(t.LabelWidth + t.DestinationWidth + t.StockWidth);
  Grow(t.CostBoxHeight, font.TextHeight(kMeasureDigit) + 2);
  Grow(t.RowHeight, font.TextHeight(kMeasureColumn) + 4);
  t.TableHeight = static_cast<uint16_t>((supplierCount + 3) * t.RowHeight);
}

int FitTableLayout(TableLayout& t, int consumerCount, int supplierCount, int w, int h,
                   const TableFont& font) {
  double f = kFitStartFactor;
  for (int pass = 1;; ++pass) {
    MeasureTableLayout(t, consumerCount, supplierCount, font);
    if (t.TableWidth <= w - 10 && t.TableHeight <= h - 5) return pass;
    if (pass >= kMaxFitPasses) return pass;
    t.DestinationWidth = t.StockWidth = t.LabelWidth = t.ColumnWidth = t.RowHeight = 1;
    int multX = static_cast<int>(std::trunc((w - 10) * f)) / 4;
    int divX = t.TableWidth / 4;
    int multY = (h - 11) / 4;
    int divY = t.TableHeight / 4;
    // A zero or negative factor would make a font of no size (or divide by zero); the
    // smallest scale keeps the loop measuring real text.
    font.SetUserCharSize(std::max(multX, 1), std::max(divX, 1), std::max(multY, 1), std::max(divY, 1));
    t.TableWidth = t.TableHeight = 1;
    f *= kFitShrink;
  }
}

namespace {

// a/b as a fraction of 16-bit terms.
void Fraction(int64_t a, int64_t b, int& mult, int& div) {
  while (a > 30000 || b > 30000) {
    a = (a + 1) / 2;
    b = (b + 1) / 2;
  }
  mult = static_cast<int>(std::max<int64_t>(a, 1));
  div = static_cast<int>(std::max<int64_t>(b, 1));
}

}  // namespace

TableGrowth TableGrowScale(int consumerCount, int supplierCount, int w, int h, FontScale start,
                           const TableFont& font) {
  TableGrowth g{start};
  // From the sizes a new problem starts with, so that every call finds the same growth.
  TableLayout natural;
  MeasureTableLayout(natural, consumerCount, supplierCount, font);
  const double roomX = w - 10, roomY = h - 5;
  if (natural.TableWidth == 0 || natural.TableHeight == 0) return g;
  if (natural.TableWidth > roomX || natural.TableHeight > roomY) return g;
  if (natural.TableWidth < roomX * (1 - kGrowRoom)) {
    g.x = roomX * kGrowFill / natural.TableWidth;
    Fraction(std::llround(start.multX * roomX * kGrowFill), int64_t{start.divX} * natural.TableWidth, g.scale.multX,
             g.scale.divX);
  }
  if (natural.TableHeight < roomY * (1 - kGrowRoom)) {
    g.y = roomY * kGrowFill / natural.TableHeight;
    Fraction(std::llround(start.multY * roomY * kGrowFill), int64_t{start.divY} * natural.TableHeight, g.scale.multY,
             g.scale.divY);
  }
  return g;
}

void GrowTableSizes(TableLayout& t, const TableGrowth& g) {
  const TableLayout start;
  Grow(t.LabelWidth, static_cast<int>(start.LabelWidth * g.x));
  Grow(t.StockWidth, static_cast<int>(start.StockWidth * g.x));
  Grow(t.ColumnWidth, static_cast<int>(start.ColumnWidth * g.x));
  Grow(t.DestinationWidth, static_cast<int>(start.DestinationWidth * g.x));
  Grow(t.RowHeight, static_cast<int>(start.RowHeight * g.y));
}

void CenterTable(TableLayout& t, int w, int h) {
  t.TableLeft = static_cast<int16_t>(std::max(3, (w + 1 - t.TableWidth) / 2));
  t.TableTop = static_cast<int16_t>(std::max(2, (h + 1 - t.TableHeight) / 2));
}

int CenterOffset(int field, int text) { return text > field ? 0 : (field - text) / 2; }

TableLine TableBackground(const TableLayout& t) { return {-3, -2, t.TableWidth + 3, t.TableHeight + 1}; }

TableLine TableFrame(const TableLayout& t) { return {0, 0, t.TableWidth - 1, t.TableHeight - 1}; }

std::vector<TableLine> TableLines(const TableLayout& t, int consumerCount, int supplierCount) {
  const int lw = t.LabelWidth, cw = t.ColumnWidth, rh = t.RowHeight;
  const int right = t.TableWidth - 1, bottom = t.TableHeight - 1;
  const int stockX = t.TableWidth - t.StockWidth;
  std::vector<TableLine> v;
  v.push_back({lw - 1, 0, lw - 1, bottom});
  v.push_back({stockX, 0, stockX, bottom});
  v.push_back({lw - 1, rh - 1, stockX, rh - 1});
  for (int c = 1; c <= consumerCount - 1; ++c) v.push_back({lw - 1 + c * cw, rh - 1, lw - 1 + c * cw, bottom});
  for (int k = 1; k <= supplierCount + 1; ++k) {
    int y = 2 * rh - 1 + (k - 1) * rh;
    v.push_back({0, y, right, y});
  }
  for (int r = 1; r <= supplierCount; ++r)
    for (int c = 1; c <= consumerCount; ++c) {
      int xr = lw + c * cw - t.CostBoxWidth;
      int yt = (r + 1) * rh - 1;
      v.push_back({xr, yt, xr, yt + t.CostBoxHeight});
      v.push_back({xr, yt + t.CostBoxHeight, xr + t.CostBoxWidth - 1, yt + t.CostBoxHeight});
    }
  return v;
}

ShortString PaddedNumber(int value, int width) { return NumToStr(value, width); }

ShortString PlanText(int16_t value, int width) {
  return value < 0 ? ShortString(kTextNoPlan) : PaddedNumber(value, width);
}

std::vector<TableText> TableTexts(const TableLayout& t, const TransportProblem& p, const TableFont& font) {
  const int lw = t.LabelWidth, cw = t.ColumnWidth, rh = t.RowHeight;
  const int stockX = t.TableWidth - t.StockWidth;
  const int demandY = t.TableHeight - rh;
  const int nw = t.NumberWidth;
  std::vector<TableText> v;
  auto xIn = [&](int start, int field, const ShortString& s) { return start + CenterOffset(field, font.TextWidth(s)); };
  auto yIn = [&](int start, int field, const ShortString& s) { return start + CenterOffset(field, font.TextHeight(s)); };
  auto columnX = [&](int c) { return lw + (c - 1) * cw; };
  auto rowY = [&](int r) { return (r + 1) * rh; };

  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c) {
      ShortString s(std::to_string(p.Cost[r][c]));
      int xr = lw + c * cw - t.CostBoxWidth;
      v.push_back({xIn(xr, t.CostBoxWidth, s), yIn(rowY(r), t.CostBoxHeight, s) - 2, s});
    }

  ShortString s(kTextPoints);
  v.push_back({xIn(0, lw, s) + 1, yIn(0, rh, s) + 1, s});
  s = kTextDispatch;
  v.push_back({xIn(0, lw, s) + 1, yIn(rh, rh, s), s});
  s = kTextDestinations;
  v.push_back({xIn(lw, t.DestinationWidth, s) + 1, yIn(0, rh, s), s});
  s = kTextStocks;
  v.push_back({xIn(stockX, t.StockWidth, s), yIn(0, 2 * rh, s) + 1, s});
  s = kTextDemands;
  v.push_back({xIn(0, lw, s) + 1, yIn(demandY, rh, s), s});

  const int gap = NameGap(font);
  for (int r = 1; r <= p.SupplierCount; ++r) {
    s = ShortString(kTextRowPrefix) + std::to_string(r);
    v.push_back({t.PotentialWidth > 0 ? gap : xIn(0, lw, s) + 1, yIn(rowY(r), rh, s), s});
  }
  for (int c = 1; c <= p.ConsumerCount; ++c) {
    s = ShortString(kTextColumnPrefix) + std::to_string(c);
    v.push_back({t.PotentialWidth > 0 ? columnX(c) + gap : xIn(columnX(c), cw, s), yIn(rh, rh, s), s});
  }
  for (int c = 1; c <= p.ConsumerCount; ++c) {
    s = PaddedNumber(p.Demand[c], nw);
    v.push_back({xIn(columnX(c), cw, s), yIn(demandY, rh, s), s});
  }
  for (int r = 1; r <= p.SupplierCount; ++r) {
    s = PaddedNumber(p.Stock[r], nw);
    v.push_back({xIn(stockX, t.StockWidth, s), yIn(rowY(r), rh, s), s});
  }
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c) {
      s = PlanText(p.Plan[r][c], nw);
      v.push_back({xIn(columnX(c), cw, s), yIn(rowY(r), rh, s) - 1, s});
    }
  s = PaddedNumber(p.Total, nw);
  v.push_back({xIn(stockX, t.StockWidth, s), yIn(demandY, rh, s), s});
  return v;
}

std::optional<PlanCell> TablePlaceAt(const TableLayout& t, const TransportProblem& p, int x, int y) {
  const int tx = x - t.TableLeft, ty = y - t.TableTop;
  if (tx < 0 || ty < t.RowHeight || t.RowHeight == 0 || t.ColumnWidth == 0) return std::nullopt;
  const int r = ty / t.RowHeight - 1;  // the header row of the columns is row 0
  const int c = tx < t.LabelWidth ? 0 : (tx - t.LabelWidth) / t.ColumnWidth + 1;
  if (r > p.SupplierCount || c > p.ConsumerCount || (r == 0 && c == 0)) return std::nullopt;
  return PlanCell{r, c};
}

TableRect HighlightRect(const TableLayout& t, int row, int column) {
  return {t.TableLeft + t.LabelWidth + (column - 1) * t.ColumnWidth + 2, t.TableTop + (row + 1) * t.RowHeight + 1,
          t.ColumnWidth - 4, t.RowHeight - 3};
}

// ---- drawing ----

namespace {

int LayerTextWidth(std::string_view s) { return grTextWidth(s); }
int LayerTextHeight(std::string_view s) { return static_cast<int>(std::lround(grTextHeight(s))); }

}  // namespace

TableFont LayerTableFont() { return {LayerTextWidth, LayerTextHeight, grSetUserCharSize}; }

namespace {

// A copy of the small font, scaled for the screen height, so the shared role stays as it is;
// selected at its start scale. The caller deletes the role.
struct TableFontRole {
  int16_t role;
  FontScale start;
};
TableFontRole SelectTableFont() {
  const int16_t font = grAddFontRole(2);
  grSetTextStyle(font, HorizDir, 0);
  const FontScale start = TableFontStartScale(GetMaxY());
  grSetFontScale(font, start.multX, start.divX, start.multY, start.divY, 0);
  grSelectFont(font);
  return {font, start};
}

// The layout for a client area of w x h: grown on a large screen, fitted, centred.
void LayOutTable(TableLayout& t, const TransportProblem& p, int w, int h, FontScale start, const TableFont& measure) {
  const TableGrowth grow = TableGrowScale(p.ConsumerCount, p.SupplierCount, w, h, start, measure);
  if (!(grow.scale == start)) {
    grSetUserCharSize(grow.scale.multX, grow.scale.divX, grow.scale.multY, grow.scale.divY);
    GrowTableSizes(t, grow);
  }
  FitTableLayout(t, p.ConsumerCount, p.SupplierCount, w, h, measure);
  CenterTable(t, w, h);
}

// Background, frame, lines and texts of a laid-out table.
void PaintTable(const TableLayout& t, const TransportProblem& p, const TableFont& measure) {
  SetLineStyle(SolidLn, 0xFFFF, NormWidth);
  const int x0 = t.TableLeft, y0 = t.TableTop;

  // With two or four colours the pattern turns white under the numbers: a plain black
  // ground with lines and texts in the brightest colour instead.
  const bool fewColors = GetMaxColor() < 15;
  FillPatternType pattern;
  std::copy(std::begin(kTablePattern), std::end(kTablePattern), pattern.begin());
  if (fewColors)
    SetFillStyle(SolidFill, 0);
  else
    SetFillPattern(pattern, kTablePatternColor);
  const TableLine back = TableBackground(t);
  grBar(x0 + back.x1, y0 + back.y1, x0 + back.x2, y0 + back.y2);

  SetColor(fewColors ? GetMaxColor() : kTableLineColor);
  const TableLine frame = TableFrame(t);
  Rectangle(x0 + frame.x1, y0 + frame.y1, x0 + frame.x2, y0 + frame.y2);
  for (const TableLine& l : TableLines(t, p.ConsumerCount, p.SupplierCount))
    grLine(x0 + l.x1, y0 + l.y1, x0 + l.x2, y0 + l.y2);
  for (const TableText& s : TableTexts(t, p, measure)) grOutTextXY(x0 + s.x, y0 + s.y, s.text.view());
}

// The table in the current viewport, which is its window's client area.
void DrawTableInView() {
  TableLayout& t = Layout();
  const TransportProblem& p = Transport();
  const int w = grViewMaxX(), h = grViewMaxY();
  const TableFontRole font = SelectTableFont();
  HideMouse();
  grClearView();
  const TableFont measure = LayerTableFont();
  LayOutTable(t, p, w, h, font.start, measure);
  PaintTable(t, p, measure);
  if (TableView().DrawExtras) TableView().DrawExtras(t, p, measure);
  ShowMouse();
  grDeleteFontRole(font.role);
}

void InvertCell(int row, int column) {
  const TableRect r = HighlightRect(Layout(), row, column);
  grInvertRect(r.x, r.y, r.width, r.height);
}

}  // namespace

void DrawTransportTable() {
  grPushState();
  SelectWindow(TableView().Window);
  DrawTableInView();
  TableView().TableDrawn = true;
  TableView().HighlightRow = TableView().HighlightColumn = -1;
}

void ToggleCellHighlight(int row, int column) {
  InvertCell(row, column);
  if (TableView().HighlightRow == row && TableView().HighlightColumn == column) {
    TableView().HighlightRow = TableView().HighlightColumn = -1;
  } else {
    TableView().HighlightRow = static_cast<int16_t>(row);
    TableView().HighlightColumn = static_cast<int16_t>(column);
  }
}

void PaintMainWindow(RegionBlock& region, int16_t, int16_t, int16_t, int16_t) {
  // A box closed over the status line, or the whole window cleared, takes the frame too.
  RedrawFrame(region);
  if (!TableView().TableDrawn) {
    grClearView();
    return;
  }
  DrawTableInView();
  if (TableView().HighlightRow >= 0) InvertCell(TableView().HighlightRow, TableView().HighlightColumn);
}
