#pragma once
// Message, choice and confirmation boxes: a window centred on the screen and sized to its
// text, with lines of text and a column of full-width buttons. One text describes the
// whole box: carriage returns start text lines, the item mark starts a button line, the
// left-align mark draws a line from the left, and in a button the character before the
// second "~" is its hot letter.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/buttons.h"
#include "input/kbdevents.h"
#include "graphics/winsman.h"
#include "services/lists.h"
#include "services/shortstr.h"

inline constexpr char kItemMark = 14;
inline constexpr char kLeftAlignMark = 8;
inline constexpr int kBoxButtonsMax = 50;
inline constexpr uint8_t kBoxYesNoMax = 27;
inline constexpr uint16_t kInfoBoxStyle = 4;
inline constexpr uint16_t kChoiceBoxStyle = 8;
inline constexpr int16_t kInfoBoxExtra = 8;
inline constexpr int16_t kChoiceBoxExtra = -8;
inline constexpr int16_t kBoxTextColor = 7;
inline constexpr int16_t kBoxBackColor = 1;
inline constexpr FillPatternType kBoxBackPattern{0xAA, 0x55, 0xAA, 0x55,
                                                 0xAA, 0x55, 0xAA, 0x55};
inline constexpr FillPatternType kBoxButtonPattern{0xBB, 0xEE, 0xBB, 0xEE,
                                                   0xBB, 0xEE, 0xBB, 0xEE};

// One open box; it comes from the conventional heap and goes when the box closes.
struct BoxRecord {
  WindowHandle window = 0;
  uint16_t style = kChoiceBoxStyle;
  int16_t width = 0, height = 0;
  int16_t screenWidth = 0, screenHeight = 0;  // GetMaxX, GetMaxY at layout time
  int16_t left = 0, top = 0;
  int16_t lineX = 0;                 // x of the text line being drawn
  std::array<char, 256> text{};      // length byte, then the text
  std::array<char, 256> title{};
  uint8_t buttonCount = 0;
  int16_t result = 0;                // the last answer of the choice bar
  List* zones = nullptr;             // ChoiceItem per button
  std::array<ButtonRec, kBoxButtonsMax> buttons{};
};

// One line of a box text, as split and laid out.
struct BoxLine {
  bool button = false;
  bool leftAlign = false;
  ShortString text;     // without the left-align mark
  uint8_t hotLetter = 0;
  int16_t y = 0;        // top in the client area
  int16_t height = 0;   // text height, whole pixels
  int16_t width = 0;    // measured with markup
};

struct SetBoxState {
  ShortString YesText = "Yes";  // at most 27 characters
  ShortString NoText = "No";
  // The boxes' font role and character size; the configuration file keeps the role.
  uint8_t DialogFont = 1;
  uint8_t DialogFontSize = 0;
  // An information box closes on any key, read past the key filter; this hook, when set,
  // sees that key first (the program's quit key acts there too).
  void (*ClosingKeyHook)(KeyCode key) = nullptr;
  // The lines LayoutBox placed, for that box's first drawing, which follows at once in the
  // same font: they are not split and measured twice.
  const BoxRecord* placedFor = nullptr;
  std::vector<BoxLine> placed;
};

SetBoxState& SetBoxUnit();
void SetYesNoTexts(std::string_view yes, std::string_view no);  // cut to 27 characters

ShortString BoxText(const BoxRecord& r);
ShortString BoxTitle(const BoxRecord& r);

// The lines of a box text; an empty last line is no line, and at most 50 buttons count.
std::vector<BoxLine> SplitBoxText(std::string_view text);
// Selects the dialog font; measures and places the lines (y, height, width) and returns
// the y after the last line.
int16_t PlaceBoxLines(std::vector<BoxLine>& lines);

// Lays out a record whose style and text are set: size, place, buttons and zones.
// False when the zones list could not be made.
bool LayoutBox(BoxRecord& r);
// The outer size a box of this text needs on the current screen, before LayoutBox cuts it to
// the screen.
struct BoxExtent {
  int width, height;
};
BoxExtent BoxExtentFor(std::string_view text);
// Whether such a box, with the extra height of its kind (kInfoBoxExtra, kChoiceBoxExtra),
// lies whole on the screen.
bool BoxFitsScreen(std::string_view text, int16_t extra);
// Opens the laid-out box window (its height grows by extra) and draws the box.
void SetBox(BoxRecord& r, int16_t extra);
// Draws text and buttons into the selected box window; the box window's paint procedure.
void DrawBoxContents(BoxRecord& r);
void PaintBox(RegionBlock& region, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

void InfoBox(std::string_view title, std::string_view text);
int16_t ChoiceBox(std::string_view title, std::string_view text, uint8_t defaultButton);
int16_t ChoiceBox(std::string_view title, std::string_view text, uint8_t defaultButton,
                  uint16_t style);
void MessageBox(std::string_view title, std::string_view text);
// A message box's whole text: the text and its one button.
ShortString MessageBoxText(std::string_view text);
int16_t ConfirmBox(std::string_view title, std::string_view text, uint8_t defaultButton);
int16_t ConfirmBox(std::string_view title, std::string_view text, uint8_t defaultButton,
                   uint16_t style);
