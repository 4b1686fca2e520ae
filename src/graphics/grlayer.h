#pragma once
// The graphics layer: the one place that starts graphics, sets viewports, pages, write mode
// and text styles, keeps copies of what the library cannot report, owns the colour roles
// and the logical fonts (font roles), and draws and measures texts with the toolkit's
// markup ("~" toggles the highlight; 1,1,c sets colour c; 1,2,r selects font role r).
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/bgi.h"
#include "services/lists.h"
#include "services/shortstr.h"

// Inclusive pixel rectangle.
struct ViewRect {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

#pragma pack(push, 1)
// One logical font, 21 bytes as stored in FontRoles; field order fixed.
struct FontRole {
  int16_t index = 0;
  int16_t bgiFont = 0;
  int16_t charSize = 0;       // 0: user scale
  int16_t direction = 0;
  uint8_t proportional = 1;   // advances by TextWidth; else from the nominal cell
  int16_t nominalWidth = 8, nominalHeight = 8;  // cell at scale 1:1
  int16_t multx = 100, divx = 100, multy = 100, divy = 100;
};
static_assert(sizeof(FontRole) == 21);

// The text console's window and cursor, seven bytes. Corners are packed as the console
// keeps them: low byte column, high byte row, both counted from 0.
struct TextWindowState {
  uint16_t upperLeft = 0;
  uint16_t lowerRight = 0;
  uint8_t curX = 1, curY = 1;  // as WhereX, WhereY give them
  uint8_t attr = 7;
};
static_assert(sizeof(TextWindowState) == 7);

// Every drawing setting, so that a routine can save, draw, and put them back.
struct GraphicsState {
  int16_t viewX1 = 0, viewY1 = 0, viewX2 = 0, viewY2 = 0;
  uint8_t viewClip = 1;
  int16_t fillPattern = SolidFill, fillColor = 15;
  int16_t lineStyle = SolidLn;
  uint16_t linePattern = 0xFFFF;
  int16_t lineThickness = NormWidth;
  int16_t textFont = 0, textDirection = 0, textSize = 0, textHoriz = 0, textVert = 0;
  int16_t cpX = 0, cpY = 0;
  uint8_t color = 15;
  int16_t highlightColor = 12, clearColor = 7, writeMode = CopyPut;
  FontRole font;
};
#pragma pack(pop)

// A 32-byte set of font roles 0..255, bit r%8 of byte r/8 (grSetFontScales).
using FontRoleSet = std::array<uint8_t, 32>;
inline void IncludeFontRole(FontRoleSet& s, int role) {
  if (role >= 0 && role < 256) s[role >> 3] |= static_cast<uint8_t>(1u << (role & 7));
}
inline bool FontRoleIn(const FontRoleSet& s, int role) {
  return role >= 0 && role < 256 && (s[role >> 3] >> (role & 7)) & 1;
}

// Command-line switches that pick a driver; mode is taken from the last column with "/HI".
struct DriverSwitch {
  std::string_view name;
  int16_t driver, mode, modeHi;
};
inline constexpr std::array<DriverSwitch, 5> DriverSwitches{{
    {"/VGA", VGA, VGAMed, VGAHi},
    {"/EGA", EGA, EGALo, EGAHi},
    {"/CGA", CGA, CGAC0, CGAHi},
    {"/MCGA", MCGA, MCGAMed, MCGAHi},
    {"/IBM8514", IBM8514, IBM8514Lo, IBM8514Hi},
}};

struct GrLayerState {
  ViewRect ScreenRect;      // whole screen; windows are clamped to it
  ViewRect ClipRect;        // clip of grBar, in screen coordinates
  ViewRect SavedClipRect;   // ClipRect comes back from it after a window closes
  int16_t activeDriver = 0; // 0: graphics is off
  int16_t CurrentFont = 0;  // index of the last selected font role
  ViewRect view;            // viewport as last set through this layer
  bool viewClip = true;
  int16_t writeMode = CopyPut;
  int16_t activePage = 0, visualPage = 0;
  int16_t multx = 100, divx = 100, multy = 100, divy = 100;  // last user scale
  ShortString BgiPath;      // at most 67 characters, ends in a backslash when not empty
  List* FontRoles = nullptr;

  // Colour roles.
  int16_t HighlightColor = 12;  // text between "~" marks
  int16_t TextColor = 7;        // prompts, line editor, the viewer's second column
  int16_t ViewerColor = 14;
  int16_t ViewerAltColor = 10;
  int16_t ClearColor = 7;       // windows and the screen are cleared with it

  GraphicsState* pushSlot = nullptr;  // grPushState's single spare record

  // FontRoles by role index, so that a role is found without walking the list; built
  // again whenever the list is another one or was changed (see FindFontRole).
  std::vector<FontRole*> roleIndex;
  const List* roleIndexList = nullptr;
  const ListEntry* roleIndexFirst = nullptr;
  int32_t roleIndexCount = -1;
  uint32_t roleIndexSerial = 0;
};

GrLayerState& GrLayer();
// Unit start (before graphics): rectangles, BgiPath from the file tests, the font roles.
void GrLayerStart();
// Module stop: the font roles and grPushState's record go back to the heap.
void GrLayerStop();

// Nominal cell of a BGI font at scale 1:1.
void NominalCell(int font, int16_t& width, int16_t& height);

// Start and end.
void grInit(int& driver, int& mode, std::string_view path);
void grDone();

// Viewport, pages and simple drawing.
void grSetViewPort(int x1, int y1, int x2, int y2, bool clip);
int grViewMaxX();
int grViewMaxY();
void GetViewRect(ViewRect& r);
void SetViewRect(const ViewRect& r);
void grShiftView(int dx1, int dy1, int dx2, int dy2);
void grSetWriteMode(int mode);
void grSetActivePage(int page);
void grSetVisualPage(int page);
int grVisualPage();
void grLine(int x1, int y1, int x2, int y2);
void grBar(int x1, int y1, int x2, int y2);
void grClearView();
void grFillView(const FillPatternType& pattern, int color);
void grInvertRect(int x, int y, int w, int h);

// Colours.
void grAdjustColor(int16_t& c, int16_t wanted);
void grDefaultColors();

// Fonts.
void grSetUserCharSize(int multx, int divx, int multy, int divy);
void grSetTextStyle(int role, int direction, int size);
int16_t grSelectFont(int role);
void grSetFontScale(int role, int multx, int divx, int multy, int divy, int size);
void grSetFontScales(const FontRoleSet& set, int multx, int divx, int multy, int divy,
                     int size);
void grGetFontScale(int role, int16_t& multx, int16_t& divx, int16_t& multy, int16_t& divy);
void grGetFontRole(int role, FontRole& record);
int16_t grAddFontRole(int base);
void grDeleteFontRole(int role);
// The stored record of a role, nullptr when there is none.
FontRole* FindFontRole(int role);

// Texts with markup.
void grOutTextXY(int x, int y, std::string_view s);
void grOutText(std::string_view s);
ShortString grStripMarkup(std::string_view s);
int16_t grTextWidth(std::string_view s);
double grTextHeight(std::string_view s);

// Drawing settings. The records come from the conventional heap.
void grGetState(GraphicsState& s);  // fills a record the caller holds
void grSaveState(GraphicsState*& p);
void grRestoreState(const GraphicsState* p);
void grDropState(GraphicsState*& p);
void grFreeState(GraphicsState*& p);  // frees without applying; p becomes nullptr
void grPushState();
void grPopState();
void grPeekState();
void SaveTextWindow(TextWindowState& t);
void RestoreTextWindow(const TextWindowState& t);

// Desktop pattern in the given colour over the whole screen.
void grPatternFill(int color);
