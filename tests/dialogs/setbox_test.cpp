/*
 * Checks how a box text is split into lines and buttons, then whether boxes opened from such texts
 * have the right size, place and look. The layout tests run once per screen mode. They recompute
 * the geometry from the split text and compare it with the box record, its window, its button
 * zones and single pixels. Choice boxes wait for a key, so they are inspected from the idle probe
 * while open. Information boxes are laid out and opened directly, and the test closes them itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "support/boxtest.h"
#include "graphics/grlayer.h"

namespace {

// CP866 has one byte per character, so byte(0) of a converted Cyrillic letter is the whole letter
// and can be compared with hotLetter.
ShortString Cp(std::string_view utf8) { return ShortString(pc::Utf8ToCp866(utf8)); }

// "\rПрекратить ?\r" with the trainer's buttons, as the confirmation box builds it.
ShortString TrainerConfirmText() {
  // The return just before the first mark leaves an empty text line, so the split gives five
  // lines: empty, the question, empty, and two buttons.
  return Cp("\rПрекратить ?\r") + kItemMark + Cp("~Д~а") + kItemMark + Cp("~Н~ет");
}

ShortString EightButtons() {
  ShortString t = Cp("Сколько будете перевозить ?\r");
  for (const char* b : {"~1~0", "~2~0", "~3~0", "~4~0", "~5~0", "15~0~", "за ~б~угор",
                        "\x08~П~о-другому"})
    (t += kItemMark) += Cp(b);
  return t;
}

TEST(SplitBoxTextTest, LinesKindsAndHotLetters) {
  const std::vector<BoxLine> l = SplitBoxText(TrainerConfirmText());
  ASSERT_EQ(l.size(), 5u);
  EXPECT_FALSE(l[0].button);
  EXPECT_EQ(l[0].text, "");
  EXPECT_EQ(l[1].text, Cp("Прекратить ?"));
  EXPECT_FALSE(l[2].button);
  EXPECT_EQ(l[2].text, "");
  EXPECT_TRUE(l[3].button);
  EXPECT_EQ(l[3].hotLetter, Cp("Д").byte(0));
  EXPECT_EQ(l[4].hotLetter, Cp("Н").byte(0));
}

// One button text and the letter expected to be hot in it, both in UTF-8 and converted by the
// test.
struct HotLetterCase {
  const char* button;
  const char* hot;  // empty: none
};
std::ostream& operator<<(std::ostream& os, const HotLetterCase& c) { return os << c.button; }

class HotLetterTest : public ::testing::TestWithParam<HotLetterCase> {};

// The rule covers a mark in any place: "~5~0" gives 5 and "15~0~" gives 0. With no tilde, or with
// only one as in "~одна", there is no second tilde and the hot letter is 0.
TEST_P(HotLetterTest, CharacterBeforeTheSecondTilde) {
  const std::vector<BoxLine> l = SplitBoxText((ShortString("x") + kItemMark) + Cp(GetParam().button));
  ASSERT_EQ(l.size(), 2u);
  ASSERT_TRUE(l[1].button);
  const ShortString hot = Cp(GetParam().hot);
  EXPECT_EQ(l[1].hotLetter, hot.empty() ? 0 : hot.byte(0));
}

INSTANTIATE_TEST_SUITE_P(Buttons, HotLetterTest,
                         ::testing::Values(HotLetterCase{"~Д~а", "Д"}, HotLetterCase{"15~0~", "0"},
                                           HotLetterCase{"~5~0", "5"},
                                           HotLetterCase{"за ~б~угор", "б"},
                                           HotLetterCase{"на~л~ево", "л"},
                                           HotLetterCase{"O'kay", ""},
                                           HotLetterCase{"~одна", ""}));

TEST(SplitBoxTextTest, MarksEmptyLinesAndLimits) {
  EXPECT_TRUE(SplitBoxText("").empty());
  EXPECT_EQ(SplitBoxText("a\r").size(), 1u);  // an empty last line is no line
  EXPECT_EQ(SplitBoxText("\ra").size(), 2u);
  // The literal is broken after \x08 because c is a hex digit and would be read as part of the
  // escape. The \x08 sets leftAlign wherever it stands in the line and is dropped from the text.
  const std::vector<BoxLine> l = SplitBoxText(std::string("ab\x08") + "c" + kItemMark + "\x08Go");
  ASSERT_EQ(l.size(), 2u);
  EXPECT_TRUE(l[0].leftAlign);
  EXPECT_EQ(l[0].text, "abc");
  EXPECT_TRUE(l[1].leftAlign);
  EXPECT_EQ(l[1].text, "Go");

  // 52 buttons are offered and only kBoxButtonsMax come back. Counting the button flags leaves out
  // text lines, so a line before the first mark would not matter.
  std::string many;
  for (int i = 0; i < 52; ++i) many += std::string(1, kItemMark) + "b";
  int buttons = 0;
  for (const BoxLine& b : SplitBoxText(many)) buttons += b.button;
  EXPECT_EQ(buttons, kBoxButtonsMax);

  // A button text of 120 characters is cut to 108.
  const std::vector<BoxLine> wide = SplitBoxText(std::string("t") + kItemMark + std::string(120, 'w'));
  EXPECT_EQ(wide[1].text.size(), 108u);
}

// What the box should look like, computed from the text with the dialog font.
struct Expected {
  // Width and height are those of the box record, left and top are screen coordinates, and the
  // zones are relative to the client area of the window.
  int width, height, left, top;
  std::vector<ViewRect> zones;
};

class BoxLayoutTest : public BoxTest, public ::testing::WithParamInterface<int> {
 protected:
  // The mode has to be in the options before StartBoxes, because Compute reads the screen size and
  // font scale that the start leaves behind.
  void SetUp() override {
    BoxTest::SetUp();
    BoxOptions o;
    o.mode = GetParam();
    StartBoxes(o);
  }
  // Must run after StartBoxes and get the very text the box gets. On 350 lines maxY is 349, so a
  // text line takes its height plus 3, a button its height plus 9, and the box is y + 36 high. On
  // 480 lines these are plus 4, plus 10 and y + 41.
  Expected Compute(const ShortString& text) {
    grSetTextStyle(1, HorizDir, 0);
    const GrLayerState& l = GrLayer();
    grSetUserCharSize(l.multx, l.divx, l.multy, l.divy);
    const int maxX = GetMaxX(), maxY = GetMaxY();
    const int fh = 3, fw = 4, bh = maxY == 349 ? 14 : 18;
    int y = 2, widest = 0;
    std::vector<std::pair<int, int>> buttonRows;  // y, text height
    for (const BoxLine& line : SplitBoxText(text)) {
      const int th = static_cast<int>(grTextHeight(line.text));
      widest = std::max<int>(widest, grTextWidth(line.text));
      if (line.button) buttonRows.emplace_back(y, th);
      y += th + (line.button ? 8 : 2) + maxY / 220;
    }
    Expected e;
    e.width = std::min(widest + 60, maxX);
    e.height = std::min(maxY / 150 + 2 * fh + 4 + y + 10 + bh, maxY);
    // The half is dropped after adding 1: on a 639 maximum a box 300 wide gives 169.5 + 1, so left
    // is 170. A box cut to the full 639 starts at 1.
    e.left = static_cast<int>((maxX - e.width) / 2.0 + 1);
    e.top = static_cast<int>((maxY - e.height) / 2.0 + 1);
    // With a box width of 300 each zone runs from x 7 to 279. It ends 4 below the text height,
    // short of the next line's start.
    for (auto [by, th] : buttonRows)
      e.zones.push_back(ViewRect{7, static_cast<int16_t>(by),
                                 static_cast<int16_t>(7 + e.width - 2 * fw - 20),
                                 static_cast<int16_t>(by + th + 4)});
    return e;
  }
  // Opens the box, and while it waits checks record, window and buttons on the screen.
  void CheckChoiceBox(const ShortString& text, int16_t defaultButton, int16_t want) {
    // Computed before the box opens, since Compute changes the current text style.
    const Expected e = Compute(text);
    bool looked = false;
    IdleProbe() = [&] {
      if (looked) return;
      // Set before the checks: a failed ASSERT leaves only the probe, and the next idle call must
      // not repeat it.
      looked = true;
      BoxRecord* r = TopBox();
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->width, e.width);
      EXPECT_EQ(r->height, e.height);
      EXPECT_EQ(r->left, e.left);
      EXPECT_EQ(r->top, e.top);
      EXPECT_EQ(r->screenWidth, GetMaxX());
      EXPECT_EQ(r->screenHeight, GetMaxY());
      EXPECT_EQ(r->style, kChoiceBoxStyle);
      const WindowRecord* w = FindWindow(r->window);
      ASSERT_NE(w, nullptr);
      // The window of a choice box ends at top + height - 8, so it is 7 rows shorter than the
      // record's height; a height of 100 gives 93 rows.
      EXPECT_EQ(OuterRect(*w), (ViewRect{static_cast<int16_t>(e.left), static_cast<int16_t>(e.top),
                                         static_cast<int16_t>(e.left + e.width - 1),
                                         static_cast<int16_t>(e.top + e.height - 8)}));
      ASSERT_EQ(ListCount(r->zones), static_cast<int32_t>(e.zones.size()));
      ASSERT_EQ(r->buttonCount, e.zones.size());
      ViewRect client;
      GetViewRect(client);
      for (std::size_t k = 0; k < e.zones.size(); ++k) {
        // List records count from 1, while the buttons array counts from 0.
        const ChoiceItem* z = ListRecord<ChoiceItem>(r->zones, static_cast<int32_t>(k + 1));
        // Within this loop want is the zone and hides the parameter of the same name, the expected
        // answer.
        const ViewRect& want = e.zones[k];
        EXPECT_EQ((ViewRect{z->x1, z->y1, z->x2, z->y2}), want) << k;
        const ButtonRec& b = r->buttons[k];
        EXPECT_EQ(b.x, want.x1);
        EXPECT_EQ(b.y, want.y1);
        EXPECT_EQ(b.width, want.x2 - want.x1 + 1);
        EXPECT_EQ(b.height, want.y2 - want.y1 + 1);
        EXPECT_EQ(b.facePattern, kBoxButtonPattern);
        EXPECT_EQ(b.fontRole, 1);
        // The buttons stand on the screen with their raised edges, inverted when marked.
        if (client.y1 + want.y2 > client.y2) continue;
        // A default outside the buttons goes to the nearest one: 9 of eight marks the eighth, 0
        // marks the first.
        const bool current = static_cast<int16_t>(k + 1) ==
                             std::clamp<int16_t>(defaultButton, 1, r->buttonCount);
        // A raised button has its top edge in 15 and its bottom edge in 0; the current one has
        // them swapped.
        const uint8_t light = current ? 0 : 15, dark = current ? 15 : 0;
        EXPECT_EQ(Px(client.x1 + want.x1 + 1, client.y1 + want.y1), light) << k;
        EXPECT_EQ(Px(client.x1 + want.x1 + 1, client.y1 + want.y2), dark) << k;
      }
    };
    Play("key Enter\n");
    // Returns only after the scripted Enter, so the probe has its chance while the box waits. The
    // result is the number of the chosen button, counted from 1.
    EXPECT_EQ(ChoiceBox("Title", text, static_cast<uint8_t>(defaultButton)), want);
    EXPECT_TRUE(looked);
    EXPECT_EQ(WindowCount(), 0);
  }
};

TEST_P(BoxLayoutTest, ConfirmationOfTheTrainer) {
  CheckChoiceBox(TrainerConfirmText(), 1, 1);
  // The frame height that Compute takes as fh.
  EXPECT_EQ(WindowsL().FrameHeight, 3);
}

TEST_P(BoxLayoutTest, EightButtonsDefaultNineStartsOnTheLast) {
  CheckChoiceBox(EightButtons(), 9, 8);
}

TEST_P(BoxLayoutTest, LongLineIsCutToTheScreen) {
  const ShortString text = ShortString(std::string(120, 'W')) + kItemMark + "Go";
  CheckChoiceBox(text, 0, 1);
}

TEST_P(BoxLayoutTest, TooManyLinesAreCutToTheScreenHeight) {
  ShortString text;
  for (int i = 0; i < 40; ++i) text += "line\r";
  text += kItemMark;
  text += "Go";
  CheckChoiceBox(text, 1, 1);
}

// The window keeps a pointer to the caller's record, as the TopBox check shows, so r has to
// outlive the window. Here the window ends at top + height + 8, 16 rows lower than a choice box of
// equal height.
TEST_P(BoxLayoutTest, InformationBoxIsTallerAndHasStyleFour) {
  const ShortString text = Cp("Подождите,\rидёт расчёт");
  const Expected e = Compute(text);
  BoxRecord r = RecordOf(kInfoBoxStyle, text.view());
  ASSERT_TRUE(LayoutBox(r));
  SetBox(r, kInfoBoxExtra);
  ASSERT_NE(r.window, 0u);
  EXPECT_EQ(TopBox(), &r);
  EXPECT_EQ(r.width, e.width);
  EXPECT_EQ(r.height, e.height);
  EXPECT_EQ(r.left, e.left);
  EXPECT_EQ(r.top, e.top);
  EXPECT_EQ(ListCount(r.zones), 0);
  const WindowRecord* w = FindWindow(r.window);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(OuterRect(*w), (ViewRect{static_cast<int16_t>(e.left), static_cast<int16_t>(e.top),
                                     static_cast<int16_t>(e.left + e.width - 1),
                                     static_cast<int16_t>(e.top + e.height + 8)}));
  EXPECT_EQ(w->style, static_cast<uint32_t>(kInfoBoxStyle));
  CloseWindow(r.window);
  ListDisposeAll(r.zones);
}

// A long title over a short text (a method's title over "Вы ничего не сделали.") widens the
// box: every pixel of the title, as it is drawn alone, stands in the bar clear of the close
// button; a short title leaves the box as wide as its text.
TEST_P(BoxLayoutTest, TheBoxIsAtLeastAsWideAsItsTitle) {
  struct Case {
    const char* title;
    const char* text;
    bool info;
    bool widened;
  };
  const Case cases[] = {
      {"~РАСПРЕДЕЛИТЕЛЬНЫЙ МЕТОД~", "Да.", false, true},
      {"~РАСПРЕДЕЛИТЕЛЬНЫЙ МЕТОД~", "Да.", true, true},
      {"ВНИМАНИЕ! ОЧЕНЬ ДЛИННЫЙ ЗАГОЛОВОК ОКНА", "Ну-Ну !!!", false, true},
      {"~ПОТЕНЦИАЛЫ~", "Вы ничего не сделали, совсем ничего.", false, false},
  };
  // The title's pixels in the title bar right of the close button (if any), and the blank
  // columns between them and the bar's ends.
  struct InBar {
    int pixels = 0, left = 0, right = 0;
  };
  // Any pixel not in the bar's colour counts as title. If none is found, both margins come out as
  // the full width, so the margin checks pass and only the later pixel count can fail.
  const auto inBar = [this](const WindowRecord& w) {
    const WindowsLState& wl = WindowsL();
    const int x1 = w.x1 + wl.FrameWidth + 2 + (w.hasClose ? wl.ButtonWidth : 0), x2 = w.x2 - wl.FrameWidth - 1;
    InBar b;
    int first = x2 + 1, last = x1 - 1;
    for (int y = w.y1 + wl.FrameHeight + 2; y < w.y1 + wl.FrameHeight + 1 + wl.ButtonHeight; ++y)
      for (int x = x1; x <= x2; ++x)
        if (Px(x, y) != w.colors[kWcTitleBar]) {
          ++b.pixels;
          first = std::min(first, x);
          last = std::max(last, x);
        }
    b.left = first - x1;
    b.right = x2 - last;
    return b;
  };
  for (const Case& c : cases) {
    // Compute must see the same text as the record, so the choice case uses the message box text
    // in both.
    const ShortString title = Cp(c.title), text = c.info ? Cp(c.text) : MessageBoxText(Cp(c.text).view());
    const Expected e = Compute(text);
    BoxRecord r = RecordOf(c.info ? kInfoBoxStyle : kChoiceBoxStyle, text.view());
    // The title is a length-prefixed string: its size in element 0, the characters from element 1.
    r.title[0] = static_cast<char>(title.size());
    std::copy(title.view().begin(), title.view().end(), r.title.begin() + 1);
    ASSERT_TRUE(LayoutBox(r));
    SetBox(r, c.info ? kInfoBoxExtra : kChoiceBoxExtra);
    const WindowRecord* w = FindWindow(r.window);
    ASSERT_NE(w, nullptr);
    if (c.widened)
      EXPECT_GT(r.width, e.width) << c.title;
    else
      EXPECT_EQ(r.width, e.width) << c.title;
    // Uses the actual width, since a box widened for its title is centred anew and e.left no
    // longer applies.
    EXPECT_EQ(r.left, static_cast<int>((GetMaxX() - r.width) / 2.0 + 1)) << c.title;
    // The pixels have to be counted while the window is still open; the screen is wiped below.
    const InBar bar = inBar(*w);
    EXPECT_GE(bar.left, 3) << c.title;
    EXPECT_GE(bar.right, 3) << c.title;
    CloseWindow(r.window);
    ListDisposeAll(r.zones);

    // The same title drawn alone on a blank screen.
    grSetViewPort(0, 0, GetMaxX(), GetMaxY(), ClipOn);
    SetFillStyle(SolidFill, 0);
    grBar(0, 0, GetMaxX(), GetMaxY());
    grSetTextStyle(WindowsL().TitleFont, HorizDir, 1);
    SetColor(15);
    grOutTextXY(20, 20, title);
    int alone = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x <= GetMaxX(); ++x) alone += Px(x, y) != 0;
    EXPECT_GT(alone, 0);
    // Equal counts mean that no part of the title was clipped or covered in the bar.
    EXPECT_EQ(bar.pixels, alone) << c.title << (c.info ? " info" : " choice");
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, BoxLayoutTest, ::testing::Values(VGAMed, VGAHi),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return i.param == VGAMed ? std::string("Lines350")
                                                    : std::string("Lines480");
                         });

}  // namespace
