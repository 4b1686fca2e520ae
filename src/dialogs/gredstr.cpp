/*
 * Edits one line of text in a graphics window. GrEdStr loops: it draws the blank-padded buffer,
 * shows an XOR caret, waits for a key or the mouse, and passes the key to ApplyEditKey, which
 * changes buffer and caret and reports whether to stop or redraw. The buffer goes back to the
 * caller however the edit ends, even after Esc, so the caller must look at the escaped flag. Other
 * code can reach an editor through the hooks in the unit's state, and the console line reader has
 * the same signature for that reason or use.
 */
#include "dialogs/gredstr.h"

#include <algorithm>
#include <cmath>

#include "graphics/grlayer.h"
#include "graphics/windowsl.h"
#include "input/mouse.h"
#include "platform/machine.h"
#include "dialogs/dialogspart.h"
#include "services/strnum.h"

namespace {

// One edit: the buffer always holds exactly maxLength characters.
struct Edit {
  int16_t x, y;
  int maxLength;
  std::string buffer;
  // 1-based and never past maxLength, so once the last column is reached, further characters keep
  // replacing that column.
  int caret = 1;
  int d = 0;       // vertical offset of stroked editor fonts
  int h = 0;       // text height
  bool caretShown = false;

  // Resizing cuts as well as fills: after an insert the last character falls off, after an erase a
  // blank comes in.
  void Pad() { buffer.resize(static_cast<std::size_t>(maxLength), ' '); }

  void Set(std::string_view s) {
    buffer.assign(s.substr(0, std::min<std::size_t>(s.size(), static_cast<std::size_t>(maxLength))));
    Pad();
  }

  // Also sets h, which the caret needs, so the first draw must come before the first caret. The
  // caret reaches one row above and one below the bar cleared here; drawn over while visible, it
  // would leave its ends behind and the next XOR would not remove it.
  void DrawText() {
    h = static_cast<int>(std::lround(grTextHeight(buffer)));
    HideMouse();
    SetFillStyle(SolidFill, GrLayer().ClearColor);
    grBar(x, y + d, grViewMaxX(), y + h + d - 1);
    SetColor(GrLayer().TextColor);
    grOutTextXY(x, y, buffer);
    ShowMouse();
  }

  // XOR: drawing it a second time takes it away.
  void ToggleCaret() {
    // The place is worked out anew from caret and buffer, so the caret must be hidden before
    // either changes. With caret 4 and three characters 24 pixels wide, the lines stand at x + 23
    // and x + 24; with caret 1, at x and x + 1.
    const std::string_view before(buffer.data(), static_cast<std::size_t>(std::max(caret - 1, 0)));
    const int c = std::max(grTextWidth(before) - 1, 0);
    HideMouse();
    grSetWriteMode(XORPut);
    // Red where there is red; with two or four colours red would XOR nothing at all.
    SetColor(GetMaxColor() >= kCaretColor ? kCaretColor : GetMaxColor());
    grLine(x + c, y + d - 1, x + c, y + h + d);
    grLine(x + c + 1, y + d - 1, x + c + 1, y + h + d);
    grSetWriteMode(CopyPut);
    ShowMouse();
    caretShown = !caretShown;
  }

  void HideCaret() {
    if (caretShown) ToggleCaret();
  }

  // 1-based, and 0 for an all-blank line, so adding 1 gives the column after the text.
  int LastNonBlank() const {
    const std::size_t p = buffer.find_last_not_of(' ');
    return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
  }

  void DeleteAt(int pos) {  // 1-based; a blank enters at the end
    if (pos < 1 || pos > maxLength) return;
    buffer.erase(static_cast<std::size_t>(pos - 1), 1);
    Pad();
  }
};

void WaitMouseRelease() {
  while (AnyMouseButton()) pc::PC().Delay(1);
}

void SelectEditorFont() {
  const GrEdStrState& st = GrEdStrUnit();
  grSetTextStyle(st.EditorFont, HorizDir, st.EditorFontSize);
}

}  // namespace

GrEdStrState& GrEdStrUnit() { return Current<DialogsPart>().grEdStr; }

void GrEdStrStart() {
  GrEdStrState& st = GrEdStrUnit();
  st.LineEditHook = GrEdStr;
  st.SimpleLineEditHook = GrEdStrSimple;
}

// Reads from the console without offering the old text, and keeps at most maxLength - 1
// characters: 10 keeps 9, 0 keeps none. The edit cannot be escaped, and the mouse event is left as
// the caller set it.
void TextLineEdit(int16_t x, int16_t y, uint8_t maxLength, ShortString& text, bool& escaped,
                  uint32_t, uint32_t&, WindowHandle) {
  pc::Console& con = pc::PC().console;
  con.GotoXY(x, y);
  const std::string line = con.ReadLn();
  const std::size_t keep = maxLength > 0 ? maxLength - 1u : 0u;
  text = std::string_view(line).substr(0, std::min(keep, line.size()));
  escaped = false;
}

// Goes through the hook, so it needs one installed, and drops the event that ended the edit.
void TextLineEditSimple(int16_t x, int16_t y, uint8_t maxLength, ShortString& text,
                        bool& escaped, WindowHandle window) {
  uint32_t event = 0;
  GrEdStrUnit().LineEditHook(x, y, maxLength, text, escaped, kEvClose, event, window);
}

namespace {

// What the wait for a key came to.
enum class EditWait : uint8_t { Key, MouseEnd, Escape, Restack };

// Waits for a key. A click that ends the edit, the right button (Esc) or a click that
// restacks the windows ends the wait first.
EditWait WaitKeyOrMouse(Edit& e, uint32_t eventMask, uint32_t& mouseEvent, WindowHandle window) {
  GrEdStrState& st = GrEdStrUnit();
  // A waiting key is looked for before each look at the mouse, so it wins over a click.
  while (!KeyAvailable()) {
    if (!MouseUnit().MousePresent) continue;
    const MouseState ms = GetMouseState();
    if (ms.left) {
      int32_t dx = 0, dy = 0;
      const uint32_t ev = WindowMouse(ms, dx, dy);
      mouseEvent = ev;
      if (ev == 0) {
        // Only a click on the edit window itself ends the edit; one beside it is no answer.
        const WindowRecord* w = FindWindow(window);
        if (w != nullptr && (ms.x < w->x1 || ms.x > w->x2 || ms.y < w->y1 || ms.y > w->y2)) {
          // With both buttons down the event is 0, so the tests below let it through to the right
          // button's Escape.
          if (!ms.right) continue;
        } else {
          st.LastKey = 0;
          return EditWait::MouseEnd;
        }
      }
      // A caller that did not ask for restacking never hears of it: the edit window is selected
      // again and GrEdStr redraws and goes on.
      if ((ev & kEvStack) && !(eventMask & kEvStack)) {
        e.HideCaret();
        SelectWindow(window);
        return EditWait::Restack;
      }
      if (ev & eventMask) {
        // Cleared so that LastKey does not still name a key from before the click.
        st.LastKey = 0;
        return EditWait::MouseEnd;
      }
      if (!ms.right) continue;
    }
    if (ms.right) return EditWait::Escape;
  }
  return EditWait::Key;
}

// What a key did to the edit.
struct EditStep {
  bool end = false;
  bool escaped = false;
  bool caretOnly = false;  // only the caret moved: the text needs no drawing
};

EditStep ApplyEditKey(Edit& e, KeyCode key, const ShortString& initial, WindowHandle window) {
  const int max = e.maxLength;
  EditStep step;
  switch (key) {
    case 0:
      SelectWindow(window);
      break;
    case 3:
    case 25:
      e.buffer.assign(static_cast<std::size_t>(max), ' ');
      e.caret = 1;
      break;
    case 4:
      e.buffer = LowCaseStr(e.buffer).str();
      break;
    case kKeyBackspace:
      if (e.caret >= 2) {
        // With "abc" and caret 3, the caret moves to 2 and "b" goes, leaving "ac". In column 1
        // nothing happens.
        --e.caret;
        e.DeleteAt(e.caret);
      }
      break;
    case 12:
    case 18:
      e.Set(initial);
      e.caret = 1;
      break;
    case kKeyEnter:
      step.end = true;
      break;
    case 19:
      e.Set(Trim(e.buffer));
      e.caret = 1;
      break;
    case 20: {
      if (e.caret >= 1 && e.caret <= max) {
        // Deletes from the caret to the end of a run of blanks or of non-blanks. From column 1,
        // "ab  cd" first loses "ab", and a second press takes the two blanks, leaving "cd".
        const std::size_t from = static_cast<std::size_t>(e.caret - 1);
        const bool blank = e.buffer[from] == ' ';
        std::size_t to = from;
        while (to < e.buffer.size() && (e.buffer[to] == ' ') == blank) ++to;
        e.buffer.erase(from, to - from);
        e.Pad();
      }
      break;
    }
    case 21:
      e.buffer = UpCaseStr(e.buffer).str();
      break;
    case kKeyEsc:
      step.escaped = step.end = true;
      break;
    case kKeyDel:
      e.DeleteAt(e.caret);
      break;
    case kKeyEnd:
      step.caretOnly = true;
      // "ab" in a field of 10 puts the caret at 3; a full line puts it on the last character.
      e.caret = std::clamp(e.LastNonBlank() + 1, 1, std::max(max, 1));
      break;
    case kKeyRight:
      step.caretOnly = true;
      if (e.caret < max) ++e.caret;
      break;
    case kKeyIns:
      // Nothing is switched here: the insert state is read from the keyboard flag when a character
      // is typed.
      step.caretOnly = true;
      break;
    case kKeyLeft:
      step.caretOnly = true;
      if (e.caret > 1) --e.caret;
      break;
    case kKeyHome:
      step.caretOnly = true;
      e.caret = 1;
      break;
    default:
      // The caret test also covers maxLength 0, where the caret is 1 but the buffer has no
      // character to replace.
      if (key >= 32 && key <= 255 && e.caret >= 1 && e.caret <= max) {
        const std::size_t at = static_cast<std::size_t>(e.caret - 1);
        if (KeyboardFlag(0)) {
          // In a field of 4, "x" typed at column 2 of "abcd" gives "axbc": the "d" is pushed out.
          e.buffer.insert(at, 1, static_cast<char>(key));
          e.Pad();
        } else {
          e.buffer[at] = static_cast<char>(key);
        }
        if (e.caret < max) ++e.caret;
      }
      break;
  }
  return step;
}

}  // namespace

void GrEdStr(int16_t x, int16_t y, uint8_t maxLength, ShortString& text, bool& escaped,
             uint32_t eventMask, uint32_t& mouseEvent, WindowHandle window) {
  GrEdStrState& st = GrEdStrUnit();
  escaped = false;
  mouseEvent = 0;
  const ShortString initial = text;
  Edit e{x, y, maxLength, {}, 1};
  e.Set(initial);
  if (st.CaretAfterText) e.caret = std::clamp(e.LastNonBlank() + 1, 1, std::max(e.maxLength, 1));
  // The request holds for one edit only.
  st.CaretAfterText = false;

  SelectWindow(window);
  SetLineStyle(SolidLn, 0, NormWidth);
  grSetWriteMode(CopyPut);
  SelectEditorFont();
  e.d = st.EditorFont != 0 ? 2 : 0;

  bool byMouse = false;
  bool redraw = true;
  for (;;) {
    if (redraw) e.DrawText();
    redraw = false;
    if (!e.caretShown) e.ToggleCaret();

    const EditWait wait = WaitKeyOrMouse(e, eventMask, mouseEvent, window);
    if (wait == EditWait::Restack) {
      redraw = true;
      continue;
    }
    if (wait != EditWait::Key) {
      escaped = wait == EditWait::Escape;
      byMouse = true;
      break;
    }

    // The caret leaves before the key is read: a hot key's dialog runs inside GetKey and may
    // leave another viewport behind, where the XOR would land in the wrong place.
    e.HideCaret();
    const KeyCode key = GetKey();
    st.LastKey = key;
    FlushInput();
    // Exit keys are tested before the key is applied, so they leave the buffer alone and escaped
    // false; the caller finds the key in LastKey.
    if ((key > 0 && st.EditExitChars.Has(key)) ||
        (key < 0 && st.EditExitKeys.Has(ScanOf(key))))
      break;

    const EditStep step = ApplyEditKey(e, key, initial, window);
    if (step.escaped) escaped = true;
    if (step.end) break;
    redraw = !step.caretOnly;
  }

  // Takes off the padding, and with it any blanks typed at the end.
  text = TrimRight(e.buffer);
  if (byMouse)
    WaitMouseRelease();
  else
    FlushInput();
  // An edit ended by the mouse still shows its caret here; the key path has already hidden it.
  e.HideCaret();
}

void GrEdStrSimple(int16_t x, int16_t y, uint8_t maxLength, ShortString& text, bool& escaped,
                   WindowHandle window) {
  uint32_t event = 0;
  GrEdStr(x, y, maxLength, text, escaped, kEvClose, event, window);
}

// Finds its own slot by its address; slots count from 1 and 0 means none. The string is read
// through a stored pointer, so it must live as long as the region can be redrawn.
void TextRedrawHandler(RegionBlock& region, int16_t, int16_t, int16_t, int16_t) {
  const uint8_t slot = FindPainterSlot(region, TextRedrawHandler);
  if (slot == 0 || region.painterKind[slot - 1] != kPainterDataText) return;
  const auto* s = static_cast<const ShortString*>(region.painterData[slot - 1]);
  if (!s) return;
  if (region.gstate) grSelectFont(region.gstate->font.index);
  grClearView();
  grOutTextXY(0, 0, *s);
}
