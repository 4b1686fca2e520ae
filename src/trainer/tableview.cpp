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

// Sizes only rise here, so the widest of several texts decides a field. The cap keeps a huge need
// from wrapping: 70000 becomes 65535.
void Grow(uint16_t& field, int need) {
  if (need > field) field = static_cast<uint16_t>(std::min(need, 0xFFFF));
}

}  // namespace

TableViewState& TableView() { return Current<Session>().tableView; }

TableLayout& Layout() { return TableView().Layout; }

// The start values come from the member initialisers, which keeps them in one place. Cost-box
// sizes, totals and position are left as they are.
void ResetTableSizes(TableLayout& t) {
  const TableLayout start;
  t.RowHeight = start.RowHeight;
  t.ColumnWidth = start.ColumnWidth;
  t.LabelWidth = start.LabelWidth;
  t.StockWidth = start.StockWidth;
  t.DestinationWidth = start.DestinationWidth;
}

// A GetMaxY of 479 gives 239.5, rounded to 240, so the font starts at 240/87 down.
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
  Grow(t.CostBoxWidth, font.TextWidth(std::string(std::max<int>(t.CostDigits, 1), kMeasureDigit[0])));
  const TableLayout plain;
  if (t.CostDigits > plain.CostDigits || t.AmountDigits > plain.AmountDigits) {
    const std::string amount = " " + std::string(t.AmountDigits, kMeasureDigit[0]) + " ";
    Grow(t.ColumnWidth, font.TextWidth(amount) + t.CostBoxWidth + 2);
    Grow(t.StockWidth, font.TextWidth(amount));
  }
  Grow(t.DestinationWidth, consumerCount * t.ColumnWidth);
  t.TableWidth = static_cast<uint16_t>(t.LabelWidth + t.DestinationWidth + t.StockWidth);
  Grow(t.CostBoxHeight, font.TextHeight(kMeasureDigit) + 2);
  Grow(t.RowHeight, font.TextHeight(kMeasureColumn) + 4);
  t.TableHeight = static_cast<uint16_t>((supplierCount + 3) * t.RowHeight);
}

int CostTextDigits(transport::Cost cost) {
  // M is wider than a digit in every font: it is measured as two.
  return static_cast<int>(transport::CostText(cost).size()) + (cost.HasM() ? 1 : 0);
}

void SetTableDigits(TableLayout& t, const TransportProblem& p) {
  const TableLayout plain;
  int cost = plain.CostDigits;
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c)
      cost = std::max(cost, CostTextDigits(p.Cost[r][c]));
  t.CostDigits = static_cast<uint8_t>(cost);
  t.AmountDigits = static_cast<uint8_t>(std::max<std::size_t>(plain.AmountDigits, std::to_string(p.Total).size()));
}

int FitTableLayout(TableLayout& t, int consumerCount, int supplierCount, int w, int h,
                   const TableFont& font) {
  double f = kFitStartFactor;
  for (int pass = 1;; ++pass) {
    MeasureTableLayout(t, consumerCount, supplierCount, font);
    if (t.TableWidth <= w - 10 && t.TableHeight <= h - 5) return pass;
    if (pass >= kMaxFitPasses) return pass;
    t.DestinationWidth = t.StockWidth = t.LabelWidth = t.ColumnWidth = t.RowHeight = 1;
    // Wide costs set the column's width through the box: it is measured anew at each scale.
    t.CostBoxWidth = TableLayout().CostBoxWidth;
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
  // Both terms are halved together, rounding up, so the ratio stays nearly the same: 60001/45000
  // becomes 30001/22500 and then 15001/11250. The lower limit of 1 below rules out a zero term.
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
  // Measures a fresh layout and not the caller's, whose sizes may already have grown in an earlier
  // drawing.
  MeasureTableLayout(natural, consumerCount, supplierCount, font);
  const double roomX = w - 10, roomY = h - 5;
  if (natural.TableWidth == 0 || natural.TableHeight == 0) return g;
  // A table too big in either direction is left entirely to the fit loop, so growing and shrinking
  // never both start from here.
  if (natural.TableWidth > roomX || natural.TableHeight > roomY) return g;
  // For w = 1010 the room is 1000, and a table 408 wide is below the limit of 900. It grows by 970
  // / 408, about 2.38, and a start scale of 1/1 becomes 970/408.
  if (natural.TableWidth < roomX * (1 - kGrowRoom)) {
    g.x = roomX * kGrowFill / natural.TableWidth;
    Fraction(std::llround(start.multX * roomX * kGrowFill), int64_t{start.divX} * natural.TableWidth, g.scale.multX,
             g.scale.divX);
  }
  // The growth is multiplied into the start scale, which is not 1/1 down the screen, so the font
  // and the row height grow by the same share.
  if (natural.TableHeight < roomY * (1 - kGrowRoom)) {
    g.y = roomY * kGrowFill / natural.TableHeight;
    Fraction(std::llround(start.multY * roomY * kGrowFill), int64_t{start.divY} * natural.TableHeight, g.scale.multY,
             g.scale.divY);
  }
  return g;
}

// Multiplies the start sizes and not the current ones, so repeating the call with the same growth
// changes nothing. The cost box is not included; it rises when the larger font is measured.
void GrowTableSizes(TableLayout& t, const TableGrowth& g) {
  const TableLayout start;
  Grow(t.LabelWidth, static_cast<int>(start.LabelWidth * g.x));
  Grow(t.StockWidth, static_cast<int>(start.StockWidth * g.x));
  Grow(t.ColumnWidth, static_cast<int>(start.ColumnWidth * g.x));
  Grow(t.DestinationWidth, static_cast<int>(start.DestinationWidth * g.x));
  Grow(t.RowHeight, static_cast<int>(start.RowHeight * g.y));
}

// w and h are the highest coordinates, hence the + 1 for the size in pixels: w = 620 and a width
// of 408 give a left edge of 106. A table larger than the window falls back to the minimum corner
// and runs over the right or bottom edge.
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
  for (int r = 1; r <= supplierCount && !t.CostsInCells; ++r)
    for (int c = 1; c <= consumerCount; ++c) {
      int xr = lw + c * cw - t.CostBoxWidth;
      int yt = (r + 1) * rh - 1;
      v.push_back({xr, yt, xr, yt + t.CostBoxHeight});
      v.push_back({xr, yt + t.CostBoxHeight, xr + t.CostBoxWidth - 1, yt + t.CostBoxHeight});
    }
  return v;
}

ShortString PaddedNumber(int value, int width) { return NumToStr(value, width); }

// Only a negative value means that nothing is placed; a plan of 0 is shown as a number.
ShortString PlanText(int16_t value, int width) {
  return value < 0 ? ShortString(kTextNoPlan) : PaddedNumber(value, width);
}

namespace {

// Where each text of the table goes: TableTexts lists them in this order, and drawing the
// changed ones again finds them by it.
struct TextPlaces {
  int S, C;
  std::size_t Cost(int r, int c) const { return static_cast<std::size_t>((r - 1) * C + c - 1); }
  std::size_t Headers() const { return static_cast<std::size_t>(S * C); }
  std::size_t RowLabel(int r) const { return Headers() + 5 + static_cast<std::size_t>(r - 1); }
  std::size_t ColumnLabel(int c) const { return RowLabel(S + 1) + static_cast<std::size_t>(c - 1); }
  std::size_t Demand(int c) const { return ColumnLabel(C + 1) + static_cast<std::size_t>(c - 1); }
  std::size_t Stock(int r) const { return Demand(C + 1) + static_cast<std::size_t>(r - 1); }
  std::size_t Plan(int r, int c) const { return Stock(S + 1) + Cost(r, c); }
  std::size_t Total() const { return Plan(S, C) + 1; }
};

TextPlaces PlacesOf(const TransportProblem& p) { return {p.SupplierCount, p.ConsumerCount}; }

// The texts of the table's fields, each centred in its field.
struct FieldTexts {
  const TableLayout& t;
  const TransportProblem& p;
  const TableFont& font;
  int ColumnX(int c) const { return t.LabelWidth + (c - 1) * t.ColumnWidth; }
  int RowY(int r) const { return (r + 1) * t.RowHeight; }
  int StockX() const { return t.TableWidth - t.StockWidth; }
  int DemandY() const { return t.TableHeight - t.RowHeight; }
  // s centred in the field across from x (fieldW wide) and down from y (fieldH high).
  TableText In(int x, int fieldW, int y, int fieldH, ShortString s) const {
    const int w = font.TextWidth(s), h = font.TextHeight(s);
    return {x + CenterOffset(fieldW, w), y + CenterOffset(fieldH, h), std::move(s), w, h};
  }
  TableText Moved(TableText s, int dx, int dy) const {
    s.x += dx, s.y += dy;
    return s;
  }
  TableText Cost(int r, int c) const {
    const int xr = t.LabelWidth + c * t.ColumnWidth - t.CostBoxWidth;
    const ShortString cost = t.CostsInCells ? ShortString() : ShortString(transport::CostText(p.Cost[r][c]));
    return Moved(In(xr, t.CostBoxWidth, RowY(r), t.CostBoxHeight, cost), 0, -2);
  }
  ShortString Amount(int16_t value) const {
    return t.CostsInCells && value < 0 ? ShortString(kTextNoPlan) : PaddedNumber(value, t.NumberWidth);
  }
  TableText Demand(int c) const { return In(ColumnX(c), t.ColumnWidth, DemandY(), t.RowHeight, Amount(p.Demand[c])); }
  TableText Stock(int r) const { return In(StockX(), t.StockWidth, RowY(r), t.RowHeight, Amount(p.Stock[r])); }
  TableText Plan(int r, int c) const {
    const int16_t v = p.Plan[r][c];
    const ShortString s = t.CostsInCells && v == kPlanM ? ShortString(kTextM) : PlanText(v, t.NumberWidth);
    return Moved(In(ColumnX(c), t.ColumnWidth, RowY(r), t.RowHeight, s), 0, -1);
  }
  TableText Total() const {
    return In(StockX(), t.StockWidth, DemandY(), t.RowHeight, PaddedNumber(p.Total, t.NumberWidth));
  }
};

}  // namespace

std::vector<TableText> TableTexts(const TableLayout& t, const TransportProblem& p, const TableFont& font) {
  const FieldTexts f{t, p, font};
  const int lw = t.LabelWidth, cw = t.ColumnWidth, rh = t.RowHeight;
  std::vector<TableText> v;
  v.reserve(PlacesOf(p).Total() + 1);
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c) v.push_back(f.Cost(r, c));
  v.push_back(f.Moved(f.In(0, lw, 0, rh, ShortString(kTextPoints)), 1, 1));
  v.push_back(f.Moved(f.In(0, lw, rh, rh, ShortString(kTextDispatch)), 1, 0));
  v.push_back(f.Moved(f.In(lw, t.DestinationWidth, 0, rh, ShortString(kTextDestinations)), 1, 0));
  v.push_back(f.Moved(f.In(f.StockX(), t.StockWidth, 0, 2 * rh, ShortString(kTextStocks)), 0, 1));
  v.push_back(f.Moved(f.In(0, lw, f.DemandY(), rh, ShortString(kTextDemands)), 1, 0));
  // With potentials the names stand at their cells' left.
  const int gap = NameGap(font);
  const bool dummyRow = p.Dummy == transport::Dummy::Supplier, dummyColumn = p.Dummy == transport::Dummy::Consumer;
  for (int r = 1; r <= p.SupplierCount; ++r) {
    const ShortString name =
        dummyRow && r == p.SupplierCount ? ShortString(kTextDummyLine) : ShortString(kTextRowPrefix) + std::to_string(r);
    TableText s = f.Moved(f.In(0, lw, f.RowY(r), rh, name), 1, 0);
    if (t.PotentialWidth > 0) s.x = gap;
    v.push_back(s);
  }
  for (int c = 1; c <= p.ConsumerCount; ++c) {
    const ShortString name = dummyColumn && c == p.ConsumerCount ? ShortString(kTextDummyLine)
                                                                 : ShortString(kTextColumnPrefix) + std::to_string(c);
    TableText s = f.In(f.ColumnX(c), cw, rh, rh, name);
    if (t.PotentialWidth > 0) s.x = f.ColumnX(c) + gap;
    v.push_back(s);
  }
  for (int c = 1; c <= p.ConsumerCount; ++c) v.push_back(f.Demand(c));
  for (int r = 1; r <= p.SupplierCount; ++r) v.push_back(f.Stock(r));
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c) v.push_back(f.Plan(r, c));
  v.push_back(f.Total());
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
  // A cell's highlight stops short of its cost box, which stays as drawn; a header has none.
  const int width = row >= 1 && column >= 1 && !t.CostsInCells ? t.ColumnWidth - t.CostBoxWidth - 3 : t.ColumnWidth - 4;
  return {t.TableLeft + t.LabelWidth + (column - 1) * t.ColumnWidth + 2, t.TableTop + (row + 1) * t.RowHeight + 1,
          width, t.RowHeight - 3};
}

TableRect FieldRect(const TableLayout& t, const TransportProblem& p, int row, int column) {
  TableRect r = HighlightRect(t, row, column);
  if (column > p.ConsumerCount) {
    r.x = t.TableLeft + t.TableWidth - t.StockWidth + 2;
    r.width = t.StockWidth - 4;
  }
  return r;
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
  SetTableDigits(t, p);
  const TableGrowth grow = TableGrowScale(p.ConsumerCount, p.SupplierCount, w, h, start, measure);
  if (!(grow.scale == start)) {
    grSetUserCharSize(grow.scale.multX, grow.scale.divX, grow.scale.multY, grow.scale.divY);
    GrowTableSizes(t, grow);
  }
  FitTableLayout(t, p.ConsumerCount, p.SupplierCount, w, h, measure);
  CenterTable(t, w, h);
}

// The table's colours: with two or four colours the pattern turns white under the numbers,
// so a plain black ground with lines and texts in the brightest colour instead.
void SetTableFill() {
  if (GetMaxColor() < 15) {
    SetFillStyle(SolidFill, 0);
    return;
  }
  FillPatternType pattern;
  std::copy(std::begin(kTablePattern), std::end(kTablePattern), pattern.begin());
  SetFillPattern(pattern, kTablePatternColor);
}
int TableLineColor() { return GetMaxColor() < 15 ? GetMaxColor() : kTableLineColor; }

// An area of the table, corners included, in the table's coordinates.
struct TableArea {
  int x1, y1, x2, y2;
  bool Meets(const TableArea& o) const { return x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2; }
};
// Where a text's pixels may go: its measured box and the pixel a stroke may reach beyond.
TableArea TextArea(const TableText& s) { return {s.x - 2, s.y - 2, s.x + s.width + 1, s.y + s.height + 1}; }
TableArea LineArea(const TableLine& l) {
  return {std::min(l.x1, l.x2), std::min(l.y1, l.y2), std::max(l.x1, l.x2), std::max(l.y1, l.y2)};
}

// Background, frame, lines and texts of a laid-out table with its corner at (x0, y0) of the
// viewport; only what meets the area when one is given (the viewport is then that area).
void PaintTable(const TableLayout& t, const std::vector<TableLine>& lines, const std::vector<TableText>& texts, int x0,
                int y0, const TableArea* area = nullptr) {
  SetLineStyle(SolidLn, 0xFFFF, NormWidth);
  SetTableFill();
  const TableLine back = TableBackground(t);
  grBar(x0 + back.x1, y0 + back.y1, x0 + back.x2, y0 + back.y2);

  SetColor(TableLineColor());
  const TableLine frame = TableFrame(t);
  Rectangle(x0 + frame.x1, y0 + frame.y1, x0 + frame.x2, y0 + frame.y2);
  for (const TableLine& l : lines)
    if (!area || area->Meets(LineArea(l))) grLine(x0 + l.x1, y0 + l.y1, x0 + l.x2, y0 + l.y2);
  for (const TableText& s : texts)
    if (!area || area->Meets(TextArea(s))) grOutTextXY(x0 + s.x, y0 + s.y, s.text.view());
}

FontScale CurrentCharSize() {
  const BgiState& b = Bgi();
  return {b.multX, b.divX, b.multY, b.divY};
}

// The fields whose numbers differ from those on the screen, with their new texts.
std::vector<std::pair<std::size_t, TableText>> ChangedTexts(const TableLayout& t, const TransportProblem& p,
                                                            const TransportProblem& shown, const TableFont& measure) {
  const FieldTexts f{t, p, measure};
  const TextPlaces at = PlacesOf(p);
  std::vector<std::pair<std::size_t, TableText>> v;
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c) {
      if (p.Cost[r][c] != shown.Cost[r][c]) v.emplace_back(at.Cost(r, c), f.Cost(r, c));
      if (p.Plan[r][c] != shown.Plan[r][c]) v.emplace_back(at.Plan(r, c), f.Plan(r, c));
    }
  for (int c = 1; c <= p.ConsumerCount; ++c)
    if (p.Demand[c] != shown.Demand[c]) v.emplace_back(at.Demand(c), f.Demand(c));
  for (int r = 1; r <= p.SupplierCount; ++r)
    if (p.Stock[r] != shown.Stock[r]) v.emplace_back(at.Stock(r), f.Stock(r));
  if (p.Total != shown.Total) v.emplace_back(at.Total(), f.Total());
  return v;
}

void InvertCell(int row, int column) {
  const TableRect r = FieldRect(Layout(), Transport(), row, column);
  grInvertRect(r.x, r.y, r.width, r.height);
}

// The fields that changed drawn again, each area as the whole drawing would leave it: the
// viewport narrowed to the area, the client area cleared, then the table in the order of
// the whole drawing, of it only what meets the area. False when too much changed.
bool RedrawChangedFields(const TableLayout& t, const TransportProblem& p, const TableFont& measure, DrawnTable& d) {
  const std::vector<std::pair<std::size_t, TableText>> changed = ChangedTexts(t, p, d.shown, measure);
  if (changed.size() > kMaxChangedTexts) return false;
  // The whole drawing leaves no highlight: it is inverted back first.
  TableViewState& view = TableView();
  if (view.HighlightRow >= 0) InvertCell(view.HighlightRow, view.HighlightColumn);
  std::vector<TableArea> areas;
  for (const auto& [i, s] : changed) {
    const TableArea o = TextArea(d.texts[i]), n = TextArea(s);
    areas.push_back({std::min(o.x1, n.x1), std::min(o.y1, n.y1), std::max(o.x2, n.x2), std::max(o.y2, n.y2)});
    d.texts[i] = s;
  }
  ViewPortType v;
  GetViewSettings(v);
  const std::vector<TableLine> lines = TableLines(t, p.ConsumerCount, p.SupplierCount);
  for (const TableArea& a : areas) {
    const int x1 = std::max(v.x1, v.x1 + t.TableLeft + a.x1), y1 = std::max(v.y1, v.y1 + t.TableTop + a.y1);
    const int x2 = std::min(v.x2, v.x1 + t.TableLeft + a.x2), y2 = std::min(v.y2, v.y1 + t.TableTop + a.y2);
    if (x1 > x2 || y1 > y2) continue;
    grSetViewPort(x1, y1, x2, y2, ClipOn);
    grClearView();
    PaintTable(t, lines, d.texts, v.x1 + t.TableLeft - x1, v.y1 + t.TableTop - y1, &a);
  }
  grSetViewPort(v.x1, v.y1, v.x2, v.y2, v.clip);
  // The settings as the whole drawing leaves them.
  SetLineStyle(SolidLn, 0xFFFF, NormWidth);
  SetTableFill();
  SetColor(TableLineColor());
  MoveTo(d.cpX, d.cpY);
  return true;
}

// What the next drawing compares with: the problem's rows and columns in use, not all the
// room a problem has.
void KeepShown(TransportProblem& shown, const TransportProblem& p) {
  shown.ConsumerCount = p.ConsumerCount, shown.SupplierCount = p.SupplierCount;
  shown.Total = p.Total, shown.Dummy = p.Dummy;
  for (int c = 1; c <= p.ConsumerCount; ++c) shown.Demand[c] = p.Demand[c];
  for (int r = 1; r <= p.SupplierCount; ++r) {
    shown.Stock[r] = p.Stock[r];
    for (int c = 1; c <= p.ConsumerCount; ++c) shown.Cost[r][c] = p.Cost[r][c], shown.Plan[r][c] = p.Plan[r][c];
  }
}

// The table in the current viewport, which is its window's client area: the fields whose
// numbers changed when the layout is the one on the screen, else the whole table.
void DrawTableInView(bool wholeOnly) {
  TableLayout& t = Layout();
  const TransportProblem& p = Transport();
  const int w = grViewMaxX(), h = grViewMaxY() - TableView().ReserveBottom;
  const TableFontRole font = SelectTableFont();
  HideMouse();
  const TableFont measure = LayerTableFont();
  LayOutTable(t, p, w, h, font.start, measure);
  ViewPortType v;
  GetViewSettings(v);
  DrawnTable& d = TableView().Drawn;
  const bool same = !wholeOnly && d.valid && !TableView().DrawExtras && d.layout == t &&
                    d.scale == CurrentCharSize() && d.viewX1 == v.x1 && d.viewY1 == v.y1 && d.viewX2 == v.x2 &&
                    d.viewY2 == v.y2 && d.page == Bgi().activePage && d.shown.SupplierCount == p.SupplierCount &&
                    d.shown.ConsumerCount == p.ConsumerCount && d.shown.Dummy == p.Dummy;
  if (!same || !RedrawChangedFields(t, p, measure, d)) {
    grClearView();
    d.texts = TableTexts(t, p, measure);
    PaintTable(t, TableLines(t, p.ConsumerCount, p.SupplierCount), d.texts, t.TableLeft, t.TableTop);
    d.layout = t;
    d.scale = CurrentCharSize();
    d.viewX1 = v.x1, d.viewY1 = v.y1, d.viewX2 = v.x2, d.viewY2 = v.y2;
    d.page = Bgi().activePage;
    d.cpX = GetX(), d.cpY = GetY();
    if (TableView().DrawExtras) TableView().DrawExtras(t, p, measure);
  }
  KeepShown(d.shown, p);
  // Marks drawn over the table are not among the fields: the next drawing is whole.
  d.valid = !TableView().DrawExtras;
  ShowMouse();
  grDeleteFontRole(font.role);
}

}  // namespace

void DrawTransportTable() {
  grPushState();
  SelectWindow(TableView().Window);
  DrawTableInView(false);
  TableView().TableDrawn = true;
  TableView().HighlightRow = TableView().HighlightColumn = -1;
}

// Does not restore a different cell that is still inverted. To move the highlight, toggle the old
// cell first and then the new one, or the old inversion stays on screen unrecorded.
void ToggleCellHighlight(int row, int column) {
  InvertCell(row, column);
  if (TableView().HighlightRow == row && TableView().HighlightColumn == column) {
    TableView().HighlightRow = TableView().HighlightColumn = -1;
  } else {
    TableView().HighlightRow = static_cast<int16_t>(row);
    TableView().HighlightColumn = static_cast<int16_t>(column);
  }
}

void FillCellGround(int row, int column) {
  const TableRect r = HighlightRect(Layout(), row, column);
  FillTableGround(r.x, r.y, r.x + r.width - 1, r.y + r.height - 1);
}

void FillTableGround(int x1, int y1, int x2, int y2) {
  SetTableFill();
  grBar(x1, y1, x2, y2);
}

int TableTextColor() { return TableLineColor(); }

void PaintMainWindow(RegionBlock& region, int16_t, int16_t, int16_t, int16_t) {
  // A box closed over the status line, or the whole window cleared, takes the frame too.
  RedrawFrame(region);
  if (!TableView().TableDrawn) {
    TableView().Drawn.valid = false;
    grClearView();
    return;
  }
  // The window manager paints what was lost under a box: the whole table.
  DrawTableInView(true);
  if (TableView().HighlightRow >= 0) InvertCell(TableView().HighlightRow, TableView().HighlightColumn);
}
