/*
 * Plays scripted keys and mouse clicks against real drawing calls, then checks pixels and results
 * of buttons, the status bar and the button choice loop. The fixtures build on each other: the
 * first starts the session, the next measures label pixels, and the choice one adds a list of
 * three rectangles that the loop marks by inverting. A choice test must queue its script before it
 * calls the loop, because the loop reads its input from there until something ends it. Where a
 * test needs the state during the wait, it installs an idle probe first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "choice_fixture.h"
#include "graphics/buttons.h"
#include "graphics/grlayer.h"
#include "services/strnum.h"

namespace {

class ButtonsTest : public ChoiceTest {
 protected:
  void SetUp() override {
    ChoiceTest::SetUp();
    StartChoice();
  }
};

// The scheme is worked out only when SetButtonColors runs. Changing the command line or the
// graphics mode alone leaves the old one, so each step calls it again before checking.
TEST_F(ButtonsTest, SchemeFollowsColoursAndSwitch) {
  EXPECT_EQ(Buttons().scheme, kButtons16Colors);
  SetCommandLineParams({ShortString("/PC")});
  SetButtonColors();
  EXPECT_EQ(Buttons().scheme, kButtonsPcColors);
  SetCommandLineParams({});
  Start();  // a new session: few colours until graphics says more
  EXPECT_EQ(Buttons().scheme, kButtonsFewColors);
  int d = CGA, m = CGAHi;
  grInit(d, m, "P:\\");
  SetButtonColors();
  EXPECT_EQ(Buttons().scheme, kButtonsFewColors);
}

TEST_F(ButtonsTest, RaisedEdgesAndFace) {
  FillScreen(5);
  ButtonRec b;
  b.x = 20, b.y = 30, b.width = 100, b.height = 20;
  b.colors = {14, 8, 15, 0};
  DrawButton(b);
  // Both far edges are inclusive: 20 + 100 - 1 = 119 and 30 + 20 - 1 = 49.
  const int x2 = 119, y2 = 49;
  // The top row stops one pixel short because the dark right edge owns the corner at (119, 30). In
  // the same way the dark bottom row takes the whole width, including the pixel under the light
  // left edge.
  EXPECT_TRUE(AllOf(20, 30, x2 - 1, 30, 15));      // top
  EXPECT_TRUE(AllOf(20, 30, 20, y2 - 1, 15));      // left, two columns
  EXPECT_TRUE(AllOf(21, 31, 21, y2 - 1, 15));
  EXPECT_TRUE(AllOf(20, y2, x2, y2, 0));           // bottom
  EXPECT_TRUE(AllOf(x2 - 1, 31, x2 - 1, y2 - 1, 0));  // right, two columns
  EXPECT_TRUE(AllOf(x2, 30, x2, y2, 0));
  EXPECT_TRUE(AllOf(22, 31, x2 - 2, y2 - 1, 8));   // face, no label
  EXPECT_EQ(Px(19, 30), 5);
  EXPECT_EQ(Px(x2 + 1, 30), 5);
  EXPECT_EQ(Px(20, y2 + 1), 5);
}

class ButtonsLabelTest : public ButtonsTest {
 protected:
  // Finds the smallest box around all pixels of one colour inside an inclusive area. Returns false
  // when the colour does not occur, and then the box values mean nothing.
  bool Extent(int color, int x1, int y1, int x2, int y2, int& ex1, int& ey1, int& ex2,
              int& ey2) {
    // The start values are inverted, so the first matching pixel replaces all four. An untouched
    // ex2 of -1 is what signals "not found".
    ex1 = ey1 = 1 << 30;
    ex2 = ey2 = -1;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (Px(x, y) == color) {
          ex1 = std::min(ex1, x), ey1 = std::min(ey1, y);
          ex2 = std::max(ex2, x), ey2 = std::max(ey2, y);
        }
    return ex2 >= 0;
  }
};

TEST_F(ButtonsLabelTest, LabelCentredOrThreePixelsIn) {
  for (bool centred : {true, false}) {
    FillScreen(5);
    ButtonRec b;
    b.x = 40, b.y = 60, b.width = 200, b.height = 24;
    b.colors = {14, 8, 15, 0};
    b.centred = centred;
    SetButtonLabel(b, "Label");
    DrawButton(b);
    // Measuring depends on the current font, so the menu font is selected again here before the
    // width and height are taken.
    grSetTextStyle(0, HorizDir, 0);
    const int tw = grTextWidth("Label");
    const int th = static_cast<int>(std::lround(grTextHeight("Label")));
    // If the label measures 40 by 8, the centred start is (200 - 40) / 2 = 80 pixels in, and the
    // vertical start is (24 - 8) / 2 + 1 = 9 pixels down.
    const int dx = centred ? (200 - tw) / 2 : 3;
    const int dy = (24 - th) / 2 + 1;
    int x1, y1, x2, y2;
    ASSERT_TRUE(Extent(14, 40, 60, 239, 83, x1, y1, x2, y2)) << centred;
    EXPECT_GE(x1, 40 + dx) << centred;
    EXPECT_LT(x2, 40 + dx + tw) << centred;
    EXPECT_GE(y1, 60 + dy) << centred;
    EXPECT_LT(y2, 60 + dy + th) << centred;
    EXPECT_LE(x1, 40 + dx + 1) << centred;  // the L stands at the start
  }
}

TEST_F(ButtonsLabelTest, LabelKeeps108Characters) {
  ButtonRec b;
  // 130 characters go in and the first limit they meet is the label's capacity, so the rest is cut
  // without an error.
  SetButtonLabel(b, std::string(130, 'x'));
  EXPECT_EQ(ButtonLabel(b).size(), 108u);
}

TEST_F(ButtonsTest, StatusBarAlongTheBottom) {
  FillScreen(5);
  // A small clipped viewport is set on purpose: the bar must still reach the bottom of the screen,
  // and the viewport must be the same afterwards.
  grSetViewPort(10, 10, 100, 100, ClipOn);
  DrawStatusBar("Status");
  ViewRect v;
  GetViewRect(v);
  EXPECT_EQ(v, (ViewRect{10, 10, 100, 100}));
  const int h = 8 + 6;  // menu font 0: the 8x8 font
  // The bar is 14 rows high. On a 480-line screen GetMaxY is 479, so its top row is 479 - 14 + 1 =
  // 466.
  const int top = GetMaxY() - h + 1;
  EXPECT_TRUE(AllOf(1, top, GetMaxX() - 1, top, 15));
  EXPECT_TRUE(AllOf(1, GetMaxY(), GetMaxX(), GetMaxY(), 0));
  EXPECT_TRUE(AllOf(0, 0, GetMaxX(), top - 1, 5));
  EXPECT_EQ(Px(0, top), 5);
}

// Three items in the whole-screen viewport on colour 1; the mark inverts to 14.
class ChooseTest : public ButtonsTest {
 protected:
  void SetUp() override {
    ButtonsTest::SetUp();
    FillScreen(1);
    ListCreate(items_);
    for (int i = 0; i < 3; ++i) {
      ChoiceItem it;
      // Each item is 100 by 20 pixels with a gap of 10 rows: the rows are 10 to 29, 40 to 59 and
      // 70 to 89. The click coordinates in the tests rely on these numbers.
      it.x1 = 10, it.y1 = static_cast<int16_t>(10 + 30 * i);
      it.x2 = 109, it.y2 = static_cast<int16_t>(29 + 30 * i);
      ListAddRecord(items_, it);
    }
  }
  void TearDown() override {
    ListDisposeAll(items_);
    ButtonsTest::TearDown();
  }
  ChoiceItem& Item(int n) { return *ListRecord<ChoiceItem>(items_, n); }
  // True only when the whole rectangle shows the inverted ground: 1 with its four bits turned over
  // is 14.
  bool Marked(int n) {
    const ChoiceItem& it = Item(n);
    return AllOf(it.x1, it.y1, it.x2, it.y2, 14);
  }
  // Every pixel of the screen must be back to 1, so this also catches a mark left half removed.
  bool Plain() { return AllOf(0, 0, GetMaxX(), GetMaxY(), 1); }
  // The sets name the characters and scan codes that may move the mark; other movement keys are
  // ignored. Handle 0 is passed because these tests choose on the bare screen.
  int16_t Choose(const ByteSet& chars = {kKeyTab, kKeySpace},
                 const ByteSet& ext = {ScanOf(kKeyUp), ScanOf(kKeyDown)}) {
    return ChooseButton(items_, chars, ext, 0);
  }
  List* items_ = nullptr;
};

TEST_F(ChooseTest, NoItemsGiveZero) {
  EXPECT_EQ(ChooseButton(nullptr, {}, {}, 0), 0);
  List* empty = nullptr;
  ListCreate(empty);
  EXPECT_EQ(ChooseButton(empty, {}, {}, 0), 0);
  ListDispose(empty);
}

TEST_F(ChooseTest, CurrentAboveCountStartsOnTheLast) {
  std::vector<bool> marks;
  // The probe runs inside the waiting loop and records only its first pass, which shows where the
  // mark stood before any key was handled.
  IdleProbe() = [this, &marks] {
    if (marks.empty())
      for (int i = 1; i <= 3; ++i) marks.push_back(Marked(i));
  };
  items_->currentLine = 5;
  Play("key Enter\n");
  EXPECT_EQ(Choose(), 3);
  EXPECT_EQ(marks, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(items_->currentLine, 0);
  EXPECT_TRUE(Plain());
}

TEST_F(ChooseTest, PointerGoesToTheCurrentItem) {
  items_->currentLine = 2;
  Play("key Esc\n");
  EXPECT_EQ(Choose(), -1);
  // Item 2 covers columns 10 to 109 and rows 40 to 59, so its centre in whole numbers is (59, 49).
  EXPECT_EQ(M().mouse.State().x, 59);
  EXPECT_EQ(M().mouse.State().y, 49);
  EXPECT_TRUE(Plain());
  EXPECT_EQ(items_->currentLine, 0);
}

TEST_F(ChooseTest, ArrowsWrapAndKeysOutsideTheSetsWait) {
  // The mark starts on item 1. Up wraps to 3, PgDn is not in the set and changes nothing, and
  // Enter takes 3.
  Play("key Up\nkey PgDn\nkey Enter\n");
  EXPECT_EQ(Choose(), 3);
  // Tab goes to 2, the first Space to 3 and the second wraps to 1. This also needs currentLine to
  // have been reset by the choice before.
  Play("key Tab\nkey Space\nkey Space\nkey Enter\n");
  EXPECT_EQ(Choose(), 1);
  Play("key Down\nkey Tab\nkey Enter\n");
  EXPECT_EQ(Choose({}, {ScanOf(kKeyDown)}), 2);
  EXPECT_TRUE(Plain());
}

TEST_F(ChooseTest, MarkCarriesTheHelpTopic) {
  Item(1).helpTopic = 11;
  Item(2).helpTopic = 22;
  std::vector<uint32_t> topics;
  // Only changes are logged, since the loop may idle many times on one item. The closing 0 shows
  // that an item without a topic clears the previous one.
  IdleProbe() = [&topics] {
    if (topics.empty() || topics.back() != Buttons().CurrentHelpTopic)
      topics.push_back(Buttons().CurrentHelpTopic);
  };
  Play("key Down\nkey Down\nkey Enter\n");
  EXPECT_EQ(Choose(), 3);
  EXPECT_EQ(topics, (std::vector<uint32_t>{11, 22, 0}));
}

struct HotCase {
  const char* name;
  std::vector<uint8_t> letters;
  const char* typed;  // UTF-8 for the script
  int16_t want;
};
std::ostream& operator<<(std::ostream& os, const HotCase& c) { return os << c.name; }

class ChooseHotTest : public ChooseTest, public ::testing::WithParamInterface<HotCase> {};

TEST_P(ChooseHotTest, HotLetterChoosesAfterUpperCasing) {
  const HotCase& c = GetParam();
  for (int i = 0; i < 3; ++i) Item(i + 1).hotLetter = c.letters[static_cast<std::size_t>(i)];
  // The time comes from the emulated machine's clock, not the host's, so the blink can be checked
  // without really measuring time.
  const int64_t before = M().clock.MonotonicMs();
  Play(std::string("type ") + c.typed + "\n");
  EXPECT_EQ(Choose(), c.want);
  EXPECT_GE(M().clock.MonotonicMs() - before, 100);  // the chosen button blinks
  EXPECT_TRUE(Plain());
  EXPECT_EQ(items_->currentLine, 0);
}

// The item's letter and the typed letter must both be raised to upper case, so the table mixes
// cases on either side. In "first of two" items 1 and 3 hold the same letter in different cases,
// and the earlier one wins.
INSTANTIATE_TEST_SUITE_P(
    Letters, ChooseHotTest,
    ::testing::Values(HotCase{"lower de for upper", {0x41, 0xA4, 0x42}, "Д", 2},
                      HotCase{"upper de for lower", {0x41, 0x84, 0x42}, "д", 2},
                      HotCase{"latin", {'a', 'b', 'c'}, "C", 3},
                      HotCase{"first of two", {0x8B, 0x41, 0xAB}, "л", 1},
                      HotCase{"digit", {'5', '0', '1'}, "0", 2}));

TEST_F(ChooseTest, KeyCodeChoosesDirectly) {
  Item(3).key = kKeyF1 - 1;  // F2
  // F1 belongs to no item, so the loop keeps waiting. F2 picks item 3 at once, without moving the
  // mark there and without Enter.
  Play("key F1\nkey F2\n");
  EXPECT_EQ(Choose(), 3);
}

TEST_F(ChooseTest, ClickOnAnItemChoosesIt) {
  Play("click 50 50\n");
  EXPECT_EQ(Choose(), 2);
  EXPECT_TRUE(Plain());
}

TEST_F(ChooseTest, PressAndReleaseOnDifferentItemsChoosesNothing) {
  // The press lands in item 1 and the release in item 3. Esc then ends the loop, and ScriptDone
  // confirms that it was read.
  Play("mouse 50 20\npress left\nmouse 50 80\nrelease left\nkey Esc\n");
  EXPECT_EQ(Choose(), -1);
  EXPECT_TRUE(ScriptDone());
}

TEST_F(ChooseTest, ClickBesideTheItemsChoosesNothing) {
  Play("click 300 300\nkey Enter\n");
  EXPECT_EQ(Choose(), 1);
}

TEST_F(ChooseTest, RightButtonCancels) {
  items_->currentLine = 2;
  // The right button cancels wherever the pointer is. The last check makes sure the loop also took
  // the release, so no button is left down for the next caller.
  Play("click 300 300 right\n");
  EXPECT_EQ(Choose(), -1);
  EXPECT_TRUE(Plain());
  EXPECT_FALSE(AnyMouseButton());
}

uint32_t g_shownTopic = 0;
int g_shownCount = 0;
// Replaces the help display and records what it was asked for. The counters are globals that
// outlive a test, so the user of this function resets them first.
bool CountHelp(uint32_t topic) {
  g_shownTopic = topic;
  ++g_shownCount;
  return true;
}

TEST_F(ChooseTest, MiddleButtonShowsTheItemsHelpAndMakesItCurrent) {
  g_shownTopic = 0, g_shownCount = 0;
  Buttons().ShowHelpTopic = CountHelp;
  Item(1).helpTopic = 5;
  Item(3).helpTopic = 7;
  // The first click shows topic 7 of item 3. The second calls no help but still moves the mark to
  // item 2, which Enter then takes.
  Play("click 50 80 middle\nclick 50 50 middle\nkey Enter\n");
  EXPECT_EQ(Choose(), 2);
  EXPECT_EQ(g_shownCount, 1);  // item 2 has no topic
  EXPECT_EQ(g_shownTopic, 7u);
  EXPECT_TRUE(Plain());
}

TEST_F(ChooseTest, NoHelpByDefault) {
  // The default handler answers false. A middle click with it must not end the choice, only make
  // the item current.
  EXPECT_FALSE(Buttons().ShowHelpTopic(7));
  Item(2).helpTopic = 7;
  Play("click 50 50 middle\nkey Enter\n");
  EXPECT_EQ(Choose(), 2);
}

TEST_F(ChooseTest, CloseButtonCancelsAndLeavesTheMark) {
  const WindowsLState& wl = WindowsL();
  WindowHandle h = 0;
  CreateWindow(200, 100, 500, 300, "Box", "", kStyleClose, h);
  ASSERT_NE(h, 0u);
  OpenWindow(h);
  SelectWindow(h);
  // The client rectangle is read while the window is selected. Item coordinates count from its
  // corner, so the pixel check below adds client.x1 and client.y1.
  ViewRect client;
  GetViewRect(client);
  FillScreen(1);
  // The click point is in screen coordinates: the window's corner, past the frame, and a few
  // pixels into the close button.
  const int cx = 200 + wl.FrameWidth + 1 + 3, cy = 100 + wl.FrameHeight + 1 + 3;
  Play("click " + std::to_string(cx) + " " + std::to_string(cy) + "\n");
  EXPECT_EQ(ChooseButton(items_, {}, {}, h), -1);
  const ChoiceItem& it = Item(1);
  EXPECT_TRUE(AllOf(client.x1 + it.x1, client.y1 + it.y1, client.x1 + it.x2, client.y1 + it.y2,
                    14));
  EXPECT_EQ(items_->currentLine, 0);
}

}  // namespace
