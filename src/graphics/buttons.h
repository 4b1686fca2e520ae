#pragma once
// Buttons, the status bar and the choice bar: raised buttons with a label, the status bar
// as one wide button along the bottom, and the loop that picks one of a list of
// rectangles by keys, hot letters or the mouse, marking the current one by inversion.
// The help topic of the item in focus is kept here too, since the choice bar and the
// boxes set and read it; the help system shows a topic through the hook below.
#include <array>
#include <cstdint>
#include <string_view>

#include "graphics/bgi.h"
#include "graphics/gridcur.h"
#include "graphics/winsman.h"
#include "input/kbdevents.h"
#include "services/lists.h"
#include "memory/vmm.h"
#include "services/shortstr.h"

#pragma pack(push, 1)
// Label, face, light edge, dark edge.
struct ButtonColors {
  uint8_t label = 0, face = 1, light = 1, dark = 0;
  friend bool operator==(const ButtonColors&, const ButtonColors&) = default;
};

inline constexpr uint8_t kButtonLabelMax = 108;

struct ButtonRec {
  int16_t x = 0, y = 0, width = 0, height = 0;  // in the current viewport
  ButtonColors colors;
  FillPatternType facePattern{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  bool centred = true;  // false: the label starts 3 pixels from the left
  std::array<char, kButtonLabelMax + 1> label{};  // length byte, then the text
  VmmHandle icon = 0;   // saved image (first band used), 0 = none
  uint8_t fontRole = 0, fontSize = 0;
};

// One item of a choice list; the rectangle is in the current viewport.
struct ChoiceItem {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  KeyCode key = 0;         // an extended key that chooses the item directly, 0 = none
  uint32_t helpTopic = 0;  // 0 = none
  uint8_t hotLetter = 0;   // 0 = none
};
#pragma pack(pop)

// Two or four colours: white labels on black faces with white edges, so that a marked
// letter (the highlight colour, white with two colours) stays visible and the inverted
// current button reads black on white.
inline constexpr ButtonColors kButtonsFewColors{1, 0, 1, 1};
inline constexpr ButtonColors kButtons16Colors{14, 8, 15, 0};
inline constexpr ButtonColors kButtonsPcColors{15, 8, 15, 0};
inline constexpr FillPatternType kStatusBarPattern{0xDF, 0xFF, 0xFD, 0xFF,
                                                   0x7F, 0xFF, 0xF7, 0xFF};

ShortString ButtonLabel(const ButtonRec& b);
void SetButtonLabel(ButtonRec& b, std::string_view s);  // cut to 108 characters

// Shows the help of a topic; true when it was shown. The help system installs its own.
using ShowHelpTopicFunc = bool (*)(uint32_t topic);
bool NoHelpTopic(uint32_t topic);

struct ButtonsState {
  ButtonColors scheme = kButtonsFewColors;  // of every button the toolkit builds
  uint32_t CurrentHelpTopic = 0;  // topic of the dialog item in focus
  uint32_t NewItemHelpTopic = 0;  // topic that dialog items get when they are built
  ShowHelpTopicFunc ShowHelpTopic = NoHelpTopic;
  // The status line's font role and character size (0 is the user scale); the
  // configuration file keeps the role.
  uint8_t MenuFont = 0;
  uint8_t MenuFontSize = 0;
};

ButtonsState& Buttons();
// Module start: the scheme for few colours, no help.
void ButtonsStart();
// After graphics start: the scheme by the number of colours and the switch "/pc".
void SetButtonColors();

void DrawButton(const ButtonRec& b);
// In the menu font of the settings ("Шрифт меню").
void DrawStatusBar(std::string_view text);

// The item under a screen point (rectangles moved by the viewport origin), 0 when none.
int16_t ChoiceItemAt(List* items, int x, int y);
// The number of the chosen item (1..count), -1 when cancelled, 0 without items.
// The list's current line is the item to start on; it is 0 again afterwards.
int16_t ChooseButton(List* items, const ByteSet& charKeys, const ByteSet& extKeys,
                     WindowHandle window);
