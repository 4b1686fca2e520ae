/*
 * Drives the message, confirmation, choice and info boxes with scripted keys and mouse actions,
 * and checks the answer, the window stack and the pixels on the screen. A box call normally blocks
 * until it is answered, so a test queues its input with Play beforehand, or hangs a probe on
 * IdleProbe that inspects the box or queues input while it waits. Answers are button numbers from
 * 1, with 0 for a cancelled box. The screen saved at set-up shows whether a closed box has put
 * back what it covered.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/boxtest.h"
#include "graphics/grlayer.h"

namespace {

// Box texts are in code page 866, so Russian literals pass through here; the scripts given to Play
// stay in UTF-8.
ShortString Cp(std::string_view utf8) { return ShortString(pc::Utf8ToCp866(utf8)); }

class BoxesTest : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    StartBoxes();
    SetYesNoTexts(Cp("~Д~а"), Cp("~Н~ет"));
    // The fill and the copy come before a box opens, so that ExpectGone can find leftovers by
    // comparing the whole screen.
    FillScreen(3);
    before_ = Screen();
  }
  // The box has gone and the screen under it is back.
  void ExpectGone() {
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_TRUE(Screen() == before_);
  }
  std::vector<uint8_t> before_;
};

TEST_F(BoxesTest, YesNoTextsStartInEnglishAndKeep27Characters) {
  // Starting again drops the Russian texts from SetUp, which would otherwise hide the English
  // defaults.
  StartBoxes();
  EXPECT_EQ(SetBoxUnit().YesText, "Yes");
  EXPECT_EQ(SetBoxUnit().NoText, "No");
  // A text that is too long is cut, not refused: 40 characters go in and 27 stay.
  SetYesNoTexts(std::string(40, 'y'), "n");
  EXPECT_EQ(SetBoxUnit().YesText.size(), 27u);
}

struct AnswerCase {
  const char* script;
  int16_t want;
};

class ConfirmAnswerTest : public BoxesTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ConfirmAnswerTest, TrainerConfirmation) {
  Play(GetParam().script);
  EXPECT_EQ(ConfirmBox(Cp("Внимание!"), Cp("\rПрекратить ?\r"), 1), GetParam().want);
  ExpectGone();
}

// The mark starts on button 1 and wraps round: Up reaches 2, and Tab twice is back at 1. Letters
// count in either case. The x belongs to no button, so the box stays open for the Esc after it.
INSTANTIATE_TEST_SUITE_P(Answers, ConfirmAnswerTest,
                         ::testing::Values(AnswerCase{"type д\n", 1}, AnswerCase{"type Д\n", 1},
                                           AnswerCase{"type н\n", 2},
                                           AnswerCase{"key Down\nkey Enter\n", 2},
                                           AnswerCase{"key Tab\nkey Tab\nkey Enter\n", 1},
                                           AnswerCase{"key Up\nkey Enter\n", 2},
                                           AnswerCase{"key End\nkey Home\nkey Enter\n", 1},
                                           AnswerCase{"key PgDn\nkey Enter\n", 1},
                                           AnswerCase{"type x\nkey Esc\n", 0},
                                           AnswerCase{"click 1 1 right\n", 0}));

TEST_F(BoxesTest, ConfirmationDefaultsToTheSecond) {
  Play("key Enter\n");
  EXPECT_EQ(ConfirmBox("Q", "Sure?", 2), 2);
}

TEST_F(BoxesTest, SharedHotLetterChoosesTheFirst) {
  const ShortString text = Cp("Куда будете перевозить ?\r") + kItemMark + Cp("на~л~ево") +
                           kItemMark + Cp("на~п~раво") + kItemMark + Cp("за ~б~угор") +
                           kItemMark + Cp("на ~Л~уну");
  // Both the first and the fourth button are marked with this letter, in different case. The
  // search ignores case and stops at the first, so the answer is 1 and not 4.
  Play("type л\n");
  EXPECT_EQ(ChoiceBox("", text, 1), 1);
  Play("type Б\n");
  EXPECT_EQ(ChoiceBox("", text, 1), 3);
  ExpectGone();
}

// Only the character between the tildes is the hot letter: 0 picks "15~0~" although "~5~0" also
// holds a 0, and 5 picks the first button even when the second is the default.
TEST_F(BoxesTest, QuantityMenuHotLetters) {
  const ShortString text = (ShortString("?") + kItemMark + "~5~0" + kItemMark + "15~0~");
  Play("type 0\n");
  EXPECT_EQ(ChoiceBox("", text, 1), 2);
  Play("type 5\n");
  EXPECT_EQ(ChoiceBox("", text, 2), 1);
}

TEST_F(BoxesTest, DefaultsAboveAndBelowTheButtons) {
  ShortString text = "Eight";
  for (int i = 1; i <= 8; ++i) (text += kItemMark) += "b" + std::to_string(i);
  // A default outside 1..8 is brought to the nearest button: 9 becomes 8, and 0 becomes 1. The
  // arrows wrap instead: Up from 1 gives 8, Down from 8 gives 1.
  Play("key Enter\n");
  EXPECT_EQ(ChoiceBox("", text, 9), 8);
  Play("key Enter\n");
  EXPECT_EQ(ChoiceBox("", text, 0), 1);
  Play("key Up\nkey Enter\n");
  EXPECT_EQ(ChoiceBox("", text, 1), 8);
  Play("key Down\nkey Enter\n");
  EXPECT_EQ(ChoiceBox("", text, 8), 1);
  ExpectGone();
}

class BoxClickTest : public BoxesTest {
 protected:
  // At the first turn of the wait: the script from the box's record and client area.
  void WhenOpen(std::function<std::string(BoxRecord&, const ViewRect&)> f) {
    // Button positions are known only after the box is laid out, so the script is built while it
    // waits. The flag is set on the first turn because the probe runs again on later turns and
    // would queue the same input twice.
    IdleProbe() = [this, f, done = false]() mutable {
      if (done) return;
      done = true;
      BoxRecord* r = TopBox();
      ASSERT_NE(r, nullptr);
      ViewRect client;
      GetViewRect(client);
      Play(f(*r, client));
    };
  }
  static std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
  static std::string OnButton(BoxRecord& r, const ViewRect& c, int n) {
    // Zones are relative to the client area, so its corner is added: with c.x1 = 100 and a zone
    // from 20 to 60 the click lands at x = 140. The y is 2 pixels below the zone's top.
    const ChoiceItem* z = ListRecord<ChoiceItem>(r.zones, n);
    return At(c.x1 + (z->x1 + z->x2) / 2, c.y1 + z->y1 + 2);
  }
};

TEST_F(BoxClickTest, LeftClickOnAButtonChoosesIt) {
  WhenOpen([](BoxRecord& r, const ViewRect& c) { return "click " + OnButton(r, c, 2) + "\n"; });
  EXPECT_EQ(ConfirmBox("Q", "Sure?", 1), 2);
  ExpectGone();
}

TEST_F(BoxClickTest, PressOnOneButtonReleaseOnTheOtherChoosesNothing) {
  WhenOpen([](BoxRecord& r, const ViewRect& c) {
    return "mouse " + OnButton(r, c, 1) + "\npress left\nmouse " + OnButton(r, c, 2) +
           "\nrelease left\nkey Enter\n";
  });
  // The closing Enter takes the default, 1. An answer of 2 would mean that the release alone had
  // chosen the second button.
  EXPECT_EQ(ConfirmBox("Q", "Sure?", 1), 1);
}

TEST_F(BoxClickTest, CloseButtonCancels) {
  WhenOpen([](BoxRecord& r, const ViewRect&) {
    const WindowRecord* w = FindWindow(r.window);
    // The close button sits in the window's top left corner, outside the client area, so the point
    // is counted from the window's own corner, 4 pixels inside the frame.
    return "click " + At(w->x1 + WindowsL().FrameWidth + 4, w->y1 + WindowsL().FrameHeight + 4) +
           "\n";
  });
  EXPECT_EQ(ConfirmBox("Q", "Sure?", 1), 0);
  ExpectGone();
}

TEST_F(BoxClickTest, MessageBoxClosesOnAClick) {
  WhenOpen([](BoxRecord& r, const ViewRect& c) { return "click " + OnButton(r, c, 1) + "\n"; });
  MessageBox("", Cp("~МАЛО~вато будет!"));
  ExpectGone();
  EXPECT_TRUE(ScriptDone());
}

class MessageCloseTest : public BoxesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MessageCloseTest, AnyAnswerClosesTheMessage) {
  Play(GetParam());
  MessageBox("Title", Cp("~МАЛО~вато будет!"));
  ExpectGone();
  EXPECT_TRUE(ScriptDone());
}

// In the last case O must be ignored, since the button has no hot letter. If it closed the box,
// the Enter would be left over and ScriptDone would fail.
INSTANTIATE_TEST_SUITE_P(Answers, MessageCloseTest,
                         ::testing::Values("key Enter\n", "key Esc\n", "click 1 1 right\n",
                                           "type O\nkey Enter\n"));

TEST_F(BoxesTest, MessageTextGetsAnEmptyLineAndOkay) {
  IdleProbe() = [this, done = false]() mutable {
    if (done) return;
    done = true;
    // The caller gave one line, "Text"; the record holds three: the text, an empty line and the
    // button. A hotLetter of 0 means that the button has none.
    const std::vector<BoxLine> l = SplitBoxText(BoxText(*TopBox()));
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[1].text, "");
    EXPECT_TRUE(l[2].button);
    EXPECT_EQ(l[2].text, "O'kay");
    EXPECT_EQ(l[2].hotLetter, 0);
  };
  Play("key Enter\n");
  MessageBox("", "Text");
}

KeyCode g_filterCalls = 0;
KeyCode CountingFilter(KeyCode k) {
  ++g_filterCalls;
  return k;
}

class InfoCloseTest : public BoxesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(InfoCloseTest, AnyKeyOrButtonClosesPastTheKeyFilter) {
  // The counter is a global shared by the parameterised runs, so it starts from zero here.
  g_filterCalls = 0;
  KbdEvents().KeyFilter = CountingFilter;
  Play(GetParam());
  InfoBox("Info", Cp("Подождите..."));
  ExpectGone();
  // An info box takes its key without asking the filter, so a global hot key such as F1 closes the
  // box and does not start its own action.
  EXPECT_EQ(g_filterCalls, 0);
  EXPECT_TRUE(ScriptDone());
}

INSTANTIATE_TEST_SUITE_P(Inputs, InfoCloseTest,
                         ::testing::Values("key F1\n", "key Alt-X\n", "type a\n",
                                           "wait 5\nclick 5 5 right\n", "wait 5\nclick 5 5\n"));

TEST_F(BoxesTest, ChoiceWithoutButtonsWaitsAndCancels) {
  Play("key Enter\n");
  EXPECT_EQ(ChoiceBox("", "Nothing to choose", 1), 0);
  ExpectGone();
  EXPECT_TRUE(ScriptDone());
}

// Without room for its record a box gives up at once: nothing is drawn, no input is awaited, and a
// confirmation answers 0 as if cancelled. That is why no script is played here.
TEST_F(BoxesTest, NoMemoryShowsNothing) {
  pc::Heap& heap = M().heap;
  std::vector<std::pair<void*, std::size_t>> taken;
  auto hook = heap.HeapError();
  heap.HeapError() = nullptr;
  // Takes half of the largest free block, but at least 64 bytes, until no block can hold a
  // BoxRecord. The blocks are kept in a list so that the heap can be given back afterwards.
  while (heap.MaxAvail() >= sizeof(BoxRecord)) {
    const std::size_t n = std::max<std::size_t>(heap.MaxAvail() / 2, 64);
    void* p = heap.GetMem(n);
    ASSERT_NE(p, nullptr);
    taken.emplace_back(p, n);
  }
  EXPECT_EQ(ConfirmBox("Q", "Sure?", 1), 0);
  InfoBox("I", "Info");
  MessageBox("M", "Message");
  ExpectGone();
  for (auto [p, n] : taken) heap.FreeMem(p, n);
  heap.HeapError() = hook;
}

// A hot key that opens a second box while the first one waits.
KeyCode NestingFilter(KeyCode k) {
  // The code one below F1 is the F2 of the scripts. Returning 0 uses the key up, so the outer box
  // does not see it after the inner one has closed.
  if (k == kKeyF1 - 1) {
    MessageBox("Inner", "Nested");
    return 0;
  }
  return k;
}

TEST_F(BoxesTest, BoxesNest) {
  KbdEvents().KeyFilter = NestingFilter;
  int deepest = 0;
  IdleProbe() = [&deepest] { deepest = std::max(deepest, static_cast<int>(WindowCount())); };
  // One script feeds both boxes: F2 opens the inner one from within the outer's wait, Enter closes
  // the inner, and н then answers the outer with 2. Had Enter reached the outer box, the answer
  // would be 1.
  Play("key F2\nkey Enter\ntype н\n");
  EXPECT_EQ(ConfirmBox(Cp("Внимание!"), Cp("\rПрекратить ?\r"), 1), 2);
  EXPECT_EQ(deepest, 2);
  ExpectGone();
}

// With redraw all, closing the inner box repaints the stack: the outer box is drawn by its
// paint procedure, and the key the filter consumed brings the mark back.
TEST_F(BoxesTest, AfterARepaintTheMarkComesBack) {
  BoxOptions o;
  o.redrawAll = true;
  StartBoxes(o);
  // The second start has reset the button texts, and the script's н needs the Russian ones.
  SetYesNoTexts(Cp("~Д~а"), Cp("~Н~ет"));
  KbdEvents().KeyFilter = NestingFilter;
  int seenTwo = 0;
  std::vector<bool> marks;  // first button marked, at each turn after the inner box went
  IdleProbe() = [&] {
    if (WindowCount() == 2) seenTwo = 1;
    // Turns before the inner box opened also have one window; seenTwo keeps them out of the
    // record.
    if (!seenTwo || WindowCount() != 1) return;
    BoxRecord* r = TopBox();
    ViewRect c;
    GetViewRect(c);
    const ChoiceItem* z = ListRecord<ChoiceItem>(r->zones, 1);
    marks.push_back(Px(c.x1 + z->x1 + 1, c.y1 + z->y1) == 0);  // light edge inverted
  };
  Play("key F2\nkey Enter\ntype н\n");
  EXPECT_EQ(ConfirmBox(Cp("Внимание!"), Cp("\rПрекратить ?\r"), 1), 2);
  ASSERT_FALSE(marks.empty());
  // Only the last turn is checked, because the mark may still be missing just after the repaint.
  EXPECT_TRUE(marks.back());
  EXPECT_EQ(WindowCount(), 0);
}

TEST_F(BoxesTest, ExplicitStyleAndTheNewItemHelpTopic) {
  Buttons().NewItemHelpTopic = 42;
  uint32_t style = 0, zoneTopic = 0, focusTopic = 0;
  // The style and topics are copied while the box is open, as its record is gone once the call
  // returns. There is no run-once flag, so the second box overwrites the style of the first.
  IdleProbe() = [&] {
    BoxRecord* r = TopBox();
    style = FindWindow(r->window)->style;
    zoneTopic = ListRecord<ChoiceItem>(r->zones, 2)->helpTopic;
    focusTopic = Buttons().CurrentHelpTopic;
  };
  Play("key Enter\n");
  EXPECT_EQ(ConfirmBox("Q", "Sure?", 2, kStyleClose | kStyleTitle), 2);
  EXPECT_EQ(style, kStyleClose | kStyleTitle);
  EXPECT_EQ(zoneTopic, 42u);
  EXPECT_EQ(focusTopic, 42u);
  Play("key Esc\n");
  EXPECT_EQ(ChoiceBox("", (ShortString("a") + kItemMark) + "b", 1, kInfoBoxStyle), 0);
  EXPECT_EQ(style, kInfoBoxStyle);
  ExpectGone();
}

TEST_F(BoxesTest, PaintProcedureDrawsTheBoxAgain) {
  const ShortString text = Cp("Два\rтекста") + kItemMark + "One" + kItemMark + "Two";
  // The box is built by hand, without the loop that waits for an answer. LayoutBox comes before
  // SetBox, and the test itself must close the window and free the zones at the end.
  BoxRecord r = RecordOf(kChoiceBoxStyle, text.view());
  ASSERT_TRUE(LayoutBox(r));
  SetBox(r, kChoiceBoxExtra);
  ASSERT_NE(r.window, 0u);
  const std::vector<uint8_t> drawn = Screen();
  WindowRecord* w = FindWindow(r.window);
  const ViewRect c = w->region.clientRect;
  // Wipe what the box drew (its background pattern leaves the last row and column).
  SetFillStyle(SolidFill, 0);
  Bar(0, 0, grViewMaxX() - 1, grViewMaxY() - 1);
  // Proves that the wipe changed the picture; otherwise the last comparison would hold even if the
  // paint procedure drew nothing.
  EXPECT_FALSE(Screen() == drawn);
  // Slots count from 1, with 0 for not found, hence the slot - 1 in the array accesses.
  const uint8_t slot = FindPainterSlot(w->region, PaintBox);
  ASSERT_NE(slot, 0);
  EXPECT_EQ(w->region.painterKind[slot - 1], 3);
  // The area to paint is relative to the client area: for x from 100 to 299 it runs from 0 to 199.
  w->region.paint[slot - 1](w->region, 0, 0, static_cast<int16_t>(c.x2 - c.x1),
                            static_cast<int16_t>(c.y2 - c.y1));
  EXPECT_TRUE(Screen() == drawn);
  CloseWindow(r.window);
  ListDisposeAll(r.zones);
  EXPECT_TRUE(Screen() == before_);
}

TEST_F(BoxesTest, BackgroundIsBlueEveryOtherPixelAndTextIsGrey) {
  IdleProbe() = [this, done = false]() mutable {
    if (done) return;
    done = true;
    ViewRect c;
    GetViewRect(c);
    // Right of the text, above the buttons: the background pattern alone.
    const int x = c.x2 - 3, y = c.y1 + 4;
    // Neighbours differ and the larger is 1, so the pair is colours 0 and 1; the equal diagonal
    // pixel makes it a checkerboard and not vertical stripes.
    EXPECT_NE(Px(x, y), Px(x + 1, y));
    EXPECT_EQ(std::max(Px(x, y), Px(x + 1, y)), 1);
    EXPECT_EQ(Px(x, y), Px(x + 1, y + 1));
    int grey = 0;
    for (uint8_t p : Area(c.x1, c.y1, c.x2, c.y1 + 20)) grey += p == 7;
    EXPECT_GT(grey, 0);
  };
  Play("key Enter\n");
  MessageBox("", "Grey text");
}

}  // namespace
