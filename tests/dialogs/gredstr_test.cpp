/*
 * Feeds scripted keys and clicks to the one-line editor in an open window and checks the text, the
 * escape flag, the event and the last key it leaves behind. The script is loaded first, because
 * the editor call returns only when something in the script ends the edit. Text, flag and event
 * live in the fixture, so a second edit in one test goes on from the text of the first. Screen
 * tests read pixels back, either from inside the key filter or from shots the script takes. The
 * last tests cover the hooks that choose between text and graphic input, and the handler that
 * repaints text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/boxtest.h"
#include "graphics/grlayer.h"
#include "platform/picture.h"

namespace {

// CP866 has one byte per character, so the maximum length and the caret positions in these tests
// count Cyrillic letters the same way as Latin ones.
ShortString Cp(std::string_view utf8) { return ShortString(pc::Utf8ToCp866(utf8)); }

// Opens and selects a real window, then takes its client rectangle in screen coordinates, which
// the pixel tests add to kX and kY. escaped_ and event_ start at values a normal edit doesn't give
// back, so a test notices when the editor fails to set them.
class EditTest : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    StartBoxes();
    FillScreen(3);
    CreateWindow(100, 100, 500, 220, "Edit", "", kStyleClose, win_);
    ASSERT_NE(win_, 0u);
    OpenWindow(win_);
    SelectWindow(win_);
    GetViewRect(client_);
  }
  // Changes the insert bit alone and leaves the other shift flags as they were. The editor reads
  // its insert or overwrite mode from here.
  void SetInsert(bool on) {
    uint8_t& f = M().keyboard.ShiftFlags();
    f = on ? (f | pc::kInsert) : (f & ~pc::kInsert);
  }
  // Runs the editor on the script; the text comes back in text.
  void Edit(const std::string& script, uint8_t max, uint32_t mask = 0) {
    // The script has to be waiting before the call below, which doesn't return until a key or a
    // click ends the edit.
    Play(script);
    GrEdStr(kX, kY, max, text_, escaped_, mask, event_, win_);
  }
  static constexpr int16_t kX = 10, kY = 10;
  WindowHandle win_ = 0;
  ViewRect client_;
  ShortString text_;
  bool escaped_ = true;
  uint32_t event_ = 99;
};

struct EditCase {
  const char* name;
  const char* initial;  // UTF-8
  uint8_t max;
  bool insert;
  const char* script;
  const char* want;     // UTF-8
  bool escaped;
  KeyCode lastKey;
};
std::ostream& operator<<(std::ostream& os, const EditCase& c) { return os << c.name; }

class EditKeysTest : public EditTest, public ::testing::WithParamInterface<EditCase> {};

// With an empty mask no window event may end the edit, so event_ must come back as 0. ScriptDone
// shows that the editor didn't stop before the script's last key.
TEST_P(EditKeysTest, KeysChangeTheText) {
  const EditCase& c = GetParam();
  SetInsert(c.insert);
  text_ = Cp(c.initial);
  Edit(c.script, c.max);
  EXPECT_EQ(text_, Cp(c.want));
  EXPECT_EQ(escaped_, c.escaped);
  EXPECT_EQ(GrEdStrUnit().LastKey, c.lastKey);
  EXPECT_EQ(event_, 0u);
  EXPECT_TRUE(ScriptDone());
}

// Caret positions count from 1. In "left and home" End puts the caret at 4, Left at 3, x
// overwrites c to give "abx", and y at 1 gives "ybx". In "typing stops at the end" a fills
// position 8 and the caret stays there, so b replaces it. A full text in insert mode loses its
// last character instead of refusing the new one.
INSTANTIATE_TEST_SUITE_P(
    Table, EditKeysTest,
    ::testing::Values(
        EditCase{"end then enter", "12", 8, false, "key End\nkey Enter\n", "12", false, 13},
        EditCase{"end is after the last digit", "12", 8, false, "key End\ntype 5\nkey Enter\n",
                 "125", false, 13},
        EditCase{"overwrite at 1", "12", 8, false, "type 5\nkey Enter\n", "52", false, 13},
        EditCase{"insert at 1", "12", 8, true, "type 5\nkey Enter\n", "512", false, 13},
        EditCase{"insert drops the last", "12345678", 8, true, "type x\nkey Enter\n", "x1234567",
                 false, 13},
        EditCase{"typing stops at the end", "1234567", 8, false,
                 "key End\ntype ab\nkey Enter\n", "1234567b", false, 13},
        EditCase{"end never beyond the maximum", "12345678", 8, false,
                 "key End\ntype x\nkey Enter\n", "1234567x", false, 13},
        EditCase{"a longer text is cut", "123456789", 8, false, "key Enter\n", "12345678", false,
                 13},
        EditCase{"backspace at 1 does nothing", "12", 8, false, "key Backspace\nkey Enter\n", "12",
                 false, 13},
        EditCase{"backspace after right", "12", 8, false, "key Right\nkey Backspace\nkey Enter\n",
                 "2", false, 13},
        EditCase{"del", "abc", 8, false, "key Right\nkey Del\nkey Enter\n", "ac", false, 13},
        EditCase{"left and home", "abc", 8, false,
                 "key End\nkey Left\ntype x\nkey Home\ntype y\nkey Enter\n", "ybx", false, 13},
        EditCase{"left stops at 1", "abc", 8, false, "key Left\ntype z\nkey Enter\n", "zbc", false,
                 13},
        EditCase{"esc keeps the changes", "12", 8, false, "type 9\nkey Esc\n", "92", true, 27},
        EditCase{"ctrl-l restores", "12", 8, false, "type 99\nkey Del\nkey Ctrl-L\nkey Enter\n",
                 "12", false, 13},
        EditCase{"ctrl-r restores", "12", 8, true, "type 7\nkey Ctrl-R\ntype 3\nkey Enter\n", "312",
                 false, 13},
        EditCase{"ctrl-c clears", "abc", 8, false, "key End\nkey Ctrl-C\ntype x\nkey Enter\n", "x",
                 false, 13},
        EditCase{"ctrl-y clears", "abc", 8, false, "key Ctrl-Y\nkey Enter\n", "", false, 13},
        EditCase{"ctrl-d lowers", "AbВГ", 8, false, "key Ctrl-D\nkey Enter\n", "abвг", false, 13},
        EditCase{"ctrl-u raises", "abвг", 8, false, "key Ctrl-U\nkey Enter\n", "ABВГ", false, 13},
        EditCase{"ctrl-s trims", "  ab", 8, false, "key End\nkey Ctrl-S\ntype x\nkey Enter\n", "xb",
                 false, 13},
        EditCase{"ctrl-t takes a word", "ab  cd", 8, false, "key Ctrl-T\nkey Enter\n", "  cd",
                 false, 13},
        EditCase{"ctrl-t takes blanks", "ab  cd", 8, false,
                 "key Right\nkey Right\nkey Ctrl-T\nkey Enter\n", "abcd", false, 13},
        EditCase{"ins changes nothing itself", "12", 8, false, "key Ins\nkey Enter\n", "12", false,
                 13},
        EditCase{"other keys do nothing", "12", 8, false, "key F5\nkey Ctrl-A\nkey Enter\n", "12",
                 false, 13},
        EditCase{"a tilde is text", "1", 4, false, "key Right\ntype ~\nkey Enter\n", "1~", false,
                 13}));

// A character in the exit set ends the edit and doesn't enter the text: 3 overwrites 1 to give
// "32", then + stops it. Keys without a character go into the second set by scan code. Both sets
// belong to the unit, so they hold for later edits too.
TEST_F(EditTest, ExitSetsEndWithTheKeyKept) {
  GrEdStrUnit().EditExitChars.Include('+');
  GrEdStrUnit().EditExitKeys.Include(ScanOf(kKeyUp));
  text_ = "12";
  Edit("type 3+\n", 8);
  EXPECT_EQ(text_, "32");
  EXPECT_EQ(GrEdStrUnit().LastKey, '+');
  EXPECT_FALSE(escaped_);
  Edit("key Up\n", 8);
  EXPECT_EQ(GrEdStrUnit().LastKey, kKeyUp);
  EXPECT_TRUE(GrEdStrUnit().EditExitChars.Has('+'));  // they stay as the caller left them
}

// Clicks outside the window neither end the edit nor move the caret: 7 replaces 1, both clicks
// pass, and 5 still lands on position 2.
TEST_F(EditTest, ALeftClickBesideTheWindowIsNoAnswer) {
  text_ = "12";
  // (300, 300) is below the edit window, (20, 20) above and left of it.
  Edit("type 7\nwait 5\nclick 300 300\nclick 20 20\ntype 5\nkey Enter\n", 8);
  EXPECT_EQ(text_, "75");
  EXPECT_EQ(GrEdStrUnit().LastKey, kKeyEnter);
  EXPECT_TRUE(ScriptDone());
}

// With the flag set the caret starts at position 2, behind "6", so 50 is appended. A start at 1
// would overwrite and give "50".
TEST_F(EditTest, ATextJustTypedKeepsTheCaretAfterIt) {
  SetInsert(false);
  text_ = "6";
  GrEdStrUnit().CaretAfterText = true;
  Edit("type 50\nkey Enter\n", 8);
  EXPECT_EQ(text_, "650");
  // Only for the one edit: the next starts at 1 and overwrites.
  EXPECT_FALSE(GrEdStrUnit().CaretAfterText);
  Edit("type 7\nkey Enter\n", 8);
  EXPECT_EQ(text_, "750");
}

// A right click counts wherever it falls, here below the window. As with the Esc key, the changes
// made so far stay in the text.
TEST_F(EditTest, RightClickEndsAsEsc) {
  text_ = "12";
  Edit("type 7\nwait 5\nclick 300 300 right\n", 8);
  EXPECT_EQ(text_, "72");
  EXPECT_TRUE(escaped_);
  // No button may still read as pressed when the editor returns, or the caller could take the same
  // click as its own.
  EXPECT_FALSE(AnyMouseButton());
}

// LastKey is 0 here, not 13, and that is how a caller tells a click from the Enter key. The event
// stays 0 as well, because a click in the client area isn't a window event.
TEST_F(EditTest, LeftClickInTheClientAreaEndsAsEnter) {
  text_ = "12";
  Edit("type 7\nwait 5\nclick " + std::to_string(client_.x1 + 50) + " " + std::to_string(client_.y1 + 50) +
           "\n",
       8);
  EXPECT_EQ(text_, "72");
  EXPECT_FALSE(escaped_);
  EXPECT_EQ(event_, 0u);
  EXPECT_EQ(GrEdStrUnit().LastKey, 0);
  EXPECT_FALSE(AnyMouseButton());
}

TEST_F(EditTest, CloseButtonEndsWhenTheMaskHasIt) {
  const WindowRecord* w = FindWindow(win_);
  // The point lies four pixels inside the frame at the window's upper left corner, where the close
  // button is.
  const std::string close = "click " + std::to_string(w->x1 + WindowsL().FrameWidth + 4) + " " +
                            std::to_string(w->y1 + WindowsL().FrameHeight + 4) + "\n";
  text_ = "12";
  Edit(close, 8, kEvClose);
  EXPECT_EQ(event_, kEvClose);
  EXPECT_EQ(GrEdStrUnit().LastKey, 0);
  EXPECT_FALSE(escaped_);
  // Without the bit in the mask the press is passed by.
  Edit(close + "type 5\nkey Enter\n", 8, 0);
  EXPECT_EQ(text_, "52");
  EXPECT_EQ(GrEdStrUnit().LastKey, kKeyEnter);
  // The simple form ends on the close button.
  text_ = "12";
  Play(close);
  // This form takes no mask and returns no event. LastKey still held Enter from the edit before,
  // so reading 0 proves that the click ended this one.
  GrEdStrSimple(kX, kY, 8, text_, escaped_, win_);
  EXPECT_EQ(GrEdStrUnit().LastKey, 0);
  EXPECT_EQ(text_, "12");
}

// The key filter runs inside GetKey, where a hot key opens its dialog.
std::function<void()> g_atKey;
// Looks at the screen at the moment a key arrives and hands the key on unchanged. The check is
// needed because calling an empty std::function throws.
KeyCode ProbeFilter(KeyCode k) {
  if (g_atKey) g_atKey();
  return k;
}

// Checks the caret from two sides: the shots show it while the editor waits, and the filter must
// find it gone whenever a key comes in.
TEST_F(EditTest, RedXorCaretGoesWithTheEdit) {
  grSetTextStyle(0, HorizDir, 0);
  const int h = static_cast<int>(std::lround(grTextHeight("12345678")));
  // The caret on position 2 starts one pixel left of the second character, so it covers columns
  // caret2 and caret2 + 1.
  const int caret2 = grTextWidth("1") - 1;  // caret on position 2
  const int x0 = client_.x1 + kX, y0 = client_.y1 + kY;
  std::vector<std::vector<uint8_t>> columns;
  g_atKey = [&] {
    // Each strip reaches one row above and one row below the text. Its first and last pixels can
    // therefore hold caret colour but no ink of the letters.
    for (int dx : {0, 1, caret2, caret2 + 1}) columns.push_back(Area(x0 + dx, y0 - 1, x0 + dx, y0 + h));
  };
  KbdEvents().KeyFilter = ProbeFilter;
  text_ = "12";
  // The shots are taken while the editor waits for a key.
  Play("shot at1.png\nkey Right\nshot at2.png\nkey Enter\n");
  M().script()->SetShotsDir(box_.Root().string());
  GrEdStr(kX, kY, 8, text_, escaped_, 0, event_, win_);
  // The lambda holds references to locals of this test, so it must not stay in the global once
  // they are gone.
  g_atKey = nullptr;
  // Four strips for each of the two keys, Right and Enter.
  ASSERT_EQ(columns.size(), 8u);
  pc::Picture at1, at2;
  ASSERT_TRUE(pc::ReadPng((box_.Root() / "at1.png").string(), at1));
  ASSERT_TRUE(pc::ReadPng((box_.Root() / "at2.png").string(), at2));
  const auto rgb = [](const pc::Picture& p, int x, int y) { return p.pixels[static_cast<std::size_t>(y) * p.width + x]; };
  const uint32_t clearRgb = rgb(at1, client_.x2 - 2, y0 + h);  // no text reaches there
  // Waiting at 1: two columns from a row above the text band to one below it, the text's
  // first column or not.
  for (int dx : {0, 1})
    for (int y : {y0 - 1, y0 + h}) EXPECT_NE(rgb(at1, x0 + dx, y), clearRgb) << dx << " " << y;
  EXPECT_EQ(rgb(at1, x0 + caret2 + 1, y0 + h), clearRgb);
  // After Right it waits at the second character, the old place clean again.
  EXPECT_NE(rgb(at2, x0 + caret2, y0 + h), clearRgb);
  EXPECT_NE(rgb(at2, x0 + caret2 + 1, y0 + h), clearRgb);
  EXPECT_EQ(rgb(at2, x0, y0 + h), clearRgb);
  // A dialog opened by a hot key sees no caret: it saves and puts back a screen without one.
  const uint8_t clear = static_cast<uint8_t>(GrLayer().ClearColor);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(columns[i].front(), clear) << i;
    EXPECT_EQ(columns[i].back(), clear) << i;
  }
  // Afterwards the text stands without a caret.
  for (int dx : {0, 1, caret2, caret2 + 1}) EXPECT_EQ(Px(x0 + dx, y0 + h), clear) << dx;
}

// A hot key's window opens and closes over the editor; the editor then reads 0.
std::vector<std::vector<uint8_t>> g_screens;
// Acts as a hot key on F2: opens a window over the editor, closes it, and returns no key. Other
// keys go through untouched. The new entry is added before g_atKey runs, because the probe writes
// into the last one.
KeyCode HotKeyFilter(KeyCode k) {
  g_screens.emplace_back();
  if (g_atKey) g_atKey();
  if (k != kKeyF1 - 1) return k;  // F2
  WindowHandle w = 0;
  CreateWindow(250, 60, 600, 300, "Hot", "", kStyleClose, w);
  OpenWindow(w);
  SelectWindow(w);  // it draws in its own window, which is where the drawing stays
  CloseWindow(w);
  return kKeyNone;
}

// The first picture is taken on F2 before the other window opens, the second on Enter after it has
// closed. The caret is drawn by XOR, so drawing it in one window and removing it in another would
// leave marks in the second picture.
TEST_F(EditTest, AfterAKeyAFilterConsumedTheCaretIsRedrawnInTheEditorsOwnWindow) {
  g_screens.clear();
  g_atKey = [&] { g_screens.back() = Area(0, 0, GetMaxX(), GetMaxY()); };
  KbdEvents().KeyFilter = HotKeyFilter;
  text_ = "12";
  Edit("key F2\nkey Enter\n", 8);
  g_atKey = nullptr;
  ASSERT_EQ(g_screens.size(), 2u);
  // Nothing stray where the hot key's window was, and the caret back at its place.
  EXPECT_TRUE(g_screens[0] == g_screens[1]);
  EXPECT_EQ(text_, "12");
}

// Any third colour inside the band would mean that the caret left something behind. The count of
// text pixels guards against passing on an empty band.
TEST_F(EditTest, TextDrawnInTextColourOnClearColour) {
  text_ = "88";
  Edit("key Enter\n", 4);
  int text = 0, other = 0;
  grSetTextStyle(0, HorizDir, 0);
  const int h = static_cast<int>(std::lround(grTextHeight("88")));
  for (uint8_t p : Area(client_.x1 + kX, client_.y1 + kY, client_.x1 + kX + 15, client_.y1 + kY + h - 1)) {
    if (p == GrLayer().TextColor)
      ++text;
    else if (p != GrLayer().ClearColor)
      ++other;
  }
  EXPECT_GT(text, 0);
  EXPECT_EQ(other, 0);
  // The band runs to the right edge of the client area.
  EXPECT_EQ(Px(client_.x2, client_.y1 + kY), GrLayer().ClearColor);
}

TEST_F(EditTest, StrokedEditorFontMovesTheBandDown) {
  GrEdStrUnit().EditorFont = 2;
  // Paints the area in a colour the editor doesn't use, so the first row that turns clear shows
  // where the band begins.
  SetFillStyle(SolidFill, 9);
  Bar(0, 0, grViewMaxX(), grViewMaxY());
  text_ = "12";
  Edit("key Enter\n", 4);
  // Offset 2: the band starts two rows below y.
  EXPECT_NE(Px(client_.x2, client_.y1 + kY + 1), GrLayer().ClearColor);
  EXPECT_EQ(Px(client_.x2, client_.y1 + kY + 2), GrLayer().ClearColor);
}

// A stand-in for the graphic editor: what the simple hook handed on.
uint32_t g_mask = 0;
// Has the signature of LineEditHook and gives back values that no real edit of this script-free
// test could produce, so the caller's results prove which function ran.
void RecordingEdit(int16_t, int16_t, uint8_t, ShortString& text, bool& escaped, uint32_t mask,
                   uint32_t& event, WindowHandle) {
  g_mask = mask;
  text = "done";
  escaped = true;
  event = 5;
}

// The session is started again up to the module before the editor, where both hooks still point to
// text input. The simple hook must go through LineEditHook, which the recorded mask shows.
// Starting the module then replaces both, including the one set here.
TEST_F(EditTest, HooksBeforeAndAfterTheModuleStart) {
  support::SessionSetup s;
  s.upTo = "HelpFile";  // the module before the editor's
  Boot(s);
  EXPECT_EQ(GrEdStrUnit().LineEditHook, &TextLineEdit);
  EXPECT_EQ(GrEdStrUnit().SimpleLineEditHook, &TextLineEditSimple);
  GrEdStrUnit().LineEditHook = RecordingEdit;
  GrEdStrUnit().SimpleLineEditHook(1, 1, 8, text_, escaped_, win_);
  EXPECT_EQ(g_mask, kEvClose);
  EXPECT_EQ(text_, "done");
  StartUpTo("GrEdStr");
  EXPECT_EQ(GrEdStrUnit().LineEditHook, &GrEdStr);
  EXPECT_EQ(GrEdStrUnit().SimpleLineEditHook, &GrEdStrSimple);
}

// A maximum of 4 leaves room for three characters, so "hello" is cut to "hel" while the rest of
// the typing is passed over.
TEST_F(EditTest, TextModeInputKeepsOneLessThanTheMaximum) {
  Play("type hello\nkey Enter\n");
  escaped_ = true;
  uint32_t ev = 0;
  TextLineEdit(3, 4, 4, text_, escaped_, 0, ev, 0);
  EXPECT_EQ(text_, "hel");
  EXPECT_FALSE(escaped_);
}

TEST_F(EditTest, TextRedrawHandlerDrawsItsText) {
  // Static, because the painter slot keeps the address of the string and the window outlives the
  // body of this test.
  static const ShortString shown("Answer");
  const uint8_t slot = AddPainter(win_, TextRedrawHandler, nullptr);
  ASSERT_NE(slot, 0);
  SetPainterData(win_, slot, const_cast<ShortString*>(&shown), kPainterDataText);
  SetFillStyle(SolidFill, 9);
  Bar(0, 0, grViewMaxX(), grViewMaxY());
  WindowRecord* w = FindWindow(win_);
  // Called directly, without waiting for a repaint. Ink near the corner shows the text, and the
  // clear far corner shows that the whole client area was wiped first.
  TextRedrawHandler(w->region, 0, 0, 0, 0);
  int ink = 0;
  for (uint8_t p : Area(client_.x1, client_.y1, client_.x1 + 60, client_.y1 + 10)) ink += p != GrLayer().ClearColor;
  EXPECT_GT(ink, 0);
  EXPECT_EQ(Px(client_.x2, client_.y2), GrLayer().ClearColor);
  // Another kind of data is none of its business.
  SetPainterData(win_, slot, const_cast<ShortString*>(&shown), 3);
  SetFillStyle(SolidFill, 9);
  Bar(0, 0, grViewMaxX(), grViewMaxY());
  TextRedrawHandler(w->region, 0, 0, 0, 0);
  // The fill colour is still there, so the handler returned without even clearing the area.
  EXPECT_EQ(Px(client_.x2, client_.y2), 9);
}

}  // namespace
