/*
 * Exercises regions (windows that save what lies under them) and the image store beneath them,
 * judging results by pixels, memory-block counts, free heap and speaker beeps. A test calls Begin
 * first, since it starts the units and sets the clear colour, then takes a RegionBlock through
 * InitRegion, OpenRegion, LowerRegion or SetRegionState, ShowRegion and CloseRegion. Paint and
 * restore procedures report through one log shared by the whole process, which SetUp empties. The
 * later tests save and restore images directly, under ample, scarce and exhausted memory, and then
 * with swap-file operations made to fail.
 */
#include "graphics/regions.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "layer_fixture.h"

namespace {

// What the paint and restore procedures saw.
struct Call {
  // 'A', 'B' and 'C' stand for the three painters, 'R' for the restore procedure, and a digit for
  // a Numbered painter.
  char who;
  int16_t x1, y1, x2, y2;
  bool mouseVisible;
  ViewRect view;
};
// The paint procedures are free functions with no way to reach the fixture, so they log here. The
// static vector outlives each test, which is why SetUp clears it.
std::vector<Call>& Calls() {
  static std::vector<Call> calls;
  return calls;
}
// Reads the viewport and the mouse at the moment of the call, so a procedure that draws calls this
// before it touches any graphics setting.
void Record(char who, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  ViewRect v;
  GetViewRect(v);
  Calls().push_back({who, x1, y1, x2, y2, pc::PC().mouse.Visible(), v});
}
// The one painter that leaves a mark: colour 4 on the screen shows that its corners were taken
// relative to the client area's viewport.
void PaintA(RegionBlock&, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Record('A', x1, y1, x2, y2);
  SetFillStyle(SolidFill, 4);
  Bar(x1, y1, x2, y2);
}
void PaintB(RegionBlock&, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Record('B', x1, y1, x2, y2);
}
void PaintC(RegionBlock&, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Record('C', x1, y1, x2, y2);
}
void RestoreUnder(RegionBlock&, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Record('R', x1, y1, x2, y2);
}

class RegionTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    Calls().clear();
  }
  void Begin(const LayerOptions& o = LayerOptions{}) {
    Start(o);
    // Set after Start. The tests look for 15 wherever a window should have been cleared instead of
    // restored.
    GrLayer().ClearColor = 15;
  }
  // Every image block's handles, in the order of the chain.
  std::vector<VmmHandle> Chain(VmmHandle h) {
    std::vector<VmmHandle> v;
    // The limit of 100 ends the walk even if the links form a ring.
    while (h != 0 && v.size() < 100) {
      // The handle is listed before its descriptor is looked up, so a handle whose block is gone
      // still appears, as the last entry.
      v.push_back(h);
      const VmmDescriptor* d = DescriptorOf(h);
      if (!d) break;
      h = d->next;
    }
    return v;
  }
  // Draws a recognisable picture inside the window rectangle.
  void DrawIntoWindow(const RegionBlock& r, int color) {
    SetViewRect(r.windowRect);
    SetFillStyle(SolidFill, color);
    Bar(3, 3, 20, 10);
    // Flipping the lowest bit gives a colour that differs from the bar's, for example 3 for the
    // bar and 2 for the line.
    SetColor(color ^ 1);
    // Coordinates count from the window's corner, so a window 100,50 to 300,200 gets a diagonal
    // from 0,0 to 200,150.
    Line(0, 0, r.windowRect.x2 - r.windowRect.x1, r.windowRect.y2 - r.windowRect.y1);
  }
};

// ---- region block ----

TEST_F(RegionTest, InitRegionStartsEmpty) {
  Begin();
  RegionBlock r;
  // The fields are filled with junk first, so the checks below prove that InitRegion resets them.
  // The title is set beforehand too, but it has to survive.
  r.state = 3;
  r.painterCount = 4;
  r.backImage = 9;
  r.handle = 5;
  SetRegionTitle(r, "Окно"_cp);
  InitRegion(10, 20, 110, 90, true, false, r);
  EXPECT_EQ(r.state, kRegionClosed);
  EXPECT_EQ(r.windowRect, (ViewRect{10, 20, 110, 90}));
  EXPECT_TRUE(r.saveBack);
  EXPECT_FALSE(r.contentSaved);
  EXPECT_EQ(r.backImage, 0);
  EXPECT_EQ(r.contentImage, 0);
  EXPECT_EQ(r.painterCount, 0);
  EXPECT_EQ(r.handle, 0u);
  EXPECT_EQ(r.paint[0], nullptr);
  EXPECT_EQ(r.gstate, nullptr);
  EXPECT_EQ(RegionTitle(r), "Окно"_cp);
}

TEST_F(RegionTest, TitleIsCutTo108Characters) {
  Begin();
  RegionBlock r;
  SetRegionTitle(r, std::string(200, 'x'));
  EXPECT_EQ(RegionTitle(r).size(), 108u);
}

// ---- open and close ----

TEST_F(RegionTest, OpenSavesTheBackgroundClearsTheWindowAndCloseBringsItBack) {
  Begin();
  Noise(11);
  const std::vector<uint8_t> before = Screen();
  const int32_t blocks = DescriptorCount();
  // An outer viewport smaller than the screen, so that its return after closing can be told from a
  // reset to the full screen.
  grSetViewPort(5, 5, 600, 400, ClipOn);
  RegionBlock r;
  InitRegion(100, 50, 300, 200, true, false, r);
  OpenRegion(r);
  EXPECT_EQ(r.state, kRegionSelected);
  EXPECT_NE(r.backImage, 0);
  EXPECT_EQ(r.contentImage, 0);
  EXPECT_EQ(r.outerView, (ViewRect{5, 5, 600, 400}));
  EXPECT_EQ(r.clientRect, r.windowRect);
  ASSERT_NE(r.gstate, nullptr);
  // The unary plus makes a temporary value, so the assertion's reference parameter does not bind
  // to the field itself.
  EXPECT_EQ(+r.gstate->viewX1, 100);
  EXPECT_EQ(DescriptorOf(r.backImage)->Owner(), "Imge");
  // The scan reaches five pixels beyond the window on each side to catch clearing that spills
  // over. The corners are inclusive: column 300 and row 200 belong to the window.
  for (int y = 45; y < 205; ++y)
    for (int x = 95; x < 305; ++x) {
      const bool inside = x >= 100 && x <= 300 && y >= 50 && y <= 200;
      if (inside) ASSERT_EQ(Px(x, y), 15) << x << "," << y;
      else ASSERT_EQ(Px(x, y), before[y * W() + x]) << x << "," << y;
    }
  // Spoils the window so that the match after closing can only come from the saved background.
  DrawIntoWindow(r, 3);
  CloseRegion(r);
  EXPECT_EQ(r.state, kRegionClosed);
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(r.backImage, 0);
  EXPECT_EQ(r.gstate, nullptr);
  EXPECT_EQ(DescriptorCount(), blocks);
  ViewRect v;
  GetViewRect(v);
  EXPECT_EQ(v, (ViewRect{5, 5, 600, 400}));
  EXPECT_EQ(RefusalBeeps(), 0);
}

// The noise under the window is lost for good here: with no image kept, closing leaves all 41 by
// 41 pixels in the clear colour.
TEST_F(RegionTest, WithoutSavingTheBackgroundCloseClears) {
  Begin();
  Noise(12);
  RegionBlock r;
  InitRegion(10, 10, 50, 50, false, false, r);
  OpenRegion(r);
  EXPECT_EQ(r.backImage, 0);
  DrawIntoWindow(r, 2);
  CloseRegion(r);
  for (int y = 10; y <= 50; ++y)
    for (int x = 10; x <= 50; ++x) ASSERT_EQ(Px(x, y), 15);
}

TEST_F(RegionTest, ARestoreProcedureReplacesTheSavedBackground) {
  Begin();
  RegionBlock r;
  InitRegion(10, 10, 50, 50, true, false, r);
  // A restore procedure in the slot makes OpenRegion skip the background image although saveBack
  // is true. Closing calls that procedure alone, not the painter, and hands it the outer
  // viewport's screen corners instead of the window's.
  EXPECT_EQ(AddPainterSlot(r, PaintB, RestoreUnder), 1);
  grSetViewPort(1, 2, 600, 400, ClipOn);
  OpenRegion(r);
  EXPECT_EQ(r.backImage, 0);
  CloseRegion(r);
  ASSERT_EQ(Calls().size(), 1u);
  const Call& c = Calls()[0];
  EXPECT_EQ(c.who, 'R');
  EXPECT_EQ(c.x1, 1);
  EXPECT_EQ(c.y1, 2);
  EXPECT_EQ(c.x2, 600);
  EXPECT_EQ(c.y2, 400);
  EXPECT_EQ(c.view, (ViewRect{1, 2, 600, 400}));  // set back to the outer viewport first
}

TEST_F(RegionTest, ContentSavedAtOpenWithoutPainters) {
  Begin();
  RegionBlock r;
  // The last flag asks for the content to be saved. It takes effect at opening because no painter
  // is there; with a painter in slot 1 the image stays 0, as a later test shows.
  InitRegion(10, 10, 50, 50, false, true, r);
  OpenRegion(r);
  EXPECT_NE(r.contentImage, 0);
  CloseRegion(r);
  EXPECT_EQ(r.contentImage, 0);
  EXPECT_EQ(DescriptorCount(), 0);
}

TEST_F(RegionTest, CloseFreesEveryImageEvenWhenTheFlagsChangedMeanwhile) {
  Begin();
  RegionBlock r;
  InitRegion(10, 10, 80, 80, true, false, r);
  OpenRegion(r);
  LowerRegion(r);
  LowerRegion(r);  // hidden: the background and the window's own picture are kept
  ASSERT_NE(r.backImage, 0);
  ASSERT_NE(r.contentImage, 0);
  // With both flags off, only the handles still tell that images exist, so CloseRegion has to free
  // by handle and not by flag.
  r.saveBack = false;
  r.contentSaved = false;
  CloseRegion(r);
  EXPECT_EQ(r.backImage, 0);
  EXPECT_EQ(r.contentImage, 0);
  EXPECT_EQ(DescriptorCount(), 0);
}

// ---- requests that do not fit ----

TEST_F(RegionTest, RequestsThatDoNotFitBeepAndChangeNothing) {
  Begin();
  RegionBlock r;
  InitRegion(10, 10, 50, 50, true, false, r);
  CloseRegion(r);   // closed
  LowerRegion(r);   // closed
  EXPECT_EQ(RefusalBeeps(), 2);
  EXPECT_EQ(r.state, kRegionClosed);
  OpenRegion(r);
  // Kept to show that the refused second OpenRegion does not save a new background over the first,
  // which would lose the original picture.
  const VmmHandle back = r.backImage;
  OpenRegion(r);    // open
  EXPECT_EQ(RefusalBeeps(), 3);
  EXPECT_EQ(r.backImage, back);
  // Going from selected straight to hidden is a valid request and adds no beep, so the count stays
  // at 3. LowerRegion on the hidden window is refused and brings it to 4.
  SetRegionState(kRegionHidden, r);
  EXPECT_EQ(RefusalBeeps(), 3);
  LowerRegion(r);   // hidden
  EXPECT_EQ(RefusalBeeps(), 4);
  EXPECT_EQ(r.state, kRegionHidden);
  for (const auto& t : M().speaker.Log()) {
    EXPECT_EQ(t.hz, 500);
    EXPECT_EQ(t.ms, 50);
  }
  CloseRegion(r);
}

TEST_F(RegionTest, HidingAShownRegionDoesNotBeep) {
  Begin();
  RegionBlock r;
  InitRegion(10, 10, 50, 50, true, false, r);
  OpenRegion(r);
  LowerRegion(r);
  ASSERT_EQ(r.state, kRegionShown);
  SetRegionState(kRegionHidden, r);
  EXPECT_EQ(r.state, kRegionHidden);
  EXPECT_EQ(RefusalBeeps(), 0);
  CloseRegion(r);
}

TEST_F(RegionTest, SetRegionStateDrivesEveryTransition) {
  Begin();
  struct Case { uint8_t from, target, result; };
  // The states are 0 closed, 1 hidden, 2 shown and 3 selected. Two rows are less obvious: a hidden
  // region asked to be shown ends up selected (1, 2, 3), and a closed one stays closed whatever
  // the target, without a beep.
  const Case cases[] = {
      {3, 0, 0}, {3, 1, 1}, {3, 2, 2}, {3, 3, 3},
      {2, 0, 0}, {2, 1, 1}, {2, 2, 2}, {2, 3, 3},
      {1, 0, 0}, {1, 1, 1}, {1, 2, 3}, {1, 3, 3},
      {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.target));
    M().speaker.ClearLog();
    RegionBlock r;
    InitRegion(10, 10, 50, 50, true, false, r);
    if (c.from > 0) OpenRegion(r);
    // OpenRegion leaves state 3 and each LowerRegion takes one step down, so one call gives 2 and
    // two calls give 1.
    if (c.from == 2) LowerRegion(r);
    if (c.from == 1) {
      LowerRegion(r);
      LowerRegion(r);
    }
    ASSERT_EQ(r.state, c.from);
    SetRegionState(c.target, r);
    EXPECT_EQ(r.state, c.result);
    EXPECT_EQ(RefusalBeeps(), 0);
    if (r.state != kRegionClosed) CloseRegion(r);
    EXPECT_EQ(DescriptorCount(), 0);
  }
}

// ---- hide and show ----

TEST_F(RegionTest, HidingWithoutPaintersSavesThePictureAndShowingPutsItBackExactly) {
  Begin();
  Noise(13);
  const std::vector<uint8_t> beneath = Area(200, 100, 400, 300);
  RegionBlock r;
  InitRegion(200, 100, 400, 300, true, false, r);
  OpenRegion(r);
  DrawIntoWindow(r, 5);
  // The viewport is narrowed to the window before the second noise is drawn.
  grSetViewPort(200, 100, 400, 300, ClipOn);
  Noise(14);  // the window's own picture, different from what lay under it
  const std::vector<uint8_t> window = Area(200, 100, 400, 300);
  SetRegionState(kRegionHidden, r);
  EXPECT_EQ(r.state, kRegionHidden);
  EXPECT_TRUE(r.contentSaved);
  ASSERT_NE(r.contentImage, 0);
  // ShowRegion sets the field to 0, so the handle is copied here to check afterwards that the
  // block itself was freed.
  const VmmHandle content = r.contentImage;
  EXPECT_EQ(Area(200, 100, 400, 300), beneath);
  // Changes the screen while the window is hidden. If ShowRegion kept the old background, the
  // later RestoreView would bring back noise and not colour 1.
  FillScreen(1);
  ShowRegion(r, false);
  EXPECT_EQ(r.state, kRegionSelected);
  EXPECT_EQ(Area(200, 100, 400, 300), window);
  EXPECT_EQ(r.contentImage, 0);
  EXPECT_FALSE(r.contentSaved);
  EXPECT_EQ(DescriptorOf(content), nullptr);  // freed
  // The background was taken afresh: the screen as it looked when the window came back.
  FillScreen(2);
  // RestoreView takes no coordinates, so the viewport is put on the window's place first.
  grSetViewPort(200, 100, 400, 300, ClipOn);
  RestoreView(r.backImage);
  for (int16_t y = 100; y <= 300; y += 50) EXPECT_EQ(Px(250, y), 1);
  CloseRegion(r);
  EXPECT_EQ(DescriptorCount(), 0);
}

TEST_F(RegionTest, HidingRestoresTheScreenUnderTheWindow) {
  Begin();
  Noise(15);
  const std::vector<uint8_t> before = Screen();
  RegionBlock r;
  InitRegion(0, 0, 639, 479, true, false, r);  // the whole screen, in bands
  OpenRegion(r);
  DrawIntoWindow(r, 6);
  LowerRegion(r);
  LowerRegion(r);
  EXPECT_EQ(Screen(), before);
  EXPECT_NE(r.backImage, 0);  // kept for later use
  // The window is already off the screen, so closing it must free the images without drawing
  // anything.
  CloseRegion(r);
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(DescriptorCount(), 0);
}

TEST_F(RegionTest, PaintersAreCalledOnceEachInSlotOrderAndNoContentIsSaved) {
  Begin();
  RegionBlock r;
  InitRegion(100, 100, 299, 199, true, true, r);
  ASSERT_EQ(AddPainterSlot(r, PaintA, nullptr), 1);
  ASSERT_EQ(AddPainterSlot(r, PaintB, nullptr), 2);
  ASSERT_EQ(AddPainterSlot(r, PaintC, nullptr), 3);
  OpenRegion(r);
  EXPECT_EQ(r.contentImage, 0);  // slot 1 paints
  // A smaller client area, as a frame would leave it.
  grSetViewPort(110, 120, 289, 189, ClipOn);
  // Takes the current viewport as the client area. Painters then get corners counted from its
  // origin: 289 - 110 = 179 and 189 - 120 = 69.
  CaptureRegion(r);
  SetRegionState(kRegionHidden, r);
  EXPECT_EQ(r.contentImage, 0);
  // Opening and hiding call no painter; only ShowRegion on the hidden region does.
  EXPECT_TRUE(Calls().empty());
  ShowRegion(r, false);
  ASSERT_EQ(Calls().size(), 3u);
  const char order[] = {'A', 'B', 'C'};
  for (int i = 0; i < 3; ++i) {
    const Call& c = Calls()[i];
    EXPECT_EQ(c.who, order[i]);
    EXPECT_EQ(c.x1, 0);
    EXPECT_EQ(c.y1, 0);
    EXPECT_EQ(c.x2, 179);
    EXPECT_EQ(c.y2, 69);
    // The mouse is hidden while a painter draws and visible again once ShowRegion returns.
    EXPECT_FALSE(c.mouseVisible);
    EXPECT_EQ(c.view, (ViewRect{110, 120, 289, 189}));
  }
  EXPECT_TRUE(M().mouse.Visible());
  EXPECT_EQ(Px(110, 120), 4);  // slot 1 painted the client area
  ViewRect v;
  GetViewRect(v);
  EXPECT_EQ(v, r.clientRect);
  // Showing with keep repaints nothing.
  LowerRegion(r);
  ShowRegion(r, true);
  EXPECT_EQ(Calls().size(), 3u);
  CloseRegion(r);
  EXPECT_EQ(DescriptorCount(), 0);
}

TEST_F(RegionTest, ShowingWithNothingToPutBackClears) {
  Begin();
  RegionBlock r;
  InitRegion(10, 10, 60, 60, false, false, r);
  OpenRegion(r);
  DrawIntoWindow(r, 3);
  LowerRegion(r);
  LowerRegion(r);
  // A hidden window without painters keeps its picture; without that image it clears.
  FreeImage(r.contentImage);
  FillScreen(2);
  ShowRegion(r, false);
  EXPECT_EQ(Px(15, 15), 15);
  // One pixel outside the window, so the clearing stopped at its edge.
  EXPECT_EQ(Px(9, 9), 2);
  CloseRegion(r);
}

TEST_F(RegionTest, ShowingAClosedRegionDoesNothing) {
  Begin();
  RegionBlock r;
  InitRegion(10, 10, 60, 60, true, false, r);
  const std::vector<uint8_t> before = Screen();
  // Ignored in silence, unlike LowerRegion or CloseRegion on a closed region, which beep.
  ShowRegion(r, false);
  EXPECT_EQ(r.state, kRegionClosed);
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(RefusalBeeps(), 0);
}

// ---- painter slots and their data ----

template <int N>
void Numbered(RegionBlock&, int16_t, int16_t, int16_t, int16_t) {
  // Each N makes a separate function with its own address, which slot lookup needs, and logs its
  // digit. The viewport is not recorded.
  Calls().push_back({static_cast<char>('0' + N), 0, 0, 0, 0, false, {}});
}
template <int... N>
std::vector<PaintProc> NumberedProcs(std::integer_sequence<int, N...>) {
  return {&Numbered<N>...};
}

TEST_F(RegionTest, PainterSlotsAreFoundByProcedureAndLimitedToNine) {
  Begin();
  RegionBlock r;
  InitRegion(0, 0, 10, 10, false, false, r);
  // Ten procedures for nine slots. Slots count from 1 and the arrays from 0, so slot s holds
  // procs[s - 1].
  const std::vector<PaintProc> procs = NumberedProcs(std::make_integer_sequence<int, 10>{});
  EXPECT_EQ(FindPainterSlot(r, procs[0]), 0);
  EXPECT_EQ(AddPainterSlot(r, procs[0], nullptr), 1);
  // Adding a known procedure returns its slot and ignores the new restore procedure, so restore[0]
  // stays null.
  EXPECT_EQ(AddPainterSlot(r, procs[0], RestoreUnder), 1);  // already there
  EXPECT_EQ(r.painterCount, 1);
  EXPECT_EQ(r.restore[0], nullptr);
  for (int s = 2; s <= 9; ++s) EXPECT_EQ(AddPainterSlot(r, procs[s - 1], nullptr), s);
  EXPECT_EQ(AddPainterSlot(r, procs[9], nullptr), 0);  // the tenth
  EXPECT_EQ(r.painterCount, 9);
  for (int s = 1; s <= 9; ++s) EXPECT_EQ(FindPainterSlot(r, procs[s - 1]), s);
  EXPECT_EQ(FindPainterSlot(r, procs[9]), 0);
  EXPECT_EQ(FindPainterSlot(r, PaintA), 0);
  int x = 0;
  SetPainterSlotData(r, 4, &x, 3);
  EXPECT_EQ(r.painterData[3], &x);
  EXPECT_EQ(r.painterKind[3], 3);
  SetPainterSlotData(r, 0, &x, 3);
  SetPainterSlotData(r, 10, &x, 3);
  RegionBlock few;
  InitRegion(0, 0, 10, 10, false, false, few);
  AddPainterSlot(few, PaintA, nullptr);
  SetPainterSlotData(few, 2, &x, 3);  // past the count
  EXPECT_EQ(few.painterData[1], nullptr);
  // Shown again, the nine are called in slot order.
  OpenRegion(r);
  LowerRegion(r);
  LowerRegion(r);
  Calls().clear();
  ShowRegion(r, false);
  std::string order;
  for (const Call& c : Calls()) order += c.who;
  // The digits are template numbers, one less than the slot: '0' was painted from slot 1 and '8'
  // from slot 9.
  EXPECT_EQ(order, "012345678");
  CloseRegion(r);
}

TEST_F(RegionTest, CloseDisposesOfListsOfKindSevenOnly) {
  Begin();
  // Measured before either list exists, so the final comparison covers both of them and anything
  // the region took.
  const std::size_t heap = M().heap.MemAvail();
  List* owned = nullptr;
  ListCreate(owned);
  ListAddString(owned, "один"_cp);
  ListAddString(owned, "два"_cp);
  List* kept = nullptr;
  ListCreate(kept);
  ListAddString(kept, "три"_cp);
  RegionBlock r;
  InitRegion(10, 10, 60, 60, false, false, r);
  AddPainterSlot(r, PaintA, nullptr);
  AddPainterSlot(r, PaintB, nullptr);
  AddPainterSlot(r, PaintC, nullptr);
  // Kind kPainterDataList hands the list over to the region, and CloseRegion disposes of it and
  // clears the pointer. The list in slot 3 has another kind, so it stays the test's to dispose of.
  SetPainterSlotData(r, 2, owned, kPainterDataList);
  SetPainterSlotData(r, 3, kept, 3);
  OpenRegion(r);
  CloseRegion(r);
  EXPECT_EQ(r.painterData[1], nullptr);
  EXPECT_EQ(r.painterData[2], kept);
  ASSERT_EQ(ListCount(kept), 1);
  EXPECT_EQ(ListString(kept, 1), "три"_cp);
  ListDisposeAll(kept);
  EXPECT_EQ(M().heap.MemAvail(), heap);  // the owned list and its items went too
}

// ---- the image store ----

struct Placement {
  const char* name;
  std::size_t heapKb;
  uint32_t xmsKb;
  uint8_t where;  // where every band rests after saving
};

// Runs the same save and restore with the bands resting in the heap, in XMS and on disk.
class BandTest : public RegionTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(BandTest, AWholeScreenIsSavedInBandsAndComesBackIdentical) {
  LayerOptions o;
  o.heapKb = GetParam().heapKb;
  o.xmsKb = GetParam().xmsKb;
  Begin(o);
  Noise(21);
  const std::vector<uint8_t> before = Screen();
  VmmHandle h = 0;
  SaveView(h);
  ASSERT_NE(h, 0);
  EXPECT_EQ(Vmm().VmmStatus, 0);
  const std::vector<VmmHandle> bands = Chain(h);
  ASSERT_GT(bands.size(), 1u);
  int rows = 0;
  for (VmmHandle b : bands) {
    const VmmDescriptor* d = DescriptorOf(b);
    ASSERT_NE(d, nullptr);
    // No band may exceed 63000 bytes, which is why a whole screen needs a chain of blocks.
    EXPECT_LE(d->size, 63000);
    EXPECT_EQ(d->Owner(), "Imge");
    EXPECT_EQ(d->state, GetParam().where) << "band " << b;
    if (d->state == kVmmDisk) {
      // For a block on disk, the location and the handle together find its swap file, which must
      // be exactly as long as the block.
      EXPECT_EQ(SwapFileLength(static_cast<uint32_t>(d->location), b), d->size);
    }
  }
  int16_t w1, h1;
  ImageExtent(h, w1, h1);
  EXPECT_EQ(w1, 639);
  for (VmmHandle b : bands) {
    int16_t bw, bh;
    ImageExtent(b, bw, bh);
    EXPECT_EQ(bw, 639);
    // An extent is one less than the number of rows, so 1 is added for each band. The sum of 480
    // shows that the bands neither overlap nor leave a gap.
    rows += bh + 1;
  }
  EXPECT_EQ(rows, 480);
  FillScreen(0);
  RestoreView(h);
  EXPECT_EQ(Vmm().VmmStatus, 0);
  EXPECT_EQ(Screen(), before);
  FreeImage(h);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(DescriptorCount(), 0);
}

// A screen at 320 bytes a row takes 153600 bytes, more than a 140 KB heap (143360), so the bands
// go to XMS, or to disk where there is no XMS.
INSTANTIATE_TEST_SUITE_P(
    Placements, BandTest,
    ::testing::Values(Placement{"Heap", 2048, 16384, kVmmMemory},
                      Placement{"Xms", 140, 16384, kVmmXms},
                      Placement{"Disk", 140, 0, kVmmDisk}),
    [](const ::testing::TestParamInfo<Placement>& i) { return std::string(i.param.name); });

TEST_F(RegionTest, ASmallImageIsOneBlock) {
  Begin();
  Noise(22);
  const std::vector<uint8_t> area = Area(10, 20, 109, 69);
  VmmHandle h = 0;
  SaveImage(10, 20, 109, 69, h);
  ASSERT_NE(h, 0);
  EXPECT_EQ(DescriptorOf(h)->next, 0);
  int16_t w1, h1;
  ImageExtent(h, w1, h1);
  // Extents are differences of corners: 109 - 10 = 99 and 69 - 20 = 49, for an image of 100 by 50
  // pixels.
  EXPECT_EQ(w1, 99);
  EXPECT_EQ(h1, 49);
  FillScreen(0);
  ShowImage(10, 20, h, CopyPut);
  EXPECT_EQ(Area(10, 20, 109, 69), area);
  // XOR of the picture with itself gives 0 at every pixel.
  ShowImage(10, 20, h, XORPut);
  EXPECT_EQ(Px(10, 20), 0);
  FreeImage(h);
  // The freed handle is 0 by now, and an empty handle reports a zero extent.
  ImageExtent(h, w1, h1);
  EXPECT_EQ(w1, 0);
  EXPECT_EQ(h1, 0);
}

TEST_F(RegionTest, SaveImageKeepsItsEdgesOnTheScreen) {
  Begin();
  VmmHandle h = 0;
  // The corners -20 and 700 are pulled in to 0 and 639, so the image is as wide as the screen.
  SaveImage(-20, 0, 700, 9, h);
  int16_t w1, h1;
  ImageExtent(h, w1, h1);
  EXPECT_EQ(w1, 639);
  EXPECT_EQ(h1, 9);
  FreeImage(h);
}

TEST_F(RegionTest, BandRowsShrinkByTwentiethsUntilTheyFit) {
  Begin();
  // 480 rows of 320 bytes do not fit 63000; 19/20 steps reach the first that does.
  int32_t rows = 480;
  // ImageSize gives 0 for an image too large for it, so 0 counts as not fitting. Integer division
  // rounds each step down: 480, 456, 433, 411 and so on to 207 and 196. At 320 bytes a row 207
  // rows take 66240 bytes, while 196 take 62720 plus a small header.
  while (ImageSize(0, 0, 639, rows - 1) == 0 || ImageSize(0, 0, 639, rows - 1) > 63000)
    rows = rows * 19 / 20;
  // Reading the result also resets it, which clears the error left by the oversized ImageSize
  // calls.
  GraphResult();
  EXPECT_EQ(BandRows(0, 0, 639, 479), rows);
  EXPECT_EQ(BandRows(0, 479, 639, 0), rows);  // corners in reverse order
  EXPECT_EQ(BandRows(0, 0, 639, 9), 10);
}

TEST_F(RegionTest, ABandLeavesConventionalMemoryWhenTheHeapFallsBelowTheReserve) {
  LayerOptions o;
  o.heapKb = 400;
  Begin(o);
  // The reserve equals the largest free block, so a band staying in the heap would push it below
  // the reserve. With the reserve at 0 the same band stays.
  Vmm().ReservedMemory = static_cast<int32_t>(M().heap.MaxAvail());
  VmmHandle h = 0;
  SaveBand(0, 0, 99, 99, h);
  ASSERT_NE(h, 0);
  EXPECT_EQ(DescriptorOf(h)->state, kVmmXms);
  Vmm().ReservedMemory = 0;
  VmmHandle k = 0;
  SaveBand(0, 0, 99, 99, k);
  EXPECT_EQ(DescriptorOf(k)->state, kVmmMemory);
  FreeImage(h);
  FreeImage(k);
}

TEST_F(RegionTest, ABandThatBarelyFitsSwapsEverythingOutFirst) {
  LayerOptions o;
  o.heapKb = 200;
  o.reserved = 0;
  Begin(o);
  // Blocks of others fill the heap until a band leaves less than the minimum reserve.
  const int32_t band = static_cast<int32_t>(ImageSize(0, 0, 639, 99));
  std::vector<VmmHandle> others;
  // Stops once saving the band would leave less than the minimum reserve of 4096. A filler of 2000
  // bytes is smaller than the 3584 between this limit and the one checked below, so the band
  // should still fit.
  while (static_cast<int32_t>(M().heap.MaxAvail()) >= band + 4096) {
    VmmHandle x = 0;
    AllocBlock(x, 2000, "TEST");
    ASSERT_NE(x, 0);
    ASSERT_EQ(DescriptorOf(x)->state, kVmmMemory);
    others.push_back(x);
  }
  ASSERT_GT(static_cast<int32_t>(M().heap.MaxAvail()), band + 512);
  VmmHandle h = 0;
  SaveBand(0, 0, 639, 99, h);
  ASSERT_NE(h, 0);
  // Out of conventional memory (into XMS while it has handles, then to disk).
  for (VmmHandle x : others) EXPECT_NE(DescriptorOf(x)->state, kVmmMemory) << x;
  for (VmmHandle& x : others) FreeVMM(x);
  FreeImage(h);
}

TEST_F(RegionTest, MemoryShortageSavesNothingAndTheWindowFallsBackToClearing) {
  Begin();
  // Take the heap past the memory manager, so that nothing can be swapped to make room.
  std::vector<std::pair<void*, std::size_t>> taken;
  M().heap.HeapError() = nullptr;
  // Takes blocks of one size until none is left, then halves the size, down to 8 bytes, so that
  // hardly a gap remains.
  for (std::size_t n = 65536; n >= 8;) {
    if (void* p = M().heap.GetMem(n)) {
      taken.push_back({p, n});
    } else {
      n /= 2;
    }
  }
  Noise(23);
  VmmHandle h = 0;
  SaveImage(0, 0, 639, 479, h);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(Vmm().VmmStatus, kVmmOutOfMemory);
  // A failed SaveImage leaves no partial chain: the handle is 0 and no block remains.
  EXPECT_EQ(DescriptorCount(), 0);
  SaveBand(0, 0, 99, 99, h);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(Vmm().VmmStatus, kVmmOutOfMemory);
  // FreeMem needs the size of each block, which is why it was stored with the pointer.
  for (auto& [p, n] : taken) M().heap.FreeMem(p, n);
}

TEST_F(RegionTest, ABrokenChainStopsAfterTheBandsAlreadyShown) {
  Begin();
  Noise(24);
  const std::vector<uint8_t> before = Screen();
  VmmHandle h = 0;
  SaveView(h);
  std::vector<VmmHandle> bands = Chain(h);
  ASSERT_GE(bands.size(), 3u);
  int16_t w1, firstRows;
  ImageExtent(h, w1, firstRows);
  // Turns the extent into a number of rows, which is also the first row of the second band.
  ++firstRows;
  VmmHandle second = bands[1];
  FreeVMM(second);  // the first band now points at a block that is gone
  // Cleared so that the status checked below comes from RestoreView alone.
  Vmm().VmmStatus = 0;
  FillScreen(0);
  RestoreView(h);
  EXPECT_EQ(Vmm().VmmStatus, kVmmNil);
  // The captured screen has one byte per pixel, 640 to a row, so the first band is its first 640 *
  // firstRows bytes.
  EXPECT_EQ(Area(0, 0, 639, firstRows - 1), std::vector<uint8_t>(before.begin(), before.begin() + 640 * firstRows));
  EXPECT_EQ(Px(0, firstRows), 0);
  EXPECT_EQ(Px(639, 479), 0);
  VmmHandle first = h;
  FreeVMM(first);
}

// ---- swap-file faults ----

// The disk-error dialog's answer, and how often it was asked.
struct DiskDialog {
  // The tests use 0 to end the program, 1 to go on and 2 to repeat the failed step.
  int answer = 1;
  int errors = 0;
};
DiskDialog& TheDiskDialog() {
  static DiskDialog d;
  return d;
}
int DiskDialogHook() {
  // The standard function runs first. When it gives -1, that is passed on unchanged and no error
  // is counted.
  if (VmmMemIOErrorFunc() == -1) return -1;
  ++TheDiskDialog().errors;
  return TheDiskDialog().answer;
}

struct SwapFault {
  pc::DosOp op;
  int error;
  const char* name;
};
// One row for each kind of file operation. The error number doubles as the exit code expected when
// the program is ended at the fault.
constexpr SwapFault kSwapFaults[] = {
    {pc::DosOp::Open, pc::kDosAccessDenied, "create/open"},
    {pc::DosOp::Seek, pc::kDosAccessDenied, "seek"},
    {pc::DosOp::Write, pc::kIoDiskWrite, "write/length (full disk)"},
    {pc::DosOp::Read, pc::kDosDeviceReadFault, "read"},
    {pc::DosOp::Close, pc::kDosAccessDenied, "close"},
};

class SwapFaultTest : public RegionTest {
 protected:
  // A window whose background is born on disk, saved, written out again while the window
  // is open, and read back when it closes: one swap-file operation of the kind fails, the
  // nth of them. Gives whether the fault was met at all.
  bool Run(const SwapFault& f, int nth, int answer) {
    LayerOptions o;
    // No XMS and a disk-only policy, so that the background has to pass through the swap file.
    o.xmsKb = 0;
    o.policy = kPolicyDisk;
    Begin(o);
    Vmm().MemIOErrorFunc = DiskDialogHook;
    // Run is called many times in one test, so the error count has to start from zero each time.
    TheDiskDialog() = DiskDialog{};
    TheDiskDialog().answer = answer;
    Noise(31);
    before_ = Screen();
    blocks_ = DescriptorCount();
    free_ = M().heap.MemAvail();
    // Injected after the baselines are taken and before the window opens, so that the count of
    // operations begins with this window's own.
    M().dos.InjectFault({".mem", f.op, nth, f.error});
    RegionBlock r;
    InitRegion(100, 50, 300, 200, true, false, r);
    OpenRegion(r);
    DrawIntoWindow(r, 3);
    // Writes the background out again while the window is open, which gives the fault more
    // operations to hit. CloseRegion then has to read it back.
    SwapOutAll();
    CloseRegion(r);
    // False means that fewer than nth operations of this kind took place.
    return TheDiskDialog().errors > 0;
  }
  // The window's place holds what lay under it, or the clear colour; nothing else changed.
  void ExpectPictureOrCleared(const std::string& what) {
    const std::vector<uint8_t> now = Screen();
    // Both start true and each pixel of the window can disprove either. A window half restored and
    // half cleared fails both, so a partial picture is not accepted.
    bool picture = true, cleared = true;
    for (int y = 0; y < H(); ++y)
      for (int x = 0; x < W(); ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * W() + x;
        if (x < 100 || x > 300 || y < 50 || y > 200) {
          ASSERT_EQ(now[i], before_[i]) << what << " at " << x << "," << y;
        } else {
          picture = picture && now[i] == before_[i];
          cleared = cleared && now[i] == 15;
        }
      }
    EXPECT_TRUE(picture || cleared) << what;
    EXPECT_EQ(DescriptorCount(), blocks_) << what;
    // The failed step must not leave memory behind either.
    EXPECT_EQ(M().heap.MemAvail(), free_) << what;
  }

  // Run fills these three before the fault is set, so they are valid only after a call to it.
  std::vector<uint8_t> before_;
  int32_t blocks_ = 0;
  std::size_t free_ = 0;
};

TEST_F(SwapFaultTest, EveryStepThatFailsLeavesThePictureOrAClearedWindow) {
  for (const SwapFault& f : kSwapFaults) {
    int met = 0;
    // Moves the fault one operation further each round. The first round that meets no fault ends
    // the loop, so the number of operations need not be known.
    for (int nth = 1; nth < 20; ++nth) {
      const std::string what = std::string(f.name) + " #" + std::to_string(nth);
      // Go on: the picture, or the clear colour where it could not be kept.
      if (!Run(f, nth, 1)) break;
      ++met;
      ExpectPictureOrCleared(what + ", go on");
      // Repeat: the step succeeds the second time and the picture comes back whole.
      ASSERT_TRUE(Run(f, nth, 2)) << what;
      EXPECT_EQ(Vmm().VmmStatus, 0) << what;
      EXPECT_EQ(Screen(), before_) << what << ", repeat";
      EXPECT_EQ(DescriptorCount(), blocks_) << what;
    }
    // Guards against an empty pass: at least one operation of each kind must really have failed.
    EXPECT_GT(met, 0) << f.name;
  }
}

TEST_F(SwapFaultTest, EndingTheProgramAtAFailedStepEndsItWithTheStepsError) {
  // Answer 0 ends the process, so each run takes place in a child process, where its exit code can
  // be checked.
  for (const SwapFault& f : kSwapFaults)
    EXPECT_EXIT(Run(f, 1, 0), ::testing::ExitedWithCode(f.error), "") << f.name;
}

TEST_F(RegionTest, ScreenAndSettingsComeBackTogether) {
  Begin();
  Noise(25);
  const std::vector<uint8_t> before = Screen();
  grSetViewPort(30, 40, 300, 200, ClipOn);
  SetColor(6);
  GrLayer().ClearColor = 3;
  VmmHandle h = 0;
  GraphicsState* s = nullptr;
  SaveScreen(h, s);
  ASSERT_NE(h, 0);
  ASSERT_NE(s, nullptr);
  ViewRect v;
  GetViewRect(v);
  EXPECT_EQ(v, (ViewRect{30, 40, 300, 200}));  // the settings are applied again
  // The screen lock clears the screen in between.
  grSetViewPort(0, 0, 639, 479, ClipOn);
  GrLayer().ClearColor = 0;
  SetColor(1);
  grClearView();
  RestoreScreen(h, s);
  // RestoreScreen uses up both: the image is freed and the settings pointer is cleared.
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(Screen(), before);
  GetViewRect(v);
  EXPECT_EQ(v, (ViewRect{30, 40, 300, 200}));
  EXPECT_EQ(GetColor(), 6);
  EXPECT_EQ(GrLayer().ClearColor, 3);
  EXPECT_EQ(DescriptorCount(), 0);
}

}  // namespace
