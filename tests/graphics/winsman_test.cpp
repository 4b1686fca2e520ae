/*
 * Drives the window manager through its public calls and checks the outcome in four places: the
 * pixels on the screen, the window list, each region's state and the number of painter calls. The
 * list counts positions from 1 at the bottom, and the highest position is the window on top.
 * Creating a window only registers it. Opening draws it, selects it and moves it to the top, and
 * selecting, closing or pressing a covered window goes through lifting the overlapping ones above
 * and putting them back. That lifting pushes region states on a stack that has to be empty again
 * afterwards, while with RedrawAll set a repaint takes its place. A session must be running before
 * any of this, and a second StartWin in a test replaces the one the fixture started.
 */
#include "graphics/winsman.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/buttons.h"
#include "input/kbdevents.h"
#include "win_fixture.h"

namespace {

// Gives each test a session with default options. Tests that need another heap, mode or last
// module call StartWin again with their own options.
class WinsManTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    StartWin();
  }
};

// ---- handles, list and lookups ----

TEST_F(WinsManTest, HandlesCountFromOneAndAreNeverReused) {
  const WindowHandle a = Make(10, 10, 100, 100, kStyleFrame);
  const WindowHandle b = Make(20, 20, 120, 120, kStyleFrame);
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
  // A window has to be opened before CloseWindow will remove it, so b is opened first.
  OpenWindow(b);
  CloseWindow(b);
  EXPECT_EQ(FindWindow(b), nullptr);
  // Handle 2 is free again, yet the next window gets 3: handles come from a counter that closing
  // does not turn back. A handle kept after its window is gone therefore cannot come to mean a
  // different window.
  EXPECT_EQ(Make(20, 20, 120, 120, kStyleFrame), 3u);
  EXPECT_EQ(WinsMan().lastHandle, 3u);
}

TEST_F(WinsManTest, CreatedWindowIsRegisteredOnTopButNotOnTheScreen) {
  // One even colour over the whole screen, so that anything drawn by creating the windows would
  // show in the last check.
  FillScreen(4);
  const WindowHandle a = Make(10, 10, 100, 100, kStyleFrame);
  const WindowHandle b = Make(20, 20, 120, 120, kStyleFrame);
  ASSERT_EQ(WindowCount(), 2);
  EXPECT_EQ(WindowHandleAt(1), a);
  EXPECT_EQ(WindowHandleAt(2), b);
  const WindowRecord* w = FindWindow(b);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->region.state, kRegionClosed);
  EXPECT_EQ(w->region.handle, b);
  EXPECT_TRUE(w->region.saveBack);
  // contentSaved is a flag given at creation, not a sign of progress: it stays false for windows
  // made through Make and is true only where CreateWindowEx is passed true for it.
  EXPECT_FALSE(w->region.contentSaved);
  EXPECT_FALSE(IsWindowOpen(b));
  EXPECT_TRUE(AllOf(0, 0, W() - 1, H() - 1, 4));
}

TEST_F(WinsManTest, CreateWindowTakesSaveBackFromTheSettingAndExTakesBothFlags) {
  WinsMan().SaveBack = false;
  const WindowHandle a = Make(10, 10, 100, 100, kStyleFrame);
  EXPECT_FALSE(FindWindow(a)->region.saveBack);
  WindowHandle b = 0;
  // The SaveBack setting is still false here, so the true found in the region can only come from
  // the argument.
  CreateWindowEx(0, 0, 639, 479, "", "", true, true, kStyleNoFrame, b);
  ASSERT_NE(b, 0u);
  EXPECT_TRUE(FindWindow(b)->region.saveBack);
  EXPECT_TRUE(FindWindow(b)->region.contentSaved);
}

TEST_F(WinsManTest, LookupsOfUnknownHandlesLeaveTheirCodes) {
  const WindowHandle a = Make(10, 10, 100, 100, kStyleFrame);
  // A failed lookup returns 0 or nullptr and leaves the reason in the list's error field. Each
  // failure overwrites the code before it, so the code has to be read before the next lookup.
  List* l = WinsMan().windows;
  EXPECT_EQ(WindowPosition(a), 1);
  EXPECT_EQ(WindowPosition(77), 0);
  EXPECT_EQ(l->error, kWinPosNotFound);
  EXPECT_EQ(FindWindow(77), nullptr);
  EXPECT_EQ(l->error, kWinRecNotFound);
  EXPECT_EQ(FindWindow(0), nullptr);
  // Positions start at 1. With one window registered, 0 and 2 are both outside the list and give
  // an empty result.
  EXPECT_EQ(WindowHandleAt(0), 0u);
  EXPECT_EQ(WindowHandleAt(2), 0u);
  EXPECT_EQ(WindowRecordAt(2), nullptr);
  EXPECT_EQ(WindowRecordAt(1), FindWindow(a));
  EXPECT_FALSE(IsWindowOpen(77));
}

TEST_F(WinsManTest, CheckWindowCodes) {
  const WindowHandle closed = Make(10, 10, 100, 100, kStyleFrame);
  const WindowHandle open = Make(10, 10, 100, 100, kStyleFrame);
  const WindowHandle gone = Make(10, 10, 100, 100, kStyleFrame);
  OpenWindow(open);
  OpenWindow(gone);
  CloseWindow(gone);
  struct Case {
    WindowHandle h;
    int16_t code;
  };
  // The three handles are 1, 2 and 3, so lastHandle + 1 is 4 and was not issued yet. The closed
  // window's handle 3 passes that range check and fails later, because no record has it. This is
  // why a bad handle and a missing record have separate codes.
  for (const Case& c : {Case{0, kWinBadHandle}, Case{WinsMan().lastHandle + 1, kWinBadHandle},
                        Case{gone, kWinNoRecord}, Case{closed, kWinClosed}, Case{open, 0}})
    EXPECT_EQ(CheckWindow(c.h), c.code) << "handle " << c.h;
}

TEST_F(WinsManTest, WithoutTheUnitNothingIsCreatedAndCheckSaysNotStarted) {
  WinOptions o;
  o.upTo = "CtrlBreak";  // the module before
  StartWin(o);
  // Starts at a value other than 0, so that the 0 below proves CreateWindow wrote to it even
  // though it created nothing.
  WindowHandle h = 5;
  CreateWindow(10, 10, 100, 100, "", "", kStyleFrame, h);
  EXPECT_EQ(h, 0u);
  // Without the unit there is no list to append to, so the null record is turned down with handle
  // 0.
  EXPECT_EQ(RegisterWindow(nullptr), 0u);
  EXPECT_EQ(CheckWindow(1), kWinNotStarted);
  int32_t dx = 1, dy = 1;
  EXPECT_EQ(WindowMouse(Press(5, 5), dx, dy), 0u);
}

TEST_F(WinsManTest, NoWindowWhenTheHeapHasNoRoomForItsRecord) {
  std::vector<std::pair<void*, std::size_t>> taken;
  // Takes blocks of 16384 bytes until one is refused, then of 8192 and so on down to 8, which
  // leaves no gap large enough for a window record. The sizes are kept because FreeMem needs them
  // to give the blocks back.
  for (std::size_t size = 16384; size >= 8; size /= 2)
    while (void* p = M().heap.GetMem(size)) taken.emplace_back(p, size);
  WindowHandle h = 9;
  CreateWindow(10, 10, 100, 100, "", "", kStyleScrollAll, h);
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(WindowCount(), 0);
  // The failed creation did not use up a handle, which is why the first window made after the
  // memory is freed gets 1.
  EXPECT_EQ(WinsMan().lastHandle, 0u);
  for (auto& [p, size] : taken) M().heap.FreeMem(p, size);
  CreateWindow(10, 10, 100, 100, "", "", kStyleScrollAll, h);
  EXPECT_EQ(h, 1u);
}

// ---- painters ----

template <int N>
void Nop(RegionBlock&, int16_t, int16_t, int16_t, int16_t) {}

TEST_F(WinsManTest, AddPainterReusesARecordedProcedureAndTheTenthGetsNothing) {
  const WindowHandle h = Make(10, 10, 100, 100, kStyleFrame);
  // Each instantiation is a function with its own address. AddPainter recognises a painter by its
  // procedure, so ten different ones are needed to overrun the nine slots.
  const PaintProc procs[] = {Nop<1>, Nop<2>, Nop<3>, Nop<4>, Nop<5>,
                             Nop<6>, Nop<7>, Nop<8>, Nop<9>, Nop<10>};
  EXPECT_EQ(AddPainter(h, procs[0], nullptr), 1);
  EXPECT_EQ(AddPainter(h, procs[1], procs[0]), 2);
  // Adding a recorded procedure again returns the slot it already has, and the count stays at 2.
  EXPECT_EQ(AddPainter(h, procs[0], nullptr), 1);
  EXPECT_EQ(FindWindow(h)->region.painterCount, 2);
  // Indexes 2 to 8 fill slots 3 to 9, the last ones there are.
  for (int i = 2; i < 9; ++i) EXPECT_EQ(AddPainter(h, procs[i], nullptr), i + 1);
  EXPECT_EQ(AddPainter(h, procs[9], nullptr), 0);
  // A full table still finds a recorded procedure: index 4 went into slot 5. The search for a
  // match must come before the check for room.
  EXPECT_EQ(AddPainter(h, procs[4], nullptr), 5);
  EXPECT_EQ(FindWindow(h)->region.painterCount, 9);
  EXPECT_EQ(AddPainter(77, procs[0], nullptr), 0);
}

TEST_F(WinsManTest, SetPainterDataOnlyForSlotsInUse) {
  const WindowHandle h = Make(10, 10, 100, 100, kStyleFrame);
  AddPainter(h, Nop<1>, nullptr);
  AddPainter(h, Nop<2>, nullptr);
  int a = 0, b = 0;
  // Slots are counted from 1 in the call but the arrays from 0, so slot 2 ends up at index 1. Slot
  // 3 is past the two in use and slot 0 is before the first, and both calls change nothing.
  SetPainterData(h, 2, &a, 3);
  SetPainterData(h, 3, &b, 3);
  SetPainterData(h, 0, &b, 3);
  const RegionBlock& r = FindWindow(h)->region;
  EXPECT_EQ(r.painterData[1], &a);
  EXPECT_EQ(r.painterKind[1], 3);
  EXPECT_EQ(r.painterData[2], nullptr);
  EXPECT_EQ(r.painterData[0], nullptr);
}

TEST_F(WinsManTest, AcceptWindowTakesTheCurrentViewportAsClientArea) {
  const WindowHandle h = Make(100, 100, 300, 200, kStyleTitle, "T");
  OpenWindow(h);
  // Moves all four edges, so the viewport differs from the client area the window was opened with.
  grShiftView(2, 3, -4, -5);
  ViewRect v;
  GetViewRect(v);
  AcceptWindow(h);
  EXPECT_EQ(FindWindow(h)->region.clientRect, v);
  // Puts a different viewport in force, so that SelectWindow has to bring back the accepted one
  // from the record.
  SetViewRect(GrLayer().ScreenRect);
  SelectWindow(h);
  GetViewRect(v);
  EXPECT_EQ(FindWindow(h)->region.clientRect, v);
}

// ---- opening, selecting, closing ----

TEST_F(WinsManTest, OpenWindowMovesItToTheTopAndSelectsIt) {
  const WindowHandle a = Make(10, 10, 100, 100, kStyleFrame);
  const WindowHandle b = Make(50, 50, 150, 150, kStyleFrame);
  OpenWindow(a);
  // a was created first and lay at position 1. Opening moved it over b.
  EXPECT_EQ(WindowHandleAt(2), a);
  EXPECT_EQ(State(a), kRegionSelected);
  ViewRect v;
  GetViewRect(v);
  EXPECT_EQ(v, FindWindow(a)->region.clientRect);
  // Already open: nothing.
  OpenWindow(b);
  // b is on top by now. A second OpenWindow does not raise a, as SelectWindow would.
  OpenWindow(a);
  EXPECT_EQ(WindowHandleAt(2), b);
  EXPECT_EQ(RefusalBeeps(), 0);
}

TEST_F(WinsManTest, SelectingTheTopWindowDoesNotRepaintIt) {
  const WindowHandle a = Painted(10, 10, 200, 200, 2);
  const WindowHandle b = Painted(100, 100, 300, 300, 3);
  // SelectWindow records the viewport in force at the call as the region's outerView, then sets
  // the client area. The full screen set here is what outerView must hold below.
  SetViewRect(GrLayer().ScreenRect);
  SelectWindow(b);
  EXPECT_EQ(Calls(b), 0);
  EXPECT_EQ(Calls(a), 0);
  EXPECT_EQ(State(b), kRegionSelected);
  ViewRect v;
  GetViewRect(v);
  EXPECT_EQ(v, FindWindow(b)->region.clientRect);
  EXPECT_EQ(FindWindow(b)->region.outerView, GrLayer().ScreenRect);
}

TEST_F(WinsManTest, SelectingAWindowThatWasNeverOpenedOnlyPutsBackItsSettings) {
  const WindowHandle a = Make(10, 10, 200, 200, kStyleFrame);
  // A client area that no layout would give, so the viewport read back can only come from the
  // record. Since the window is closed, nothing is drawn and its state does not change.
  FindWindow(a)->region.clientRect = ViewRect{20, 30, 40, 50};
  SelectWindow(a);
  ViewRect v;
  GetViewRect(v);
  EXPECT_EQ(v, (ViewRect{20, 30, 40, 50}));
  EXPECT_EQ(State(a), kRegionClosed);
}

TEST_F(WinsManTest, SelectingACoveredWindowLiftsTheOnesAboveAndRepaintsItOnTop) {
  Noise(1);
  const WindowHandle a = Painted(10, 10, 200, 200, 2);
  const WindowHandle b = Painted(100, 100, 300, 300, 3);
  const WindowHandle c = Painted(400, 10, 500, 100, 4);  // overlaps neither
  // a goes from position 1 to 3. b shares the square from 100 to 200 with it and is lifted, while
  // c shares nothing and is left alone. b is put back before a is painted, so a ends up over it.
  SelectWindow(a);
  EXPECT_EQ(WindowHandleAt(3), a);
  EXPECT_EQ(Calls(a), 1);
  EXPECT_EQ(Calls(b), 1);  // lifted and put back
  EXPECT_EQ(Calls(c), 0);
  EXPECT_TRUE(AllOf(10, 10, 200, 200, 2));
  // a reaches column and row 200, so the parts of b left in view start at 201.
  EXPECT_TRUE(AllOf(201, 100, 300, 300, 3));
  EXPECT_TRUE(AllOf(100, 201, 300, 300, 3));
  EXPECT_TRUE(AllOf(400, 10, 500, 100, 4));
  EXPECT_EQ(State(b), kRegionSelected);
}

TEST_F(WinsManTest, ClosingTheTopWindowLiftsNothingAndPutsBackTheScreen) {
  Noise(2);
  const WindowHandle a = Painted(10, 10, 200, 200, 2);
  const std::vector<uint8_t> before = Screen();
  const WindowHandle b = Painted(100, 100, 300, 300, 3);
  GrLayer().ClipRect = ViewRect{0, 0, 200, 200};  // a caller's narrower clip
  CloseWindow(b);
  EXPECT_EQ(Calls(a), 0);
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(WindowCount(), 1);
  // b reaches to 300, beyond the narrower clip. Restoring the screen under that clip would leave a
  // strip of b behind, so the close goes back to the saved clip rectangle and leaves it in force.
  EXPECT_EQ(GrLayer().ClipRect, GrLayer().SavedClipRect);
}

TEST_F(WinsManTest, ClosingAWindowUnderOthersLiftsExactlyThoseThatOverlapIt) {
  Noise(3);
  const std::vector<uint8_t> bare = Screen();
  const WindowHandle a = Painted(100, 100, 300, 300, 2);
  const WindowHandle b = Painted(250, 50, 400, 150, 3);   // overlaps a
  const WindowHandle c = Painted(50, 250, 150, 400, 4);   // overlaps a
  const WindowHandle d = Painted(500, 300, 600, 400, 5);  // overlaps none
  // One step down from selected. Lifting has to remember this state, because b must come back as
  // shown and not as selected.
  DeselectWindow(b);  // shown, not selected
  ASSERT_EQ(State(b), kRegionShown);
  CloseWindow(a);
  EXPECT_EQ(Calls(b), 2);  // selected once to be lifted, once put back
  EXPECT_EQ(Calls(c), 1);
  EXPECT_EQ(Calls(d), 0);
  EXPECT_EQ(State(b), kRegionShown);
  EXPECT_EQ(State(c), kRegionSelected);
  EXPECT_EQ(State(d), kRegionSelected);
  // With a gone from position 1 the others move down by one, so b goes from 2 to 1 and d from 4 to
  // 3.
  EXPECT_EQ(WindowPosition(b), 1);
  EXPECT_EQ(WindowPosition(d), 3);
  EXPECT_TRUE(AllOf(250, 50, 400, 150, 3));
  EXPECT_TRUE(AllOf(50, 250, 150, 400, 4));
  EXPECT_TRUE(AllOf(500, 300, 600, 400, 5));
  // Where only a was, the screen under it is back.
  EXPECT_TRUE(SameAs(bare, 151, 151, 300, 300));
  // b ends at row 150 and c begins at row 250, so in rows 151 to 249 neither of them covers what a
  // left behind.
  EXPECT_TRUE(SameAs(bare, 100, 151, 249, 249));
  // Each state pushed while lifting was popped again. One left over would be handed to the wrong
  // window at the next lift.
  EXPECT_EQ(ListCount(WinsMan().stateStack), 0);
}

// a under b under c; c overlaps b but not a. b is lifted for a's close, and puts back what
// lay under it and repaints itself over c's corner unless c is lifted too.
TEST_F(WinsManTest, ClosingLiftsTheWindowsOverALiftedOneToo) {
  const WindowHandle a = Painted(100, 100, 300, 300, 2);
  const WindowHandle b = Painted(250, 250, 400, 400, 3);  // overlaps a
  const WindowHandle c = Painted(350, 350, 500, 450, 4);  // overlaps b only
  const WindowHandle d = Painted(550, 10, 600, 60, 5);    // overlaps none
  const std::vector<uint8_t> before = Screen();
  CloseWindow(a);
  EXPECT_TRUE(AllOf(350, 350, 500, 450, 4));
  // a shared only the square from 250 to 300 with b and lay under it there, so b's whole area,
  // with c's corner from 350 on, must look as it did before.
  EXPECT_TRUE(SameAs(before, 250, 250, 400, 400));
  EXPECT_EQ(Calls(b), 1);  // put back once each
  EXPECT_EQ(Calls(c), 1);
  EXPECT_EQ(Calls(d), 0);
  EXPECT_EQ(WindowPosition(c), 2);
  EXPECT_EQ(ListCount(WinsMan().stateStack), 0);
}

TEST_F(WinsManTest, SelectingLiftsTheWindowsOverALiftedOneToo) {
  const WindowHandle a = Painted(100, 100, 300, 300, 2);
  Painted(250, 250, 400, 400, 3);
  const WindowHandle c = Painted(350, 350, 500, 450, 4);
  SelectWindow(a);
  // The order is now b, c, a. a ends at 300 and c begins at 350, so a on top hides none of c.
  EXPECT_EQ(WindowPosition(a), 3);
  EXPECT_TRUE(AllOf(100, 100, 300, 300, 2));
  EXPECT_TRUE(AllOf(401, 350, 500, 450, 4));  // c's part beside b is c's
  EXPECT_TRUE(AllOf(350, 401, 500, 450, 4));
  EXPECT_TRUE(AllOf(350, 350, 400, 400, 4));  // and where it lies over b
  EXPECT_EQ(State(c), kRegionSelected);
  EXPECT_EQ(ListCount(WinsMan().stateStack), 0);
}

TEST_F(WinsManTest, AWindowCreatedButNeverOpenedCannotBeClosed) {
  const WindowHandle a = Make(10, 10, 100, 100, kStyleFrame);
  CloseWindow(a);
  DestroyWindow(a);
  // The record is still there: both calls leave a window alone that has not been opened, and they
  // do so without a beep.
  EXPECT_NE(FindWindow(a), nullptr);
  EXPECT_EQ(RefusalBeeps(), 0);
}

TEST_F(WinsManTest, DeselectLowersOneStepAndLeavesHiddenWindowsAlone) {
  Noise(4);
  const std::vector<uint8_t> bare = Screen();
  const WindowHandle a = Painted(100, 100, 300, 300, 2);
  // Each call goes down one state, from selected to shown and from shown to hidden. Only the
  // second step takes the window off the screen, and a third call finds nothing lower.
  DeselectWindow(a);
  EXPECT_EQ(State(a), kRegionShown);
  DeselectWindow(a);
  EXPECT_EQ(State(a), kRegionHidden);
  EXPECT_EQ(Screen(), bare);
  DeselectWindow(a);
  EXPECT_EQ(State(a), kRegionHidden);
  EXPECT_EQ(RefusalBeeps(), 0);
  SelectWindow(a);
  // The image was taken off the screen when the window was hidden, so showing it again costs one
  // painter call.
  EXPECT_EQ(Calls(a), 1);
  EXPECT_TRUE(AllOf(100, 100, 300, 300, 2));
}

TEST_F(WinsManTest, DeselectingACoveredShownWindowHidesItUnderTheOnesAbove) {
  Noise(5);
  const std::vector<uint8_t> bare = Screen();
  const WindowHandle a = Painted(100, 100, 300, 300, 2);
  const WindowHandle b = Painted(250, 250, 400, 400, 3);
  DeselectWindow(a);
  DeselectWindow(a);
  EXPECT_EQ(State(a), kRegionHidden);
  EXPECT_EQ(State(b), kRegionSelected);
  // Columns 100 to 249 lie beside b, so the background must be back there, while b's own area
  // keeps its colour.
  EXPECT_TRUE(SameAs(bare, 100, 100, 249, 300));
  EXPECT_TRUE(AllOf(250, 250, 400, 400, 3));
}

// ---- redraw all ----

TEST_F(WinsManTest, WithRedrawAllClosingRepaintsTheWholeStackOnce) {
  WinsMan().RedrawAll = true;
  const WindowHandle a = Painted(0, 0, 639, 479, 1);
  const WindowHandle b = Painted(100, 100, 300, 300, 2);
  const WindowHandle c = Painted(200, 200, 400, 400, 3);
  CloseWindow(b);
  // No window is lifted in this mode. The remaining ones are painted once each from the bottom up,
  // so a covers the place b left and c then covers a.
  EXPECT_EQ(Calls(a), 1);
  EXPECT_EQ(Calls(c), 1);
  EXPECT_TRUE(AllOf(100, 100, 199, 199, 1));
  EXPECT_TRUE(AllOf(200, 200, 400, 400, 3));
  EXPECT_EQ(State(a), kRegionSelected);
}

TEST_F(WinsManTest, WithRedrawAllSelectingACoveredWindowLiftsNothing) {
  WinsMan().RedrawAll = true;
  const WindowHandle a = Painted(100, 100, 300, 300, 2);
  const WindowHandle b = Painted(200, 200, 400, 400, 3);
  SelectWindow(a);
  // b overlaps a but stays where it is. a is simply painted over it, so nothing has to be put
  // back.
  EXPECT_EQ(Calls(b), 0);
  EXPECT_EQ(Calls(a), 1);
  EXPECT_EQ(WindowHandleAt(2), a);
  EXPECT_TRUE(AllOf(100, 100, 300, 300, 2));
}

// Starts no session of its own, because the mode and the use of pages have to be chosen before the
// start.
class WinsManPagesTest : public WinTest {};

TEST_F(WinsManPagesTest, RedrawAllWindowsPaintsTheHiddenPageAndShowsIt) {
  WinOptions o;
  // This mode has 350 lines and a second page, so a redraw can be prepared out of sight. Window a,
  // down to row 349, fills the screen.
  o.mode = VGAMed;
  o.usePages = true;
  StartWin(o);
  const WindowHandle a = Painted(0, 0, 639, 349, 1);
  const WindowHandle b = Painted(100, 100, 300, 300, 2);
  // Lowers a to shown. The redraw leaves it selected, so the earlier state is not kept.
  DeselectWindow(a);
  ASSERT_EQ(grVisualPage(), 0);
  RedrawAllWindows();
  // The stack was painted on page 1, which then became both the visible and the active page. The
  // next redraw goes back to page 0, so the two take turns.
  EXPECT_EQ(M().display.VisualPage(), 1);
  EXPECT_EQ(M().display.ActivePage(), 1);
  EXPECT_EQ(Calls(a), 1);
  EXPECT_EQ(Calls(b), 1);
  EXPECT_EQ(State(a), kRegionSelected);
  EXPECT_EQ(Px(50, 50), 1);
  EXPECT_EQ(Px(150, 150), 2);
  RedrawAllWindows();
  EXPECT_EQ(M().display.VisualPage(), 0);
}

TEST_F(WinsManPagesTest, On480LinesPagesStayOnPageZero) {
  WinOptions o;
  o.usePages = true;
  StartWin(o);
  const WindowHandle a = Painted(10, 10, 300, 300, 1);
  RedrawAllWindows();
  // Pages were asked for, but this mode stays on page 0. The stack is still repainted once,
  // directly on the visible page.
  EXPECT_EQ(M().display.VisualPage(), 0);
  EXPECT_EQ(M().display.ActivePage(), 0);
  EXPECT_EQ(Calls(a), 1);
}

TEST_F(WinsManTest, OutOfVmmMemoryRedrawAndCloseAllTouchNothing) {
  const WindowHandle a = Painted(10, 10, 300, 300, 1);
  // With this status set, both calls return without painting or closing anything, so the window
  // keeps its place and its state.
  Vmm().VmmStatus = kVmmOutOfMemory;
  RedrawAllWindows();
  EXPECT_EQ(Calls(a), 0);
  CloseAllWindows();
  EXPECT_EQ(WindowCount(), 1);
  EXPECT_EQ(State(a), kRegionSelected);
  Vmm().VmmStatus = 0;
}

TEST_F(WinsManTest, CloseAllWindowsPutsTheScreenBackWithoutRedrawAll) {
  Noise(6);
  const std::vector<uint8_t> bare = Screen();
  Painted(10, 10, 300, 300, 1);
  Painted(100, 100, 400, 400, 2);
  Painted(200, 50, 500, 150, 3);
  // The three windows overlap, so the bare screen comes back only if each saved background is
  // restored in the right order. A wrong order would leave pieces of one window behind.
  CloseAllWindows();
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_EQ(Screen(), bare);
}

TEST_F(WinsManTest, CloseAllWindowsWithRedrawAllDestroysWithoutRepainting) {
  WinsMan().RedrawAll = true;
  const WindowHandle a = Painted(10, 10, 300, 300, 1);
  const WindowHandle b = Painted(100, 100, 400, 400, 2);
  CloseAllWindows();
  EXPECT_EQ(WindowCount(), 0);
  // Closing a single window in this mode repaints the rest of the stack. Closing all of them skips
  // that, since each repainted window would be the next to go.
  EXPECT_EQ(Calls(a), 0);
  EXPECT_EQ(Calls(b), 0);
}

TEST_F(WinsManTest, ExitProcedureGivesEverythingBack) {
  // Measured with the lists made: the exit chain keeps its link.
  const std::size_t before = M().heap.MemAvail();
  // These two are not opened and the third one is, so the exit procedure has to free records in
  // both conditions.
  Make(10, 10, 300, 300, kStyleScrollAll);
  Make(10, 10, 300, 300, kStyleTitle);
  WinsMan().SaveBack = false;  // no image blocks, whose records the memory manager keeps
  const WindowHandle open = Make(10, 10, 300, 300, kStyleFrame);
  OpenWindow(open);
  WinsManExitProc();
  EXPECT_EQ(WinsMan().windows, nullptr);
  EXPECT_EQ(WinsMan().stateStack, nullptr);
  // More may be free than at the start, because the lists already existed at the first measurement
  // and are given back too.
  EXPECT_GE(M().heap.MemAvail(), before);
}

// Sessions one after another, on different heaps and started up to different modules: each
// starts with nothing of the last one, and its stops take its windows, font roles, pushed
// settings and open recording with it (the sanitizer build sees any that stays).
TEST_F(WinsManTest, SessionsOneAfterAnotherStartCleanAndTakeTheirStateWithThem) {
  struct Case {
    std::size_t heapKb;
    const char* upTo;
  };
  // The heap grows and shrinks between sessions and the last module changes, so a pointer or count
  // kept from an earlier session would not fit the next one.
  for (const Case& c : {Case{200, "GrLayer"}, Case{400, "WinsMan"}, Case{300, "Buttons"},
                        Case{400, "WinsMan"}}) {
    WinOptions o;
    o.heapKb = c.heapKb;
    o.upTo = c.upTo;
    StartWin(o);
    EXPECT_EQ(WindowCount(), 0) << c.upTo;
    EXPECT_EQ(ListCount(GrLayer().FontRoles), 11) << c.upTo;
    EXPECT_EQ(KbdEvents().MacroMode, kMacroNone) << c.upTo;
    EXPECT_EQ(Buttons().scheme, kButtonsFewColors) << c.upTo;
    // Neither the pushed state nor the recording is ended here. The next StartWin, or the reset
    // after the loop, has to clear them away.
    grPushState();
    ASSERT_TRUE(StartKeyMacro("P:\\LOOP.KEY", kMacroRecord));
    // A session that stops at GrLayer does not reach the window manager, so no windows can be made
    // in it.
    if (std::string_view(c.upTo) != "GrLayer") {
      Painted(10, 10, 200, 150, 4, kStyleFrame);
      Painted(50, 40, 300, 200, 2, kStyleFrame);
      EXPECT_EQ(WindowCount(), 2);
    }
  }
  // No further StartWin follows the last case, so its session is ended by hand before the file is
  // looked for.
  session_.reset();
  EXPECT_FALSE(std::filesystem::exists(Host("LOOP.KEY")));  // dropped, not saved
}

TEST_F(WinsManTest, InitWinsManRegistersItsExitProcedure) {
  WinOptions o;
  // The session stops just short of the window manager, so the one added link in the exit chain
  // must come from starting it.
  o.upTo = "CtrlBreak";
  StartWin(o);
  const int32_t n = ExitChainCount();
  StartUpTo("WinsMan");
  EXPECT_EQ(ExitChainCount(), n + 1);
  EXPECT_NE(WinsMan().windows, nullptr);
}

TEST_F(WinsManTest, OverlapIncludesEdges) {
  WindowRecord a, b;
  a.x1 = 10, a.y1 = 10, a.x2 = 20, a.y2 = 20;
  struct Case {
    int16_t x1, y1, x2, y2;
    bool overlap;
  };
  // Corners belong to the window. A second one starting at 20 shares the pixel at 20,20 and
  // overlaps, one starting at column 21 does not, and one ending at column 9 stops just short of
  // column 10.
  for (const Case& c : {Case{20, 20, 30, 30, true}, Case{21, 10, 30, 20, false},
                        Case{0, 0, 10, 10, true}, Case{0, 0, 9, 30, false},
                        Case{12, 12, 14, 14, true}, Case{0, 21, 30, 30, false}}) {
    b.x1 = c.x1, b.y1 = c.y1, b.x2 = c.x2, b.y2 = c.y2;
    EXPECT_EQ(WindowsOverlap(a, b), c.overlap) << c.x1 << "," << c.y1;
    // The order of the arguments must not matter.
    EXPECT_EQ(WindowsOverlap(b, a), c.overlap);
  }
}

TEST_F(WinsManTest, LiftingPushesAStateForEveryPositionAndPopsThemBack) {
  const WindowHandle a = Painted(100, 100, 300, 300, 2);
  const WindowHandle b = Painted(250, 250, 400, 400, 3);
  Painted(500, 10, 600, 100, 4);
  // Only b overlaps a, so the result is 1, but positions 2 and 3 both push a state.
  // ShowWindowsAbove pops one for each position, so it must be given the same starting position.
  EXPECT_EQ(HideWindowsAbove(2, 1), 1);
  EXPECT_EQ(ListCount(WinsMan().stateStack), 2);
  EXPECT_EQ(State(b), kRegionHidden);
  ShowWindowsAbove(2);
  EXPECT_EQ(ListCount(WinsMan().stateStack), 0);
  EXPECT_EQ(State(b), kRegionSelected);
  EXPECT_EQ(State(a), kRegionSelected);
}

TEST_F(WinsManTest, RegisterWindowAppendsOnTopAndIssuesTheNextHandle) {
  Make(10, 10, 100, 100, kStyleFrame);
  // The list keeps this very pointer, as the last check shows, so the record is placed in memory
  // from ListGetMem and not in an ordinary C++ allocation.
  auto* rec = new (ListGetMem(sizeof(WindowRecord))) WindowRecord{};
  SetupWindowRecord(5, 5, 50, 50, "R", "", false, false, kStyleFrame, *rec);
  EXPECT_EQ(RegisterWindow(rec), 2u);
  EXPECT_EQ(rec->region.handle, 2u);
  EXPECT_EQ(WindowRecordAt(2), rec);
}

TEST_F(WinsManTest, NoRoomForTheRegionStateStackEndsTheProgramWithCodeZero) {
  Painted(100, 100, 300, 300, 2);
  Painted(250, 250, 400, 400, 3);
  // The block runs in a child process, so the heap it uses up is not missed here. Code 7 is
  // reached only if HideWindowsAbove returns, which tells that case apart from the expected end
  // with code 0.
  EXPECT_EXIT(
      {
        for (std::size_t size = 16384; size >= 8; size /= 2)
          while (M().heap.GetMem(size) != nullptr) {
          }
        HideWindowsAbove(2, 1);
        std::exit(7);
      },
      ::testing::ExitedWithCode(0), "");
}

// ---- mouse ----

TEST_F(WinsManTest, NoPressNoWindowsNoEvent) {
  // Both start at 5, so the zeros at the end show that they are cleared even when there is no
  // event.
  int32_t dx = 5, dy = 5;
  MouseState m = Press(50, 50);
  EXPECT_EQ(WindowMouse(m, dx, dy), 0u);  // no window
  Make(10, 10, 100, 100, kStyleClose);
  // The point 50,50 lies inside the window, but without the left button it is not a press.
  m.left = false;
  EXPECT_EQ(WindowMouse(m, dx, dy), 0u);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
}

TEST_F(WinsManTest, APressOnTheTopWindowsCloseButtonGivesEight) {
  const WindowHandle a = Make(100, 100, 300, 300, kStyleClose, "A");
  OpenWindow(a);
  int32_t dx, dy;
  const WindowsLState& wl = WindowsL();
  // Two pixels inside the frame at the top left corner, which is on the close button.
  EXPECT_EQ(WindowMouse(Press(100 + wl.FrameWidth + 2, 100 + wl.FrameHeight + 2), dx, dy),
            kEvClose);
  // WindowMouse only reports the press. Closing the window is left to the caller.
  EXPECT_NE(FindWindow(a), nullptr);
}

TEST_F(WinsManTest, APressOnALowerWindowBringsItUpAndAddsTheStackBit) {
  const WindowHandle a = Make(100, 100, 300, 300, kStyleClose, "A");
  const WindowHandle b = Make(250, 250, 400, 400, kStyleClose, "B");
  OpenWindow(a);
  OpenWindow(b);
  int32_t dx, dy;
  const WindowsLState& wl = WindowsL();
  // The point is on a's button and outside b, which starts at 250. a is raised first and the press
  // then acts on it, so both bits come back together.
  EXPECT_EQ(WindowMouse(Press(100 + wl.FrameWidth + 2, 100 + wl.FrameHeight + 2), dx, dy),
            kEvClose | kEvStack);
  EXPECT_EQ(WindowHandleAt(2), a);
  // A press in its client area only tells that the stack changed.
  EXPECT_EQ(WindowMouse(Press(300, 350), dx, dy), kEvStack);
  EXPECT_EQ(WindowHandleAt(2), b);
}

TEST_F(WinsManTest, APressOnATransparentWindowReachesTheWindowUnderIt) {
  const WindowHandle a = Make(100, 100, 300, 300, kStyleClose, "A");
  const WindowHandle t = Make(50, 50, 350, 350, kStyleNoFrame | kStyleTransparent);
  OpenWindow(a);
  OpenWindow(t);
  int32_t dx, dy;
  const WindowsLState& wl = WindowsL();
  // t is on top and covers the point, but being transparent it lets the press through. a is raised
  // over it, which adds the stack bit.
  EXPECT_EQ(WindowMouse(Press(100 + wl.FrameWidth + 2, 100 + wl.FrameHeight + 2), dx, dy),
            kEvClose | kEvStack);
  EXPECT_EQ(WindowHandleAt(2), a);
  EXPECT_EQ(WindowHandleAt(1), t);
}

TEST_F(WinsManTest, WindowsThatAreNotOnTheScreenTakeNoPress) {
  const WindowHandle a = Make(100, 100, 300, 300, kStyleClose, "A");
  const WindowHandle hidden = Make(50, 50, 350, 350, kStyleClose | kStyleModal, "H");
  OpenWindow(a);
  OpenWindow(hidden);
  DeselectWindow(hidden);
  DeselectWindow(hidden);
  const WindowHandle never = Make(50, 50, 350, 350, kStyleClose | kStyleModal, "N");
  ASSERT_EQ(State(hidden), kRegionHidden);
  ASSERT_EQ(WindowHandleAt(2), hidden);
  ASSERT_EQ(WindowHandleAt(3), never);
  int32_t dx, dy;
  const WindowsLState& wl = WindowsL();
  // Both windows above a are modal and cover the point, yet neither is on the screen. They must
  // not take the press or block it, and their states stay as they were.
  EXPECT_EQ(WindowMouse(Press(100 + wl.FrameWidth + 2, 100 + wl.FrameHeight + 2), dx, dy),
            kEvClose | kEvStack);
  EXPECT_EQ(WindowHandleAt(3), a);
  EXPECT_EQ(State(hidden), kRegionHidden);
  EXPECT_EQ(State(never), kRegionClosed);
}

TEST_F(WinsManTest, APressOutsideAModalWindowGivesNothing) {
  const WindowHandle a = Make(100, 100, 300, 300, kStyleClose, "A");
  const WindowHandle m = Make(400, 50, 500, 150, kStyleClose | kStyleModal, "M");
  OpenWindow(a);
  OpenWindow(m);
  int32_t dx, dy;
  const WindowsLState& wl = WindowsL();
  // The point is on a's close button, but m is modal and on top, so the press is dropped and a is
  // not raised.
  EXPECT_EQ(WindowMouse(Press(100 + wl.FrameWidth + 2, 100 + wl.FrameHeight + 2), dx, dy), 0u);
  EXPECT_EQ(WindowHandleAt(2), m);
  // Inside it, it takes the press as any window does.
  EXPECT_EQ(WindowMouse(Press(400 + wl.FrameWidth + 2, 50 + wl.FrameHeight + 2), dx, dy),
            kEvClose);
}

TEST_F(WinsManTest, ThePressSetsBackAViewportThatWasNotTheClientArea) {
  const WindowHandle a = Make(100, 100, 300, 300, kStyleClose, "A");
  OpenWindow(a);
  // Differs from the client area, which the press handling has to work in, so it must be put back
  // afterwards.
  SetViewRect(ViewRect{5, 6, 50, 60});
  int32_t dx, dy;
  WindowMouse(Press(200, 200), dx, dy);
  ViewRect v;
  GetViewRect(v);
  EXPECT_EQ(v, (ViewRect{5, 6, 50, 60}));
  SelectWindow(a);
  WindowMouse(Press(200, 200), dx, dy);
  GetViewRect(v);
  EXPECT_EQ(v, FindWindow(a)->region.clientRect);
}

TEST_F(WinsManTest, AScrollBarPressGivesItsDeltaThroughTheManager) {
  const WindowHandle a = Make(100, 100, 400, 300, kStyleScroll, "S");
  OpenWindow(a);
  WindowRecord* w = FindWindow(a);
  SetVertRange(1, 70, 3, 1, *w);
  int32_t dx = 9, dy = 9;
  const ScrollBar& v = *w->vert;
  // The bar's coordinates count from the window's corner at 100,100. The point is two pixels
  // inside the bar's upper right corner, and a press there gives minus the step of 3 set above. dx
  // goes from 9 to 0, as only the vertical bar was pressed.
  EXPECT_EQ(WindowMouse(Press(100 + v.x2 - 2, 100 + v.y1 + 2), dx, dy), kEvScroll);
  EXPECT_EQ(dy, -3);
  EXPECT_EQ(dx, 0);
}

TEST_F(WinsManTest, WithRedrawAllOneDragRepaintsTheStackOnce) {
  WinsMan().RedrawAll = true;
  const WindowHandle a = Painted(0, 0, 639, 479, 1);
  const WindowHandle b = Painted(300, 300, 500, 400, 2);
  const WindowHandle c = Painted(100, 100, 300, 250, 3, kStyleTitle);
  const WindowsLState& wl = WindowsL();
  const int px = 200, py = 100 + wl.FrameHeight + 3;
  // The drag starts in c's title at 200,py and ends at 230,140, so the window moves 30 to the
  // right and 140 - py down. Its columns go from 100 and 300 to 130 and 330.
  Script("mouse 230 140\nrelease left\n", px, py, true);
  int32_t dx, dy;
  EXPECT_EQ(WindowMouse(Press(px, py), dx, dy), kEvDragged);
  EXPECT_EQ(Calls(a), 1);
  EXPECT_EQ(Calls(b), 1);
  EXPECT_EQ(Calls(c), 2);  // once where it came back, once with the stack
  const WindowRecord* w = FindWindow(c);
  const int16_t d = static_cast<int16_t>(140 - py);
  EXPECT_EQ(OuterRect(*w), (ViewRect{130, static_cast<int16_t>(100 + d), 330,
                                     static_cast<int16_t>(250 + d)}));
}

}  // namespace
