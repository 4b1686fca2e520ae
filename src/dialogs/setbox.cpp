/*
 * Turns one marked-up text into a box on the screen, waits for the answer and takes the box away
 * again. OpenBox runs the steps in order: a record is allocated, LayoutBox splits and measures the
 * text and builds the button zones, and SetBox opens the window and draws. The lines measured by
 * LayoutBox wait in the shared state for the first drawing, while later repaints split the
 * record's text anew. The window's painter holds a plain pointer to the record, so CloseBox closes
 * the window before it frees the record.
 */
#include "dialogs/setbox.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "graphics/grlayer.h"
#include "graphics/windowsl.h"
#include "input/kbdevents.h"
#include "input/mouse.h"
#include "dialogs/dialogspart.h"
#include "services/strnum.h"

namespace {

// Measuring and drawing both select the font here, so that the sizes found in the layout hold on
// the screen. Roles other than 0 also take the layer's scale factors.
void SelectDialogFont() {
  const SetBoxState& st = SetBoxUnit();
  const int role = st.DialogFont;
  grSetTextStyle(role, HorizDir, st.DialogFontSize);
  if (role != 0) {
    const GrLayerState& l = GrLayer();
    grSetUserCharSize(l.multx, l.divx, l.multy, l.divy);
  }
}

// The length byte leaves room for 255 characters and longer text is cut. A length such as 200 can
// turn negative as a char, which is why LoadText reads it back as uint8_t.
void StoreText(std::array<char, 256>& field, std::string_view s) {
  const std::size_t n = std::min<std::size_t>(s.size(), 255);
  field[0] = static_cast<char>(n);
  std::copy_n(s.data(), n, field.data() + 1);
}

ShortString LoadText(const std::array<char, 256>& field) {
  return ShortString(std::string_view(field.data() + 1, static_cast<uint8_t>(field[0])));
}

// The list allocator gives raw memory, so the record is constructed in place; FreeBoxRecord in
// turn runs the destructor itself and gives back the same size.
BoxRecord* NewBoxRecord() {
  void* p = ListGetMem(sizeof(BoxRecord));
  return p ? new (p) BoxRecord : nullptr;
}

void FreeBoxRecord(BoxRecord*& r) {
  if (!r) return;
  // A later record could get the same address and be taken for the one the waiting lines belong
  // to.
  if (SetBoxUnit().placedFor == r) SetBoxUnit().placedFor = nullptr;
  if (r->zones) ListDisposeAll(r->zones);
  r->~BoxRecord();
  ListFreeMem(r, sizeof(BoxRecord));
  r = nullptr;
}

void CloseBox(BoxRecord*& r) {
  HideMouse();
  if (r->window) CloseWindow(r->window);
  if (r->zones) ListDisposeAll(r->zones);
  ShowMouse();
  FreeBoxRecord(r);
}

// Any key or mouse button, read past the key filter (the closing hook sees the key).
void WaitAnyPress() {
  // Keys pressed before the box came up are dropped, so that they do not close it unread.
  FlushInput();
  WaitInput();
  if (SetBoxUnit().ClosingKeyHook)
    if (const KeyCode key = TakeWaitingKey(); key != kKeyNone) SetBoxUnit().ClosingKeyHook(key);
  FlushInput();
}

// Builds and opens a box; nullptr when nothing could be shown.
BoxRecord* OpenBox(std::string_view title, std::string_view text, uint16_t style,
                   int16_t extra) {
  BoxRecord* r = NewBoxRecord();
  if (!r) return nullptr;
  r->style = style;
  StoreText(r->text, text);
  StoreText(r->title, title);
  if (!LayoutBox(*r)) {
    FreeBoxRecord(r);
    return nullptr;
  }
  SetBox(*r, extra);
  // A window that failed to open leaves the handle 0. Freeing the record also sets r to nullptr,
  // and that is what the caller gets.
  if (!r->window) FreeBoxRecord(r);
  return r;
}

}  // namespace

SetBoxState& SetBoxUnit() { return Current<DialogsPart>().setBox; }

void SetYesNoTexts(std::string_view yes, std::string_view no) {
  SetBoxState& st = SetBoxUnit();
  st.YesText = yes.substr(0, std::min<std::size_t>(yes.size(), kBoxYesNoMax));
  st.NoText = no.substr(0, std::min<std::size_t>(no.size(), kBoxYesNoMax));
}

ShortString BoxText(const BoxRecord& r) { return LoadText(r.text); }
ShortString BoxTitle(const BoxRecord& r) { return LoadText(r.title); }

// A carriage return or item mark ends the current line and opens the next one. "Save?", a carriage
// return, an item mark and "Yes" thus give three lines: "Save?", an empty text line and the button
// "Yes". An empty text gives no lines.
std::vector<BoxLine> SplitBoxText(std::string_view text) {
  std::vector<BoxLine> lines(1);
  lines.reserve(1 + static_cast<std::size_t>(std::count_if(
                        text.begin(), text.end(), [](char c) { return c == '\r' || c == kItemMark; })));
  // The text between two marks goes into its line at once.
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != kItemMark && c != kLeftAlignMark) continue;
    lines.back().text += text.substr(start, i - start);
    start = i + 1;
    if (c == kLeftAlignMark) {
      // This mark breaks no line: it flags the current one wherever it stands, and the text on
      // both sides of it is joined.
      lines.back().leftAlign = true;
    } else {
      lines.emplace_back();
      lines.back().button = c == kItemMark;
    }
  }
  lines.back().text += text.substr(start);
  if (lines.back().text.empty()) lines.pop_back();
  int buttons = 0;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    BoxLine& l = lines[i];
    if (l.button) {
      // Buttons past the limit are left out and the lines behind them move up. LayoutBox relies on
      // this limit when it fills the fixed array of buttons.
      if (++buttons > kBoxButtonsMax) continue;
      l.text = l.text.substr(0, kButtonLabelMax);
      // Looked up after the cut, so that the hot letter comes from the label as it is shown.
      l.hotLetter = static_cast<uint8_t>(HotkeyChar(l.text));
    }
    if (kept != i) lines[kept] = std::move(l);
    ++kept;
  }
  lines.resize(kept);
  return lines;
}

int16_t PlaceBoxLines(std::vector<BoxLine>& lines) {
  SelectDialogFont();
  const int gap = GetMaxY() / 220;
  int y = 2;
  // A line that changes no font is as high as any other in the dialog font: measured once.
  int16_t plainHeight = -1;
  for (BoxLine& l : lines) {
    l.y = static_cast<int16_t>(y);
    if (l.text.view().find('\x01') != std::string_view::npos)
      l.height = static_cast<int16_t>(grTextHeight(l.text));
    else {
      if (plainHeight < 0) plainHeight = static_cast<int16_t>(grTextHeight({}));
      l.height = plainHeight;
    }
    l.width = grTextWidth(l.text);
    y += l.height + (l.button ? 8 : 2) + gap;
  }
  return static_cast<int16_t>(y);
}

namespace {

// Uses the FrameHeight that PlacedLines sets, so it must run after it. With GetMaxY at 479, a
// FrameHeight of 3 and yEnd 48, the height is 3 + 6 + 4 + 48 + 10 = 71 plus the ButtonHeight.
BoxExtent ExtentOf(const std::vector<BoxLine>& lines, int yEnd) {
  const WindowsLState& wl = WindowsL();
  int widest = 0;
  for (const BoxLine& l : lines) widest = std::max<int>(widest, l.width);
  return {widest + 60, GetMaxY() / 150 + 2 * wl.FrameHeight + 4 + yEnd + 10 + wl.ButtonHeight};
}

// Merely asking for a box's extent has side effects through this: the shared FrameHeight may
// change and the dialog font stays selected.
std::vector<BoxLine> PlacedLines(std::string_view text, int& yEnd) {
  SetButtonHeight();
  if (GetMaxY() >= 200) WindowsL().FrameHeight = 3;
  std::vector<BoxLine> lines = SplitBoxText(text);
  yEnd = PlaceBoxLines(lines);
  return lines;
}

}  // namespace

BoxExtent BoxExtentFor(std::string_view text) {
  int yEnd = 0;
  const std::vector<BoxLine> lines = PlacedLines(text, yEnd);
  return ExtentOf(lines, yEnd);
}

// The title is left out of the test, since LayoutBox widens a box for its title no further than
// the screen. A height of 200 with GetMaxY at 479 gives top 140 (140.5 cut), and with an extra of
// -8 the bottom at 332 fits.
bool BoxFitsScreen(std::string_view text, int16_t extra) {
  const BoxExtent e = BoxExtentFor(text);
  const int maxX = GetMaxX(), maxY = GetMaxY();
  // Placed as LayoutBox and SetBox place it.
  const int top = static_cast<int>(std::trunc((maxY - e.height) / 2.0 + 1));
  return e.width <= maxX && top >= 0 && top + e.height + extra <= maxY;
}

bool LayoutBox(BoxRecord& r) {
  int yEnd = 0;
  std::vector<BoxLine> lines = PlacedLines(BoxText(r).view(), yEnd);
  const BoxExtent e = ExtentOf(lines, yEnd);
  const WindowsLState& wl = WindowsL();
  const int maxX = GetMaxX(), maxY = GetMaxY();
  const int height = std::min(e.height, maxY);
  // A long title over a short text widens the box: the title stands whole.
  const int width = std::min(std::max<int>(e.width, TitleOuterWidth(BoxTitle(r).view(), r.style)), maxX);
  r.screenWidth = static_cast<int16_t>(maxX);
  r.screenHeight = static_cast<int16_t>(maxY);
  r.width = static_cast<int16_t>(width);
  r.height = static_cast<int16_t>(height);
  r.left = static_cast<int16_t>(std::trunc((maxX - width) / 2.0 + 1));
  r.top = static_cast<int16_t>(std::trunc((maxY - height) / 2.0 + 1));

  // A record can be laid out again; its former zones go first.
  if (r.zones) ListDisposeAll(r.zones);
  ListCreate(r.zones);
  if (!r.zones) return false;
  r.buttonCount = 0;
  for (const BoxLine& l : lines) {
    if (!l.button) continue;
    ChoiceItem item;
    item.x1 = 7;
    item.y1 = l.y;
    // All buttons share one width, whatever their labels. A box 300 wide with a FrameWidth of 3
    // gives x2 = 281 and a button 275 wide.
    item.x2 = static_cast<int16_t>(7 + width - 2 * wl.FrameWidth - 20);
    // PlaceBoxLines moved on by 8 plus the gap after a button, so at least 3 rows stay free below
    // this edge.
    item.y2 = static_cast<int16_t>(l.y + l.height + 4);
    item.key = 0;
    item.helpTopic = Buttons().NewItemHelpTopic;
    item.hotLetter = l.hotLetter;
    if (!ListAddRecord(r.zones, item)) return false;

    // Buttons and zones are filled in step, so that the zone number chosen is also the button's
    // number.
    ButtonRec& b = r.buttons[r.buttonCount++];
    b = ButtonRec{};
    b.x = item.x1;
    b.y = item.y1;
    b.width = static_cast<int16_t>(item.x2 - item.x1 + 1);
    b.height = static_cast<int16_t>(item.y2 - item.y1 + 1);
    b.colors = Buttons().scheme;
    b.facePattern = kBoxButtonPattern;
    b.centred = !l.leftAlign;
    SetButtonLabel(b, l.text);
    b.icon = 0;
    b.fontRole = SetBoxUnit().DialogFont;
    b.fontSize = SetBoxUnit().DialogFontSize;
  }
  // The lines are handed over only after all zones were made. The record's address is the key, so
  // the record must stay where it is.
  SetBoxState& st = SetBoxUnit();
  st.placed = std::move(lines);
  st.placedFor = &r;
  return true;
}

void SetBox(BoxRecord& r, int16_t extra) {
  WindowHandle h = 0;
  CreateWindow(r.left, r.top, r.left + r.width - 1, r.top + r.height + extra, BoxTitle(r), "",
               static_cast<uint32_t>(r.style), h);
  r.window = h;
  if (!h) {
    SetBoxUnit().placedFor = nullptr;
    return;
  }
  OpenWindow(h);
  const uint8_t slot = AddPainter(h, PaintBox, nullptr);
  // The data kind 3 is what PaintBox tests before it takes the pointer for a BoxRecord.
  SetPainterData(h, slot, &r, 3);
  SelectWindow(h);
  DrawBoxContents(r);
}

void DrawBoxContents(BoxRecord& r) {
  HideMouse();
  // With two or four colours the pattern would dither the text away: a plain black ground.
  constexpr FillPatternType kSolid{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  if (GetMaxColor() < 15)
    grFillView(kSolid, 0);
  else
    grFillView(kBoxBackPattern, kBoxBackColor);
  SetBoxState& st = SetBoxUnit();
  std::vector<BoxLine> lines;
  // The waiting lines are moved out and serve one drawing. A box that finds another record's
  // address here splits its own text.
  if (st.placedFor == &r) {
    lines = std::move(st.placed);
    SelectDialogFont();
  } else {
    lines = SplitBoxText(BoxText(r));
    PlaceBoxLines(lines);
  }
  st.placedFor = nullptr;
  int button = 0;
  for (const BoxLine& l : lines) {
    SelectDialogFont();
    if (l.button) {
      // Button lines and the record's buttons run in the same order, so counting the lines finds
      // the button.
      if (button < r.buttonCount) DrawButton(r.buttons[button]);
      ++button;
      continue;
    }
    // A text 100 wide in a view whose largest x is 299 starts at 100, from 100.5 cut.
    r.lineX = static_cast<int16_t>(l.leftAlign ? 10
                                               : std::trunc((grViewMaxX() - l.width) / 2.0 + 1));
    SetColor(kBoxTextColor);
    grOutTextXY(r.lineX, l.y, l.text);
  }
  ShowMouse();
}

void PaintBox(RegionBlock& region, int16_t, int16_t, int16_t, int16_t) {
  const uint8_t slot = FindPainterSlot(region, PaintBox);
  // Slots count from 1, and 0 means that the painter is not registered with this region.
  if (slot == 0 || region.painterKind[slot - 1] != 3) return;
  // A repaint after a drag or under redraw-all finds the frame gone with the rest.
  RedrawFrame(region);
  if (auto* r = static_cast<BoxRecord*>(region.painterData[slot - 1])) DrawBoxContents(*r);
}

void InfoBox(std::string_view title, std::string_view text) {
  BoxRecord* r = OpenBox(title, text, kInfoBoxStyle, kInfoBoxExtra);
  if (!r) return;
  WaitAnyPress();
  CloseBox(r);
}

int16_t ChoiceBox(std::string_view title, std::string_view text, uint8_t defaultButton) {
  return ChoiceBox(title, text, defaultButton, kChoiceBoxStyle);
}

// Gives the number of the chosen button from 1, or 0 when the box was cancelled or could not be
// opened.
int16_t ChoiceBox(std::string_view title, std::string_view text, uint8_t defaultButton,
                  uint16_t style) {
  BoxRecord* r = OpenBox(title, text, style, kChoiceBoxExtra);
  if (!r) return 0;
  int16_t result = 0;
  if (r->buttonCount == 0) {
    // Nothing to choose: the box waits like an information box and counts as cancelled.
    WaitAnyPress();
  } else {
    // With three buttons a default of 0 starts on the first and a default of 9 on the third.
    const int def = defaultButton == 0 ? 1 : std::min<int>(defaultButton, r->buttonCount);
    r->zones->currentLine = def;
    const ByteSet chars{kKeyTab, kKeySpace};
    const ByteSet keys{ScanOf(kKeyHome), ScanOf(kKeyUp), ScanOf(kKeyEnd), ScanOf(kKeyDown)};
    r->result = ChooseButton(r->zones, chars, keys, r->window);
    // Copied out before CloseBox frees the record; answers outside 1 to 255 count as cancelled.
    if (r->result >= 1 && r->result <= 255) result = r->result;
  }
  CloseBox(r);
  return result;
}

// The carriage return before the item mark leaves an empty line between the text and the button.
ShortString MessageBoxText(std::string_view text) {
  ShortString t(text);
  t += '\r';
  t += kItemMark;
  t += "O'kay";
  return t;
}

void MessageBox(std::string_view title, std::string_view text) { ChoiceBox(title, MessageBoxText(text).view(), 1); }

int16_t ConfirmBox(std::string_view title, std::string_view text, uint8_t defaultButton) {
  return ConfirmBox(title, text, defaultButton, kChoiceBoxStyle);
}

// Yes answers 1 and No answers 2 as long as the text brings no item mark of its own; earlier
// buttons would shift both numbers.
int16_t ConfirmBox(std::string_view title, std::string_view text, uint8_t defaultButton,
                   uint16_t style) {
  ShortString t(text);
  const SetBoxState& st = SetBoxUnit();
  t += kItemMark;
  t += st.YesText;
  t += kItemMark;
  t += st.NoText;
  return ChoiceBox(title, t, defaultButton, style);
}
