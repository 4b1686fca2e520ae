#pragma once
// The graphic line editor: edits one line of text in place in a window, with a red XOR
// caret, insert or overwrite typing by the keyboard's Insert state, cursor keys and
// control-key commands, until Enter, Esc, a key of the exit sets or a mouse click.
// Other units reach the editor through the two hooks here.
#include <cstdint>
#include <string_view>

#include "graphics/gridcur.h"
#include "graphics/regions.h"
#include "graphics/winsman.h"
#include "input/kbdevents.h"
#include "services/shortstr.h"

// Painter data of this kind is a text (a ShortString the window's owner keeps).
inline constexpr uint8_t kPainterDataText = 8;
inline constexpr int16_t kCaretColor = 4;

// x, y in the window's client area; the text comes back without trailing blanks.
using LineEditFunc = void (*)(int16_t x, int16_t y, uint8_t maxLength, ShortString& text,
                              bool& escaped, uint32_t eventMask, uint32_t& mouseEvent,
                              WindowHandle window);
using SimpleLineEditFunc = void (*)(int16_t x, int16_t y, uint8_t maxLength, ShortString& text,
                                    bool& escaped, WindowHandle window);

// The text-mode input the hooks hold before the module starts.
void TextLineEdit(int16_t x, int16_t y, uint8_t maxLength, ShortString& text, bool& escaped,
                  uint32_t eventMask, uint32_t& mouseEvent, WindowHandle window);
void TextLineEditSimple(int16_t x, int16_t y, uint8_t maxLength, ShortString& text,
                        bool& escaped, WindowHandle window);

struct GrEdStrState {
  ByteSet EditExitChars;  // characters that end editing
  ByteSet EditExitKeys;   // scan codes of extended keys that end editing
  KeyCode LastKey = 0;    // 0 when a mouse event ended the edit
  LineEditFunc LineEditHook = TextLineEdit;
  SimpleLineEditFunc SimpleLineEditHook = TextLineEditSimple;
  // The editor's font role and character size; the configuration file keeps the role.
  uint8_t EditorFont = 0;
  uint8_t EditorFontSize = 0;
  // Set by a caller whose text starts with a character the user has just typed: the next
  // edit starts with the caret after the text, so typing on continues the word.
  bool CaretAfterText = false;
};

GrEdStrState& GrEdStrUnit();
// Module start: the hooks get the graphic editor.
void GrEdStrStart();

void GrEdStr(int16_t x, int16_t y, uint8_t maxLength, ShortString& text, bool& escaped,
             uint32_t eventMask, uint32_t& mouseEvent, WindowHandle window);
// GrEdStr that ends on the close button and forgets the mouse event.
void GrEdStrSimple(int16_t x, int16_t y, uint8_t maxLength, ShortString& text, bool& escaped,
                   WindowHandle window);

// Paint procedure: clears the client area and draws the slot's text at (0, 0).
void TextRedrawHandler(RegionBlock& region, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
