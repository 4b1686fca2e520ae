/*
 * Tests the list viewer on two levels. The first part applies keys, scroll bar deltas and the
 * layout rule to a plain ViewerView and compares the whole state, with no window involved. The
 * second part runs ViewList in a real window on scripted input, then looks at the returned line,
 * the escape flag, the slice kept for painting, the scroll thumb and the pixels. A script has to
 * be loaded with Play before ViewList, which runs until something in it ends the viewing. The
 * list's currentLine carries the position from one viewing to the next.
 */
#include "dialogs/viewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/boxtest.h"
#include "services/strnum.h"
#include "support/boxprint.h"

namespace {

// --- the rules alone ---------------------------------------------------------------------

struct KeyCase {
  const char* what;
  ViewerView before;
  KeyCode key;
  ViewerView after;
  ViewerAction action;
};
// Lets the test framework print the case's name instead of its raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

ViewerView V(int32_t count, int32_t top, int16_t column = 1, int16_t page = 10,
             int32_t cursor = 1) {
  ViewerView v;
  v.count = count;
  v.top = top;
  v.column = column;
  v.page = page;
  v.cursor = cursor;
  return v;
}

class ViewerKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ViewerKeyTable, Moves) {
  const KeyCase& c = GetParam();
  ViewerView v = c.before;
  // ViewerKey changes the view in place and reports what the caller has to do, so both results are
  // checked. A None case also proves that the state was left alone.
  EXPECT_EQ(ViewerKey(v, c.key), c.action);
  EXPECT_EQ(v, c.after);
}

// Keys without a character are represented by their negated scan codes.
constexpr KeyCode kCtrlHome = -119, kCtrlPgUp = -132, kCtrlEnd = -117, kCtrlPgDn = -118,
                  kF5 = -63;
using A = ViewerAction;
// Vertical keys move top and leave the cursor row alone. Their limit is the last line itself, not
// the last full page: page down from 21 of 30 gives 30. Backspace clamps, 8 - 8 becoming column 1,
// while Tab refuses a step it cannot finish: 246 goes to 254, but 247 stays, although Right can
// reach 255. End goes to column 40 from either side. An empty list keeps top at 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, ViewerKeyTable,
    ::testing::Values(
        KeyCase{"up", V(30, 5), kKeyUp, V(30, 4), A::Changed},
        KeyCase{"up at the top", V(30, 1), kKeyUp, V(30, 1), A::None},
        KeyCase{"down", V(30, 5), kKeyDown, V(30, 6), A::Changed},
        KeyCase{"down on the last line", V(30, 30), kKeyDown, V(30, 30), A::None},
        KeyCase{"page up", V(30, 15), kKeyPgUp, V(30, 5), A::Changed},
        KeyCase{"page up near the top", V(30, 10), kKeyPgUp, V(30, 1), A::Changed},
        KeyCase{"page up at the top", V(30, 1), kKeyPgUp, V(30, 1), A::None},
        KeyCase{"page down", V(30, 20), kKeyPgDn, V(30, 30), A::Changed},
        KeyCase{"page down near the end", V(30, 21), kKeyPgDn, V(30, 30), A::Changed},
        KeyCase{"page down at the end", V(30, 30), kKeyPgDn, V(30, 30), A::None},
        KeyCase{"ctrl-home", V(30, 7), kCtrlHome, V(30, 1), A::Changed},
        KeyCase{"ctrl-pgup at the top", V(30, 1), kCtrlPgUp, V(30, 1), A::None},
        KeyCase{"ctrl-end", V(30, 7), kCtrlEnd, V(30, 30), A::Changed},
        KeyCase{"ctrl-pgdn at the end", V(30, 30), kCtrlPgDn, V(30, 30), A::None},
        KeyCase{"left", V(30, 1, 5), kKeyLeft, V(30, 1, 4), A::Changed},
        KeyCase{"left at column 1", V(30, 1, 1), kKeyLeft, V(30, 1, 1), A::None},
        KeyCase{"right", V(30, 1, 254), kKeyRight, V(30, 1, 255), A::Changed},
        KeyCase{"right at column 255", V(30, 1, 255), kKeyRight, V(30, 1, 255), A::None},
        KeyCase{"backspace", V(30, 1, 20), kKeyBackspace, V(30, 1, 12), A::Changed},
        KeyCase{"backspace near 1", V(30, 1, 8), kKeyBackspace, V(30, 1, 1), A::Changed},
        KeyCase{"backspace at 1", V(30, 1, 1), kKeyBackspace, V(30, 1, 1), A::None},
        KeyCase{"tab", V(30, 1, 246), kKeyTab, V(30, 1, 254), A::Changed},
        KeyCase{"tab near the end", V(30, 1, 247), kKeyTab, V(30, 1, 247), A::None},
        KeyCase{"home", V(30, 1, 40), kKeyHome, V(30, 1, 1), A::Changed},
        KeyCase{"home at 1", V(30, 1, 1), kKeyHome, V(30, 1, 1), A::None},
        KeyCase{"end", V(30, 1, 3), kKeyEnd, V(30, 1, 40), A::Changed},
        KeyCase{"end at 40", V(30, 1, 40), kKeyEnd, V(30, 1, 40), A::None},
        KeyCase{"end past 40 comes back", V(30, 1, 90), kKeyEnd, V(30, 1, 40), A::Changed},
        KeyCase{"f5", V(30, 3), kF5, V(30, 3), A::Resize},
        KeyCase{"no key", V(30, 3), kKeyNone, V(30, 3), A::Reselect},
        KeyCase{"enter", V(30, 3), kKeyEnter, V(30, 3), A::End},
        KeyCase{"esc", V(30, 3), kKeyEsc, V(30, 3), A::Escape},
        KeyCase{"any other key", V(30, 3), KeyCode('x'), V(30, 3), A::Redraw},
        KeyCase{"page down in an empty list", V(0, 1), kKeyPgDn, V(0, 1), A::None},
        KeyCase{"ctrl-end in an empty list", V(0, 1), kCtrlEnd, V(0, 1), A::None}));

TEST(ViewerScroll, TheFirstClicksOnAPageOf10MoveOnlyTheCursor) {
  ViewerView v = V(50, 1);
  for (int i = 1; i <= 9; ++i) {
    ASSERT_TRUE(ViewerVertScroll(v, 1, 1));
    EXPECT_EQ(v.top, 1);
    EXPECT_EQ(v.cursor, i + 1);
  }
  ASSERT_TRUE(ViewerVertScroll(v, 1, 1));
  EXPECT_EQ(v.top, 2);
  EXPECT_EQ(v.cursor, 10);
  EXPECT_EQ(v.Current(), 11);
}

struct ScrollCase {
  const char* what;
  ViewerView before;
  int32_t delta;
  ViewerView after;
};
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.what; }
class ViewerVertTable : public ::testing::TestWithParam<ScrollCase> {};
TEST_P(ViewerVertTable, Moves) {
  ViewerView v = GetParam().before;
  // With step 2 a delta of 2 is one line and 20, ten steps, is one page. A delta of 3 matches
  // neither and has no effect.
  const bool changed = ViewerVertScroll(v, GetParam().delta, 2);  // a bar with step 2
  EXPECT_EQ(v, GetParam().after);
  // The returned flag must agree with whether the state really changed.
  EXPECT_EQ(changed, !(GetParam().before == GetParam().after));
}
INSTANTIATE_TEST_SUITE_P(
    Vertical, ViewerVertTable,
    ::testing::Values(
        ScrollCase{"down, cursor at the page end", V(50, 1, 1, 10, 10), 2, V(50, 2, 1, 10, 10)},
        ScrollCase{"down, last line shown", V(50, 41, 1, 10, 10), 2, V(50, 41, 1, 10, 10)},
        ScrollCase{"down in a short list", V(3, 1, 1, 10, 3), 2, V(3, 1, 1, 10, 3)},
        ScrollCase{"up moves the cursor", V(50, 5, 1, 10, 4), -2, V(50, 5, 1, 10, 3)},
        ScrollCase{"up at row 1 scrolls", V(50, 5, 1, 10, 1), -2, V(50, 4, 1, 10, 1)},
        ScrollCase{"up at the very top", V(50, 1, 1, 10, 1), -2, V(50, 1, 1, 10, 1)},
        ScrollCase{"page down", V(50, 1), 20, V(50, 11)},
        ScrollCase{"page down near the end", V(50, 35), 20, V(50, 41)},
        ScrollCase{"page down, rest fits", V(50, 45), 20, V(50, 45, 1, 10, 6)},
        ScrollCase{"page up at the top", V(50, 1, 1, 10, 7), -20, V(50, 1, 1, 10, 1)},
        ScrollCase{"page up", V(50, 25, 1, 10, 3), -20, V(50, 15, 1, 10, 3)},
        ScrollCase{"page up near the top", V(50, 8), -20, V(50, 1)},
        ScrollCase{"other deltas do nothing", V(50, 8), 3, V(50, 8)}));

TEST(ViewerScroll, HorizontalBar) {
  struct C { int16_t from; int32_t delta; int16_t to; };
  // A page step on this bar is 8 columns with the same limits as Tab and Backspace: 246 goes to
  // 254, 247 stays, and 8 stops at 1.
  for (const C c : {C{1, 1, 2}, C{255, 1, 255}, C{2, -1, 1}, C{1, -1, 1}, C{1, 10, 9},
                    C{246, 10, 254}, C{247, 10, 247}, C{20, -10, 12}, C{8, -10, 1}}) {
    ViewerView v = V(5, 1, c.from);
    ViewerHorScroll(v, c.delta, 1);
    EXPECT_EQ(v.column, c.to) << c.from << " by " << c.delta;
  }
  ViewerView v = V(5, 1, 5);
  // Here the delta equals the step, both being zero, yet it must not count as a move.
  EXPECT_FALSE(ViewerHorScroll(v, 0, 0));  // a bar without range reports nothing
}

TEST(ViewerLayoutRule, TopAndCursorComeBackIntoTheList) {
  struct C { ViewerView in, out; };
  for (const C& c : {
           C{V(50, 45, 1, 10, 2), V(50, 41, 1, 10, 6)},  // the current line 46 stays
           C{V(50, 60, 1, 10, 1), V(50, 41, 1, 10, 10)},
           C{V(5, 3, 1, 10, 1), V(5, 1, 1, 10, 3)},     // a short list starts at 1
           C{V(0, 1, 1, 10, 1), V(0, 1, 1, 10, 1)},
           C{V(50, 4, 1, 10, 2), V(50, 4, 1, 10, 2)}}) {
    ViewerView v = c.in;
    ViewerLayout(v);
    EXPECT_EQ(v, c.out) << "top " << c.in.top << " cursor " << c.in.cursor;
  }
}

// --- viewing in a window -----------------------------------------------------------------

class ViewerTest : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    StartBoxes();
  }
  // The list belongs to the fixture, as ViewList leaves it alive. Tests that create no list leave
  // the pointer null.
  void TearDown() override {
    if (list_) ListDisposeAll(list_);
    BoxTest::TearDown();
  }
  void Fill(int n, const std::string& prefix = "line ") {
    ListCreate(list_);
    for (int i = 1; i <= n; ++i) ListAddString(list_, prefix + std::to_string(i));
  }
  WindowHandle Open(int x1, int y1, int x2, int y2, uint32_t style = kStyleScrollAll) {
    WindowHandle h = 0;
    CreateWindow(x1, y1, x2, y2, "View", "", style, h);
    // An expectation, because a fatal assertion cannot be used in a function that returns a value.
    EXPECT_NE(h, 0u);
    OpenWindow(h);
    return h;
  }
  // A window whose client area holds exactly `rows` rows of the viewer's font.
  WindowHandle OpenRows(int rows) {
    // The probe window shows how much of the height the client area gets. The second window is
    // then shortened by the surplus, plus half a row of slack so that rounding cannot lose the
    // last row. With rows of 16 and a client height of 230, ten rows give 300 - 70 + 8 = 238, a
    // client of 168: ten whole rows and no eleventh.
    const WindowHandle probe = Open(100, 50, 500, 300);
    WindowRecord* w = FindWindow(probe);
    const int clientH = w->region.clientRect.y2 - w->region.clientRect.y1 + 1;
    // The font is selected just for measuring and the previous one is put back, so the current
    // font is unchanged for later code.
    const int16_t before = grSelectFont(Viewer().ViewerFont);
    const int row = static_cast<int>(grTextHeight("ABC"));
    grSelectFont(before);
    CloseWindow(probe);
    return Open(100, 50, 500, 300 - (clientH - rows * row) + row / 2);
  }
  // The slice the window keeps for painting, as lines.
  std::vector<std::string> Slice(WindowHandle h) {
    std::vector<std::string> out;
    WindowRecord* w = FindWindow(h);
    // Slots count from 1 and 0 means that the painter is not installed, hence the early return and
    // the - 1 on the array index.
    const uint8_t slot = FindPainterSlot(w->region, PaintViewerWindow);
    if (slot == 0) return out;
    List* s = static_cast<List*>(w->region.painterData[slot - 1]);
    for (int32_t i = 1; i <= ListCount(s); ++i) out.push_back(ListString(s, i).str());
    return out;
  }
  // Screen point of the vertical bar's down arrow.
  static void DownArrow(const WindowRecord& w, int& x, int& y) {
    // The bar's coordinates are relative to the window, so the window origin is added. Two pixels
    // above the bar's lower end lies inside the arrow.
    x = w.x1 + (w.vert->x1 + w.vert->x2) / 2;
    y = w.y1 + w.vert->y2 - 2;
  }
  List* list_ = nullptr;
};

TEST_F(ViewerTest, NoListReturnsAtOnce) {
  const WindowHandle h = Open(100, 50, 500, 300);
  EXPECT_EQ(ViewList(h, nullptr), 0);
  // No painter may be left behind, since there is no slice for it to draw.
  EXPECT_EQ(FindPainterSlot(FindWindow(h)->region, PaintViewerWindow), 0);
}

TEST_F(ViewerTest, EnterReturnsTheCurrentLineAndEscIsMarked) {
  Fill(30);
  const WindowHandle h = Open(100, 50, 500, 300);
  Play("key Down x3\nkey Enter\n");
  EXPECT_EQ(ViewList(h, list_), 4);
  EXPECT_FALSE(Viewer().escaped);
  EXPECT_EQ(list_->currentLine, 4);
  // Keys scroll instead of moving the cursor, so the current line is also the first one in the
  // slice.
  EXPECT_EQ(Slice(h).front(), "line 4");
  // The next viewing starts at the list's current line.
  Play("key Esc\n");
  // Esc returns the line just as Enter does; the escaped flag is what tells the two endings apart.
  EXPECT_EQ(ViewList(h, list_), 4);
  EXPECT_TRUE(Viewer().escaped);
  EXPECT_TRUE(ScriptDone());
}

TEST_F(ViewerTest, CtrlEndPutsTheLastLineAtTheTopWithEmptyRowsUnderIt) {
  Fill(30);
  const WindowHandle h = Open(100, 50, 500, 300);
  // The Down after Ctrl-End checks that the last line is a firm stop.
  Play("key Ctrl-End\nkey Down\nkey Enter\n");
  EXPECT_EQ(ViewList(h, list_), 30);
  EXPECT_EQ(Slice(h), std::vector<std::string>{"line 30"});
  const ViewRect c = FindWindow(h)->region.clientRect;
  const int row = static_cast<int>(std::lround(grTextHeight("AAA")));
  // A row counts as drawn when at least one of its pixels differs from the clear colour.
  EXPECT_FALSE(AllOf(c.x1, c.y1, c.x2, c.y1 + row - 1, GrLayer().ClearColor));
  EXPECT_TRUE(AllOf(c.x1, c.y1 + row, c.x2, c.y2, GrLayer().ClearColor));
}

TEST_F(ViewerTest, DrawingGivesWayToKeysAndCompletesWhenTheyStop) {
  Fill(30);
  const WindowHandle h = Open(100, 50, 500, 300);
  const ViewRect c = FindWindow(h)->region.clientRect;
  const int row = static_cast<int>(std::lround(grTextHeight("AAA")));
  // Each key waits at the poll before the second line: only the first line is drawn.
  Play("key Down\nkey Enter\n");
  EXPECT_EQ(ViewList(h, list_), 2);
  EXPECT_FALSE(AllOf(c.x1, c.y1, c.x2, c.y1 + row - 1, GrLayer().ClearColor));
  EXPECT_TRUE(AllOf(c.x1, c.y1 + row, c.x2, c.y2, GrLayer().ClearColor));
  EXPECT_GT(Slice(h).size(), 1u);  // the window keeps the whole page all the same
  // With no key coming the page is completed.
  std::string waits;
  // Each poll takes one script command, so the waits give the viewer sixty polls without a key in
  // which to finish the page.
  for (int i = 0; i < 60; ++i) waits += "wait 1\n";
  Play("key Down\n" + waits + "key Enter\n");
  EXPECT_EQ(ViewList(h, list_), 3);
  EXPECT_FALSE(AllOf(c.x1, c.y1 + row, c.x2, c.y1 + 2 * row - 1, GrLayer().ClearColor));
}

TEST_F(ViewerTest, EndShowsFromColumn40AndHomeGoesBack) {
  ListCreate(list_);
  // With 38 dots in front, A is column 39 and B column 40. The five letters of "short" end before
  // that, so its row becomes an empty string but still takes its place in the slice.
  const std::string longLine(38, '.');
  ListAddString(list_, longLine + "ABCDEF");
  ListAddString(list_, "short");
  const WindowHandle h = Open(100, 50, 500, 300);
  Play("key End\nkey Enter\n");
  ViewList(h, list_);
  EXPECT_EQ(Slice(h), (std::vector<std::string>{"BCDEF", ""}));  // column 40 is the B
  Play("key End\nkey Home\nkey Enter\n");
  ViewList(h, list_);
  EXPECT_EQ(Slice(h), (std::vector<std::string>{longLine + "ABCDEF", "short"}));
}

TEST_F(ViewerTest, DownArrowClicksOnAPageOf10MoveTheThumbFirst) {
  Fill(50);
  // Exactly ten rows are needed, since the number of clicks before scrolling starts depends on the
  // page size.
  const WindowHandle h = OpenRows(10);
  const WindowRecord* w = FindWindow(h);
  int x = 0, y = 0;
  DownArrow(*w, x, y);
  std::string clicks;
  for (int i = 0; i < 9; ++i) clicks += "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
  Play(clicks + "key Enter\n");
  EXPECT_EQ(ViewList(h, list_), 10);
  EXPECT_EQ(Slice(h).size(), 10u);
  EXPECT_EQ(Slice(h).front(), "line 1");  // no scrolling yet
  EXPECT_EQ(w->vert->position, 10);

  list_->currentLine = 0;
  Play(clicks + "click " + std::to_string(x) + " " + std::to_string(y) + "\nkey Enter\n");
  EXPECT_EQ(ViewList(h, list_), 11);
  EXPECT_EQ(Slice(h).front(), "line 2");  // the tenth click scrolls
  EXPECT_EQ(w->vert->position, 11);
}

TEST_F(ViewerTest, TheRightButtonAndTheCloseButtonEndAsEscaped) {
  Fill(5);
  const WindowHandle h = Open(100, 50, 500, 300);
  Play("mouse 300 200\npress right\nrelease right\n");
  ViewList(h, list_);
  EXPECT_TRUE(Viewer().escaped);
  const WindowRecord* w = FindWindow(h);
  // Three pixels inside the frame's upper left corner hits the close button.
  const int cx = w->x1 + WindowsL().FrameWidth + 3;
  const int cy = w->y1 + WindowsL().FrameHeight + 3;
  Play("click " + std::to_string(cx) + " " + std::to_string(cy) + "\n");
  ViewList(h, list_);
  EXPECT_TRUE(Viewer().escaped);
  // Shows that the click was really taken from the script.
  EXPECT_TRUE(ScriptDone());
}

TEST_F(ViewerTest, AnEmptyListShowsAnEmptyWindow) {
  ListCreate(list_);
  const WindowHandle h = Open(100, 50, 500, 300);
  const ViewRect c = FindWindow(h)->region.clientRect;
  // The client area is painted in another colour first, so finding the clear colour afterwards
  // proves that the viewer erased it. Drawing is relative to the selected window's client area,
  // hence the rectangle starting at 0, 0.
  SetFillStyle(SolidFill, 4);
  SelectWindow(h);
  Bar(0, 0, c.x2 - c.x1, c.y2 - c.y1);
  Play("key Down\nkey PgDn\nkey Ctrl-End\nkey Enter\n");
  // With no lines there is no current line, and the result is 0 for Enter and Esc alike.
  EXPECT_EQ(ViewList(h, list_), 0);
  EXPECT_TRUE(AllOf(c.x1, c.y1, c.x2, c.y2, GrLayer().ClearColor));
  Play("key Esc\n");
  EXPECT_EQ(ViewList(h, list_), 0);
  EXPECT_TRUE(Viewer().escaped);
}

TEST_F(ViewerTest, AWindowWithoutScrollBarsWorksWithKeys) {
  Fill(20);
  const WindowHandle h = Open(100, 50, 500, 300, kStyleTitle);
  Play("key PgDn\nkey Up\nkey Enter\n");
  // The page size follows from the font, so the test compares the result with the slice instead of
  // a fixed number.
  const int16_t line = ViewList(h, list_);
  EXPECT_GT(line, 1);
  EXPECT_EQ(Slice(h).front(), "line " + std::to_string(line));
}

TEST_F(ViewerTest, F5MaximizesAndLaysOutAgain) {
  // The list is long enough for the page, not the list, to limit the slice in both window sizes.
  Fill(200);
  const WindowHandle h = Open(100, 50, 500, 300);
  Play("key F5\nkey Enter\n");
  ViewList(h, list_);
  const WindowRecord* w = FindWindow(h);
  EXPECT_EQ(w->maximized, 1);
  const std::size_t big = Slice(h).size();
  // The window stayed maximized after the first viewing, so F5 now restores it and the page gets
  // shorter.
  Play("key F5\nkey Enter\n");
  ViewList(h, list_);
  EXPECT_EQ(w->maximized, 0);
  EXPECT_LT(Slice(h).size(), big);
}

// While the list is viewed a repaint of its window gives way to a waiting key, and the
// viewing completes the page once the keys stop.
WindowHandle g_repainted = 0;
// An idle procedure that acts once: it clears the handle before painting, so later idle calls
// return at once.
void RepaintWithAKeyWaiting() {
  if (g_repainted == 0) return;
  WindowRecord* w = FindWindow(g_repainted);
  g_repainted = 0;
  const ViewRect c = w->region.clientRect;
  pc::PC().keyboard.Push({0, 0x47});  // Home at column 1: nothing changes, nothing is drawn
  PaintViewerWindow(w->region, 0, 0, static_cast<int16_t>(c.x2 - c.x1),
                    static_cast<int16_t>(c.y2 - c.y1));
}

TEST_F(ViewerTest, ARepaintCutShortByAKeyIsCompletedByTheViewing) {
  Fill(30);
  const WindowHandle h = Open(100, 50, 500, 300);
  std::string waits;
  for (int i = 0; i < 60; ++i) waits += "wait 1\n";
  // An undisturbed viewing supplies the reference picture. The second one starts at the same line
  // and has to end with identical pixels.
  Play(waits + "key Enter\n");
  ViewList(h, list_);
  const ViewRect c = FindWindow(h)->region.clientRect;
  const std::vector<uint8_t> whole = Area(c.x1, c.y1, c.x2, c.y2);
  KbdEvents().IdleProcs.push_back(RepaintWithAKeyWaiting);
  g_repainted = h;
  Play(waits + "key Enter\n");
  ViewList(h, list_);
  // The procedure is removed again so that it does not run in later waits.
  KbdEvents().IdleProcs.clear();
  // A cleared handle proves that the repaint really took place during the viewing.
  EXPECT_EQ(g_repainted, 0u);
  EXPECT_EQ(Area(c.x1, c.y1, c.x2, c.y2), whole);
}

TEST_F(ViewerTest, ThePaintProcedureDrawsTheSliceAgain) {
  Fill(30);
  const WindowHandle h = Open(100, 50, 500, 300);
  // Each poll takes one command: the waits let the page be drawn whole before Enter.
  std::string waits;
  for (int i = 0; i < 60; ++i) waits += "wait 1\n";
  Play("key Down\n" + waits + "key Enter\n");
  ViewList(h, list_);
  M().SetScript(nullptr);  // the painter looks for waiting keys
  WindowRecord* w = FindWindow(h);
  const ViewRect c = w->region.clientRect;
  // The reference picture, taken after the whole page was drawn; each repaint below must reproduce
  // it pixel for pixel.
  const std::vector<uint8_t> before = Area(c.x1, c.y1, c.x2, c.y2);
  SelectWindow(h);
  SetFillStyle(SolidFill, 4);
  Bar(0, 0, c.x2 - c.x1, c.y2 - c.y1);
  PaintViewerWindow(w->region, 0, 0, static_cast<int16_t>(c.x2 - c.x1),
                    static_cast<int16_t>(c.y2 - c.y1));
  EXPECT_EQ(Area(c.x1, c.y1, c.x2, c.y2), before);
  // A window laid over it and taken away: the manager paints it again through the slice.
  const WindowHandle over = Open(150, 80, 450, 250, kStyleFrame);
  SelectWindow(h);
  CloseWindow(over);
  SelectWindow(h);
  EXPECT_EQ(Area(c.x1, c.y1, c.x2, c.y2), before);
  // Once the viewing is over nothing would complete a page cut short by a waiting key:
  // the repaint draws it whole.
  Bar(0, 0, c.x2 - c.x1, c.y2 - c.y1);
  // Puts an Enter in the keyboard buffer. During a viewing a waiting key would cut this same call
  // short.
  M().keyboard.Push({13, 0x1C});
  PaintViewerWindow(w->region, 0, 0, static_cast<int16_t>(c.x2 - c.x1),
                    static_cast<int16_t>(c.y2 - c.y1));
  EXPECT_EQ(Area(c.x1, c.y1, c.x2, c.y2), before);
}

}  // namespace
