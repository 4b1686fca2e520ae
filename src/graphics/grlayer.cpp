#include "graphics/grlayer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "graphics/graphicspart.h"
#include "input/mouse.h"
#include "platform/machine.h"
#include "services/files.h"
#include "services/toolkittexts.h"

namespace {

GrLayerState& L() { return GrLayer(); }

constexpr std::string_view kDefaultBgiPath = "C:\\BGI\\";
constexpr std::size_t kBgiPathMax = 67;
// Roles 0..10 exist from the start, each naming the library font of the same number; grAddFontRole
// continues from there.
constexpr int kFixedRoles = 11;

// The nominal cell into a packed record (its fields cannot bind to references).
void SetNominalCell(FontRole& r, int font) {
  int16_t w, h;
  NominalCell(font, w, h);
  r.nominalWidth = w;
  r.nominalHeight = h;
}

// A cut path that still ends in its backslash.
ShortString WithBackslash(std::string_view path) {
  ShortString p(path.substr(0, std::min(path.size(), kBgiPathMax)));
  if (!p.empty() && p[p.size() - 1] != '\\') {
    // Room is made for the backslash: 67 characters without one are cut to 66, then it is added.
    // An empty path stays empty.
    if (p.size() >= kBgiPathMax) p.resize(kBgiPathMax - 1);
    p += '\\';
  }
  return p;
}

// The role as the text routines use it: a missing role is proportional at 1:1, and a
// stored divisor of 0 reads as 100.
FontRole RoleForText(int role) {
  // These defaults survive when the role is missing, because grGetFontRole then leaves the record
  // alone.
  FontRole r;
  r.index = static_cast<int16_t>(role);
  r.bgiFont = static_cast<int16_t>(role);
  SetNominalCell(r, role);
  grGetFontRole(role, r);
  if (r.divx == 0) r.divx = 100;
  if (r.divy == 0) r.divy = 100;
  return r;
}

void* HeapGet(std::size_t n) { return pc::PC().heap.GetMem(n); }
// The heap wants the block's size back, so callers must pass the same n they asked for.
void HeapFree(void* p, std::size_t n) {
  if (p) pc::PC().heap.FreeMem(p, n);
}

// Gives null when the heap has no block; callers must test for it.
GraphicsState* NewState() {
  void* mem = HeapGet(sizeof(GraphicsState));
  return mem ? new (mem) GraphicsState : nullptr;
}
void DeleteState(GraphicsState*& p) {
  HeapFree(p, sizeof(GraphicsState));
  p = nullptr;
}

// Walks a text with markup: calls plain(i) for each character that is drawn and
// control(kind, value) for each three-character sequence; "~" calls toggle().
template <class Plain, class Control, class Toggle>
void WalkMarkup(std::string_view s, Plain plain, Control control, Toggle toggle) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(s[i]);
    if (c == '~') {
      // Only a "~" outside a sequence toggles; as the kind or value byte of a sequence it is plain
      // data.
      toggle();
    } else if (c == 1 && i + 2 < s.size()) {
      control(static_cast<uint8_t>(s[i + 1]), static_cast<uint8_t>(s[i + 2]));
      // Skips kind and value, the loop itself passes the leading 1. A 1 with fewer than two
      // characters after it fails the test above and is drawn as a plain character.
      i += 2;
    } else {
      plain(i);
    }
  }
}

// Staircase of the desktop pattern from cell (a, b), cells of 4 x 2 pixels.
void Staircase(int a, int b, int endCol, int endRow) {
  // Each round goes one cell up and one to the right, until either limit is met. Staircase(0, 2,
  // 2, 0) runs (0,4), (0,2), (4,2), (4,0), (8,0).
  while (a < endCol && b > endRow) {
    Line(4 * a, 2 * b, 4 * a, 2 * (b - 1));
    Line(4 * a, 2 * (b - 1), 4 * (a + 1), 2 * (b - 1));
    ++a;
    --b;
  }
}

void PatternSquare(int cx, int cy, int color) {
  const int x1 = 4 * cx, y1 = 2 * cy, x2 = 4 * (cx + 4), y2 = 2 * (cy + 4);
  ViewRect v;
  GetViewRect(v);
  // The push opens the viewport to the whole screen, so the rectangle is given in screen
  // coordinates. The pop brings back the caller's viewport and the fill style that grClearView
  // replaces, and the outlines are then drawn in viewport coordinates.
  grPushState();
  grSetViewPort(v.x1 + x1, v.y1 + y1, std::min(v.x1 + x2, GetMaxX()),
                std::min(v.y1 + y2, GetMaxY()), ClipOn);
  grClearView();
  grPopState();
  SetColor(color);
  Rectangle(x1, y1, x2, y2);
  Rectangle(4 * (cx + 1), 2 * (cy + 1), 4 * (cx + 3), 2 * (cy + 3));
}

}  // namespace

GrLayerState& GrLayer() { return Current<GraphicsPart>().layer; }

void NominalCell(int font, int16_t& width, int16_t& height) {
  if (font == 1) {
    width = 18, height = 27;
  } else if (font == 0 || font == 2) {
    width = height = 8;
  } else if (font >= 3 && font <= 20) {
    width = height = 32;
  } else {
    // An unknown font gets an empty cell, so fixed-cell text in it has no width or height.
    width = height = 0;
  }
}

void GrLayerStart() {
  GrLayerState& st = L();
  st.ScreenRect = st.ClipRect = st.SavedClipRect = ViewRect{};
  st.activeDriver = 0;
  st.CurrentFont = 0;
  // Driver and font files live in C:\BGI\ when the drivers are there, else beside us.
  st.BgiPath = kDefaultBgiPath;
  const ShortString any = st.BgiPath + "*.VRL";
  const ShortString egavga = st.BgiPath + "egavga.VRL";
  if (!FileFound(any) || !FileFound(egavga)) st.BgiPath = WithBackslash(ProgramDir());

  ListCreate(st.FontRoles);
  for (int i = 0; i < kFixedRoles; ++i) {
    FontRole r;
    r.index = static_cast<int16_t>(i);
    r.bgiFont = static_cast<int16_t>(i);
    SetNominalCell(r, i);
    ListAddRecord(st.FontRoles, r);
  }
}

void GrLayerStop() {
  GrLayerState& st = L();
  // The slot may still hold a state pushed without a pop; an empty slot is accepted too.
  grFreeState(st.pushSlot);
  ListDisposeAll(st.FontRoles);
}

// ---- start and end ----

void grInit(int& driver, int& mode, std::string_view path) {
  GrLayerState& st = L();
  if (!path.empty()) st.BgiPath = WithBackslash(path);
  InitGraph(driver, mode, st.BgiPath.view());
  const int rc = GraphResult();
  if (rc != grOk) {
    pc::PC().console.WriteLn(ShortString(Kit(KitText::GraphErrorLine)) + GraphErrorMsg(rc));
    pc::PC().runtime.Halt(0);
  }
  st.activeDriver = static_cast<int16_t>(driver);
  // The library starts on page 0 in copy mode.
  st.writeMode = CopyPut;
  st.activePage = st.visualPage = 0;
  grDefaultColors();
  grSetViewPort(0, 0, GetMaxX(), GetMaxY(), ClipOn);
  st.ScreenRect = ViewRect{0, 0, static_cast<int16_t>(GetMaxX()), static_cast<int16_t>(GetMaxY())};
  st.ClipRect = st.SavedClipRect = st.ScreenRect;
}

void grDone() {
  GrLayerState& st = L();
  // Makes a second call, or one without grInit, do nothing.
  if (st.activeDriver == 0) return;
  ResetMouse();
  CloseGraph();
  st.activeDriver = 0;
}

// ---- viewport, pages, simple drawing ----

void grSetViewPort(int x1, int y1, int x2, int y2, bool clip) {
  SetViewPort(x1, y1, x2, y2, clip);
  // The cache follows what the library holds, so a refused rectangle leaves both alone.
  ViewPortType v;
  GetViewSettings(v);
  GrLayerState& st = L();
  st.view = ViewRect{static_cast<int16_t>(v.x1), static_cast<int16_t>(v.y1),
                     static_cast<int16_t>(v.x2), static_cast<int16_t>(v.y2)};
  st.viewClip = v.clip;
}

int grViewMaxX() {
  ViewPortType v;
  GetViewSettings(v);
  GrLayerState& st = L();
  // Refreshes the cached view as well as answering; grViewMaxY and grFillView depend on that.
  st.view = ViewRect{static_cast<int16_t>(v.x1), static_cast<int16_t>(v.y1),
                     static_cast<int16_t>(v.x2), static_cast<int16_t>(v.y2)};
  st.viewClip = v.clip;
  return v.x2 - v.x1;
}

int grViewMaxY() {
  grViewMaxX();
  return L().view.y2 - L().view.y1;
}

void GetViewRect(ViewRect& r) { r = L().view; }

void SetViewRect(const ViewRect& r) { grSetViewPort(r.x1, r.y1, r.x2, r.y2, ClipOn); }

void grShiftView(int dx1, int dy1, int dx2, int dy2) {
  const ViewRect v = L().view;
  // Each edge has its own shift: 1, 1, -1, -1 shrinks the viewport by one pixel on every side.
  // Clipping is turned on whatever it was before.
  grSetViewPort(v.x1 + dx1, v.y1 + dy1, v.x2 + dx2, v.y2 + dy2, ClipOn);
}

void grSetWriteMode(int mode) {
  SetWriteMode(mode);
  // Remembered because grGetState takes the write mode from here.
  L().writeMode = static_cast<int16_t>(mode);
}

void grSetActivePage(int page) {
  // Taller screens are held to page 0: with 480 lines GetMaxY is 479 and any page becomes 0, while
  // with 350 lines it is 349 and the page stands.
  if (GetMaxY() > 350) page = 0;
  HideMouse();
  SetActivePage(page);
  L().activePage = static_cast<int16_t>(page);
  ShowMouse();
}

void grSetVisualPage(int page) {
  if (GetMaxY() > 350) page = 0;
  HideMouse();
  SetVisualPage(page);
  SetMousePage(static_cast<int16_t>(page));
  L().visualPage = static_cast<int16_t>(page);
  ShowMouse();
}

int grVisualPage() { return L().visualPage; }

void grLine(int x1, int y1, int x2, int y2) { Line(x1, y1, x2, y2); }

void grBar(int x1, int y1, int x2, int y2) {
  const GrLayerState& st = L();
  const int left = std::max(x1, 0), top = std::max(y1, 0);
  // The corners are relative to the viewport but ClipRect is in screen coordinates, so the origin
  // is taken off. With the view at 100 and the clip edge at 639, the bar ends at 539 or before.
  const int right = std::min(x2, st.ClipRect.x2 - st.view.x1);
  const int bottom = std::min(y2, st.ClipRect.y2 - st.view.y1);
  if (left > right || top > bottom) return;
  Bar(left, top, right, bottom);
}

void grClearView() {
  HideMouse();
  // The fill style stays solid in ClearColor afterwards; callers that need their own must set or
  // restore it.
  SetFillStyle(SolidFill, L().ClearColor);
  grBar(0, 0, GetMaxX(), GetMaxY());
  ShowMouse();
}

void grFillView(const FillPatternType& pattern, int color) {
  HideMouse();
  SetFillPattern(pattern, color);
  grBar(0, 0, grViewMaxX() - 1, grViewMaxY() - 1);
  ShowMouse();
}

void grInvertRect(int x, int y, int w, int h) {
  const GrLayerState& st = L();
  x = std::min(std::max(x, 0), static_cast<int>(st.ClipRect.x2));
  y = std::min(std::max(y, 0), static_cast<int>(st.ClipRect.y2));
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w == 0 || h == 0) return;
  if (GetMaxColor() > 15) {
    // With 256 colours only the low four bits turn over, so that the 16 colours every
    // drawing uses invert among themselves as on a 16-colour screen: 255 - c would land
    // on the palette's greys.
    for (int py = y; py < y + h; ++py)
      for (int px = x; px < x + w; ++px) PutPixel(px, py, GetPixel(px, py) ^ 0x0F);
    return;
  }
  // An area beyond one image's bytes stays as it is, as when it went through an image.
  const unsigned size = ImageSize(x, y, x + w - 1, y + h - 1);
  GraphResult();  // a refused size is no error of the caller's
  if (size == 0 || size == 0xFFFF) return;
  InvertBar(x, y, x + w - 1, y + h - 1);
}

// ---- colours ----

void grAdjustColor(int16_t& c, int16_t wanted) {
  c = wanted;
  // A wish equal to the background falls back to 0. The cap comes after it: 12 on a screen with
  // four colours becomes 3.
  if (c == L().ClearColor) c = 0;
  c = static_cast<int16_t>(std::min<int>(c, GetMaxColor()));
}

void grDefaultColors() {
  GrLayerState& st = L();
  const int16_t maxColor = static_cast<int16_t>(GetMaxColor());
  uint8_t attr;
  // Here ClearColor is kept and the other colours are adjusted against it; with fewer colours it
  // is reset to 0.
  if (maxColor + 1 >= 16) {
    grAdjustColor(st.HighlightColor, 12);
    grAdjustColor(st.TextColor, 8);
    grAdjustColor(st.ViewerColor, 8);
    grAdjustColor(st.ViewerAltColor, 10);
    attr = 15;
  } else {
    st.TextColor = st.ViewerColor = st.ViewerAltColor = maxColor;
    st.ClearColor = 0;
    // Marked text stays visible on the black ground: white with two colours, else colour 2.
    st.HighlightColor = static_cast<int16_t>(std::min<int>(maxColor, 2));
    attr = static_cast<uint8_t>(maxColor);
  }
  pc::PC().console.TextAttr() = attr;
}

// ---- fonts ----

FontRole* FindFontRole(int role) {
  GrLayerState& st = L();
  List* list = st.FontRoles;
  if (!list) return nullptr;
  // Records never move while they are in the list; every insertion takes a new serial and
  // every removal lowers the count, so these four tell whether the index still holds.
  if (list != st.roleIndexList || list->first != st.roleIndexFirst ||
      list->count != st.roleIndexCount || Lists().serial != st.roleIndexSerial) {
    // Any list's insertion brings this walk: it follows the links, and the index keeps its room.
    std::fill(st.roleIndex.begin(), st.roleIndex.end(), nullptr);
    ListEntry* e = list->count > 0 ? ListNode(list, 1) : nullptr;
    for (int32_t i = 1; i <= list->count && e != nullptr; ++i, e = e->next) {
      auto* r = static_cast<FontRole*>(e->data);
      if (!r || r->index < 0) continue;
      const auto at = static_cast<std::size_t>(r->index);
      if (at >= st.roleIndex.size()) st.roleIndex.resize(at + 1, nullptr);
      if (!st.roleIndex[at]) st.roleIndex[at] = r;  // the first of a kind, as a walk finds
    }
    st.roleIndexList = list;
    st.roleIndexFirst = list->first;
    st.roleIndexCount = list->count;
    st.roleIndexSerial = Lists().serial;
  }
  if (role >= 0)
    return static_cast<std::size_t>(role) < st.roleIndex.size() ? st.roleIndex[role] : nullptr;
  for (int32_t i = 1; i <= list->count; ++i) {
    FontRole* r = ListRecord<FontRole>(list, i);
    if (r && r->index == role) return r;
  }
  return nullptr;
}

void grSetUserCharSize(int multx, int divx, int multy, int divy) {
  SetUserCharSize(multx, divx, multy, divy);
  GrLayerState& st = L();
  // Kept whole: large screens scale fonts by more than 255/100.
  st.multx = static_cast<int16_t>(multx), st.divx = static_cast<int16_t>(divx);
  st.multy = static_cast<int16_t>(multy), st.divy = static_cast<int16_t>(divy);
}

void grSetTextStyle(int role, int direction, int size) {
  const FontRole* r = FindFontRole(role);
  // Without a record the role number itself is taken as the library font, at scale 1:1.
  const int font = r ? r->bgiFont : role;
  if (r) {
    grSetUserCharSize(r->multx, r->divx, r->multy, r->divy);
  } else {
    grSetUserCharSize(100, 100, 100, 100);
  }
  SetTextStyle(font, direction, size);
  // Reading the result clears it, so a font that failed to load does not show up in the caller's
  // next check.
  GraphResult();
  L().CurrentFont = static_cast<int16_t>(role);
}

int16_t grSelectFont(int role) {
  const int16_t previous = L().CurrentFont;
  const FontRole* found = FindFontRole(role);
  // An unknown role changes nothing, and the caller still gets the current one to go back to.
  if (!found) return previous;
  const FontRole r = *found;
  // This call takes its argument as a role, so it loads that role's scale and makes it current.
  // For a role 11 built on font 2 it leaves 2 as CurrentFont; the next two lines put back 11 and
  // its own scale.
  grSetTextStyle(r.bgiFont, r.direction, r.charSize);
  L().CurrentFont = r.index;
  grSetUserCharSize(r.multx, r.divx, r.multy, r.divy);
  return previous;
}

void grSetFontScale(int role, int multx, int divx, int multy, int divy, int size) {
  FontRole* r = FindFontRole(role);
  if (!r) return;
  r->charSize = static_cast<int16_t>(size);
  // A factor of 0 means keep the stored one, while the character size is replaced even by 0. The
  // change shows in the text only when the role is selected again.
  if (multx != 0) r->multx = static_cast<int16_t>(multx);
  if (divx != 0) r->divx = static_cast<int16_t>(divx);
  if (multy != 0) r->multy = static_cast<int16_t>(multy);
  if (divy != 0) r->divy = static_cast<int16_t>(divy);
}

void grSetFontScales(const FontRoleSet& set, int multx, int divx, int multy, int divy,
                     int size) {
  for (int i = 0; i <= 20; ++i)
    if (FontRoleIn(set, i)) grSetFontScale(i, multx, divx, multy, divy, size);
}

void grGetFontScale(int role, int16_t& multx, int16_t& divx, int16_t& multy, int16_t& divy) {
  const FontRole* r = FindFontRole(role);
  if (!r) {
    multx = divx = multy = divy = 100;
    return;
  }
  multx = r->multx, divx = r->divx, multy = r->multy, divy = r->divy;
}

void grGetFontRole(int role, FontRole& record) {
  const FontRole* r = FindFontRole(role);
  if (!r) return;
  // Nothing is written for a missing role, so the caller's own defaults stand.
  record = *r;
  if (record.divx == 0) record.divx = 100;
  if (record.divy == 0) record.divy = 100;
}

int16_t grAddFontRole(int base) {
  List* list = L().FontRoles;
  if (!list) return 0;
  const FontRole* b = FindFontRole(base);
  if (!b) return 0;
  // The copy carries over font, scale and cell; only the index differs. With 11 and 12 added and
  // 11 deleted, the count is 12, 12 is taken and the new role becomes 13.
  FontRole copy = *b;
  // The next index after the last position; after a deletion that one may still be
  // taken, and two roles must never share an index.
  int16_t index = static_cast<int16_t>(list->count);
  while (FindFontRole(index)) ++index;
  copy.index = index;
  if (!ListAddRecord(list, copy)) return 0;
  return index;
}

void grDeleteFontRole(int role) {
  List* list = L().FontRoles;
  if (!list) return;
  for (int32_t i = 1; i <= list->count; ++i) {
    const FontRole* r = ListRecord<FontRole>(list, i);
    if (r && r->index == role) {
      // The lower count makes FindFontRole rebuild its index, so the freed record is not handed
      // out from there. Pointers to it held elsewhere become invalid.
      ListFree(list, i);
      return;
    }
  }
}

// ---- texts ----

void grOutTextXY(int x, int y, std::string_view s) {
  GrLayerState& st = L();
  HideMouse();
  const int remembered = GetColor();
  const int penY = GetY();
  // The colour of plain characters; a colour sequence changes it for the rest of the text.
  int plainColor = remembered;
  bool highlight = false;
  double pen = x;
  const FontRole role = RoleForText(st.CurrentFont);
  // Characters go where each alone would go. A run of them in one colour in a proportional
  // font, written across from the left, is one text: each of its characters lands there.
  std::size_t runStart = 0, runLength = 0;
  int runColor = 0;
  auto flush = [&] {
    if (runLength == 0) return;
    const std::string_view run = s.substr(runStart, runLength);
    runLength = 0;
    TextSettingsType t;
    GetTextSettings(t);
    if (role.proportional && t.direction == HorizDir && t.horiz == LeftText) {
      OutTextXY(static_cast<int>(std::lround(pen)), y, run);
      pen += TextWidth(run);
      return;
    }
    for (std::size_t i = 0; i < run.size(); ++i) {
      const std::string_view ch = run.substr(i, 1);
      const double advance = role.proportional
                                 ? TextWidth(ch)
                                 : static_cast<double>(role.nominalWidth) * role.multx / role.divx;
      OutTextXY(static_cast<int>(std::lround(pen)), y, ch);
      pen += advance;
    }
  };
  WalkMarkup(
      s,
      [&](std::size_t i) {
        const int color = highlight ? st.HighlightColor : plainColor;
        if (runLength > 0 && color != runColor) flush();
        if (runLength == 0) {
          SetColor(color);
          runStart = i, runColor = color;
        }
        ++runLength;
      },
      [&](uint8_t kind, uint8_t value) {
        flush();
        if (kind == 1) {
          plainColor = value;
          SetColor(value);
        } else if (kind == 2) {
          grSetTextStyle(value, 0, 0);
        }
      },
      [&] {
        flush();
        highlight = !highlight;
      });
  flush();
  SetColor(remembered);
  MoveTo(static_cast<int>(std::lround(pen)), penY);
  ShowMouse();
}

void grOutText(std::string_view s) { grOutTextXY(GetX(), GetY(), s); }

ShortString grStripMarkup(std::string_view s) {
  // The drawn characters come in runs between the marks: each run is taken whole.
  ShortString out;
  std::size_t runStart = 0, runEnd = 0;
  WalkMarkup(
      s,
      [&](std::size_t i) {
        if (i != runEnd) {
          out += s.substr(runStart, runEnd - runStart);
          runStart = i;
        }
        runEnd = i + 1;
      },
      [](uint8_t, uint8_t) {}, [] {});
  out += s.substr(runStart, runEnd - runStart);
  return out;
}

int16_t grTextWidth(std::string_view s) {
  const FontRole role = RoleForText(L().CurrentFont);
  // A text without marks is measured as it stands (as a string holds it).
  const bool marked = std::any_of(s.begin(), s.end(), [](char c) { return c == '~' || c == '\x01'; });
  const ShortString stripped = marked ? grStripMarkup(s) : ShortString();
  const std::string_view t = marked ? stripped.view() : s.substr(0, std::min(s.size(), ShortString::kMax));
  if (role.proportional) return static_cast<int16_t>(TextWidth(t));
  const int32_t w = static_cast<int32_t>(role.nominalWidth) * static_cast<int32_t>(t.size()) *
                    role.multx / role.divx;
  return static_cast<int16_t>(w);
}

namespace {

// The text settings are those a saved state brings back (the role's font across at the
// user size the layer keeps), so that saving and restoring the state would change nothing.
bool StateAsRestored() {
  const GrLayerState& st = L();
  const FontRole* r = FindFontRole(st.CurrentFont);
  TextSettingsType t;
  GetTextSettings(t);
  const BgiState& b = Bgi();
  const ViewRect& v = st.view;
  return b.result == grOk && b.writeMode == st.writeMode && v.x1 == b.view.x1 &&
         v.y1 == b.view.y1 && v.x2 == b.view.x2 && v.y2 == b.view.y2 &&
         st.viewClip == b.view.clip &&
         t.font == (r ? r->bgiFont : st.CurrentFont) && t.direction == HorizDir &&
         t.charSize == UserCharSize && b.multX == st.multx && b.multY == st.multy &&
         b.divX == (st.divx == 0 ? 100 : st.divx) && b.divY == (st.divy == 0 ? 100 : st.divy);
}

}  // namespace

double grTextHeight(std::string_view s) {
  const FontRole role = RoleForText(L().CurrentFont);
  const double nominal = static_cast<double>(role.nominalHeight) * role.multy / role.divy;
  // A text that changes no font, in a state the copy below would leave as it is, is
  // measured as it stands.
  if (s.find('\x01') == std::string_view::npos && StateAsRestored())
    return role.proportional ? static_cast<double>(TextHeight(s)) : nominal;
  // The measure runs on a copy of the drawing state, which then comes back whole: the text
  // may change the font, and the state comes back as this layer keeps it (font role, user
  // scale, write mode), whatever was set beside it. The copy needs no block of the heap.
  GraphicsState saved;
  grGetState(saved);
  WalkMarkup(
      s, [](std::size_t) {},
      [](uint8_t kind, uint8_t value) {
        if (kind == 2) grSetTextStyle(value, 0, 0);
      },
      [] {});
  const double h = role.proportional ? static_cast<double>(TextHeight(s)) : nominal;
  grRestoreState(&saved);
  return h;
}

// ---- drawing settings ----

void grGetState(GraphicsState& s) {
  const GrLayerState& st = L();
  ViewPortType v;
  GetViewSettings(v);
  s.viewX1 = static_cast<int16_t>(v.x1), s.viewY1 = static_cast<int16_t>(v.y1);
  s.viewX2 = static_cast<int16_t>(v.x2), s.viewY2 = static_cast<int16_t>(v.y2);
  s.viewClip = v.clip ? 1 : 0;
  FillSettingsType f;
  GetFillSettings(f);
  s.fillPattern = static_cast<int16_t>(f.pattern), s.fillColor = static_cast<int16_t>(f.color);
  LineSettingsType l;
  GetLineSettings(l);
  s.lineStyle = static_cast<int16_t>(l.lineStyle);
  s.linePattern = l.pattern;
  s.lineThickness = static_cast<int16_t>(l.thickness);
  TextSettingsType t;
  GetTextSettings(t);
  s.textFont = static_cast<int16_t>(t.font), s.textDirection = static_cast<int16_t>(t.direction);
  s.textSize = static_cast<int16_t>(t.charSize);
  s.textHoriz = static_cast<int16_t>(t.horiz), s.textVert = static_cast<int16_t>(t.vert);
  s.cpX = static_cast<int16_t>(GetX()), s.cpY = static_cast<int16_t>(GetY());
  s.color = static_cast<uint8_t>(GetColor());
  s.highlightColor = st.HighlightColor;
  s.clearColor = st.ClearColor;
  s.writeMode = st.writeMode;
  FontRole r;
  r.index = st.CurrentFont;
  // Holds the role number, not the library font, because grRestoreState hands it to
  // grSetTextStyle, which looks up a role.
  r.bgiFont = st.CurrentFont;
  r.charSize = 0;
  r.direction = 0;
  if (const FontRole* cur = FindFontRole(st.CurrentFont)) r.proportional = cur->proportional;
  r.nominalWidth = r.nominalHeight = 0;
  if (st.CurrentFont <= 20) SetNominalCell(r, st.CurrentFont);
  // Taken from the layer's current scale rather than the role's record, since grSetUserCharSize
  // may have changed it since.
  r.multx = st.multx, r.divx = st.divx == 0 ? int16_t{100} : st.divx;
  r.multy = st.multy, r.divy = st.divy == 0 ? int16_t{100} : st.divy;
  s.font = r;
}

void grSaveState(GraphicsState*& p) {
  // The caller owns the block and ends it with grDropState or grFreeState; p is null when the heap
  // had no room.
  p = NewState();
  if (p) grGetState(*p);
}

void grRestoreState(const GraphicsState* p) {
  if (!p) return;
  GrLayerState& st = L();
  SetColor(p->color);
  st.HighlightColor = p->highlightColor;
  st.ClearColor = p->clearColor;
  grSetWriteMode(p->writeMode);
  SetLineStyle(p->lineStyle, p->linePattern, p->lineThickness);
  grSetTextStyle(p->textFont, p->textDirection, p->textSize);
  SetTextJustify(p->textHoriz, p->textVert);
  grSetViewPort(p->viewX1, p->viewY1, p->viewX2, p->viewY2, p->viewClip != 0);
  SetFillStyle(p->fillPattern, p->fillColor);
  // The role comes after the plain text settings, and its index and scale after that:
  // grSetTextStyle loads the stored scale of the role and would overwrite the saved one.
  grSetTextStyle(p->font.bgiFont, 0, 0);
  st.CurrentFont = p->font.index;
  grSetUserCharSize(p->font.multx, p->font.divx, p->font.multy, p->font.divy);
  // Setting the viewport moves the pen to its corner, so the pen comes back last.
  MoveTo(p->cpX, p->cpY);
}

void grDropState(GraphicsState*& p) {
  if (!p) return;
  // Puts the settings back before the block goes; p ends as null, so dropping it twice is
  // harmless.
  grRestoreState(p);
  DeleteState(p);
}

void grFreeState(GraphicsState*& p) { DeleteState(p); }

void grPushState() {
  GrLayerState& st = L();
  // There is one slot, so pushes do not nest: a second push before the pop overwrites the first
  // state.
  if (!st.pushSlot) st.pushSlot = NewState();
  if (st.pushSlot) grGetState(*st.pushSlot);
  grSetViewPort(0, 0, GetMaxX(), GetMaxY(), ClipOn);
}

// Empties the slot, so a further pop changes nothing; grPeekState restores the same settings but
// keeps them for later.
void grPopState() { grDropState(L().pushSlot); }

void grPeekState() { grRestoreState(L().pushSlot); }

void SaveTextWindow(TextWindowState& t) {
  const pc::ConsoleState& c = pc::PC().console.State();
  // Corners are packed from 0, column in the low byte and row in the high one: a window ending at
  // column 80, row 25 gives 0x184F. RestoreTextWindow adds the 1 back.
  t.upperLeft = static_cast<uint16_t>((c.winX1 - 1) | ((c.winY1 - 1) << 8));
  t.lowerRight = static_cast<uint16_t>((c.winX2 - 1) | ((c.winY2 - 1) << 8));
  t.curX = static_cast<uint8_t>(pc::PC().console.WhereX());
  t.curY = static_cast<uint8_t>(pc::PC().console.WhereY());
  t.attr = c.textAttr;
}

void RestoreTextWindow(const TextWindowState& t) {
  pc::Console& c = pc::PC().console;
  c.Window((t.upperLeft & 0xFF) + 1, (t.upperLeft >> 8) + 1, (t.lowerRight & 0xFF) + 1,
           (t.lowerRight >> 8) + 1);
  c.GotoXY(t.curX, t.curY);
  c.TextAttr() = t.attr;
}

// ---- desktop pattern ----

void grPatternFill(int color) {
  HideMouse();
  SetColor(color);
  // The tile is 8 by 14 cells, 32 x 28 pixels. These stairs climb from the left edge to the top,
  // the next ones from the left edge to the right, the last from the bottom to the right.
  for (int i = 1; i <= 4; ++i) Staircase(0, 2 * i, 2 * i, 0);
  for (int i = 5; i <= 7; ++i) Staircase(0, 2 * i, 8, 2 * (i - 4));
  for (int i = 1; i <= 3; ++i) Staircase(2 * i, 14, 8, 2 * (i + 3));
  PatternSquare(1, 2, color);
  PatternSquare(3, 9, color);
  constexpr std::size_t kTileBuffer = 2048;
  // Both corners count, so the copy is 33 x 29 pixels and neighbouring tiles, set 32 and 28 apart,
  // share their border lines.
  const unsigned size = ImageSize(0, 0, 32, 28);
  if (size != 0 && size <= kTileBuffer) {
    // Without a buffer only the tile already drawn in the corner remains.
    if (void* tile = HeapGet(kTileBuffer)) {
      GetImage(0, 0, 32, 28, tile);
      for (int j = 0; j <= GetMaxY() / 28; ++j)
        for (int k = 0; k <= GetMaxX() / 32; ++k) PutImage(32 * k, 28 * j, tile, CopyPut);
      HeapFree(tile, kTileBuffer);
    }
  }
  ShowMouse();
}
