// The real window. These run under a virtual X server (the platform_window_xvfb test);
// elsewhere they are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/backend.h"
#include "platform/keymap.h"
#include "platform/machine.h"

namespace pc::test {
namespace {

TEST(FitFourByThree, KeepsTheMonitorsShapeInAnyWindow) {
  EXPECT_EQ(FitFourByThree(640, 480), (Rect{0, 0, 640, 480}));
  EXPECT_EQ(FitFourByThree(800, 480), (Rect{80, 0, 640, 480}));   // bars left and right
  EXPECT_EQ(FitFourByThree(640, 600), (Rect{0, 60, 640, 480}));   // bars above and below
  EXPECT_EQ(FitFourByThree(1920, 1080), (Rect{240, 0, 1440, 1080}));
  EXPECT_EQ(FitFourByThree(0, 100), (Rect{}));
}

bool g_closed = false;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("OPORPLAN_WINDOW_TEST"))
      GTEST_SKIP() << "needs a display; run by the platform_window_xvfb test";
    MachineConfig cfg;
    cfg.headless = false;
    m_ = std::make_unique<Machine>(cfg);
    ASSERT_TRUE(m_->backend()->IsWindow());
  }
  // Polls like a program waiting for a key, a bounded number of times.
  bool WaitKey() {
    for (int i = 0; i < 2000; ++i)
      if (m_->keyboard.Poll()) return true;
    return false;
  }
  std::unique_ptr<Machine> m_;
};

TEST_F(WindowTest, PresentsThePictureAndReceivesKeysAsBiosPairs) {
  Display& d = m_->display;
  ASSERT_TRUE(d.SetGraphicsMode(kVGA, 2));
  for (int i = 0; i < 640 * 480; ++i) d.Page(0)[i] = 4;  // red screen
  d.Touch();
  Backend* b = m_->backend();
  b->SetWindowSize(640, 480);
  m_->Present(true);
  Picture shown;
  ASSERT_TRUE(b->Capture(shown));
  ASSERT_GT(shown.width, 0);
  EXPECT_EQ(shown.pixels[static_cast<std::size_t>(shown.height / 2) * shown.width + shown.width / 2],
            0xAA0000u);

  b->PushHostKey(kHidSemicolon, 0, "ж");
  ASSERT_TRUE(WaitKey());
  EXPECT_EQ(m_->keyboard.Read(), (KeyPair{166, 0x27}));
  b->PushHostKey(kHidHome, 0, nullptr);
  ASSERT_TRUE(WaitKey());
  EXPECT_EQ(m_->keyboard.Read(), (KeyPair{0, 71}));
  b->PushHostKey(kHidA + ('x' - 'a'), kModLAlt, nullptr);
  ASSERT_TRUE(WaitKey());
  EXPECT_EQ(m_->keyboard.Read(), (KeyPair{0, 45}));
}

// A present uploads only the rows that changed; they land where they belong and the rest
// of the window keeps what it showed.
TEST_F(WindowTest, ChangedRowsAloneGoUpAndLandInPlace) {
  Display& d = m_->display;
  ASSERT_TRUE(d.SetGraphicsMode(kVGA, 2));
  for (int i = 0; i < 640 * 480; ++i) d.Page(0)[i] = 4;  // red screen
  d.Touch();
  Backend* b = m_->backend();
  b->SetWindowSize(640, 480);
  m_->Present(true);
  for (int i = 200 * 640; i < 240 * 640; ++i) d.Page(0)[i] = 1;  // a blue band
  d.TouchRows(200, 239);
  m_->Present(true);
  EXPECT_EQ(m_->Shown().runs, (std::vector<RowRun>{{200, 239}}));
  Picture shown;
  ASSERT_TRUE(b->Capture(shown));
  ASSERT_EQ(shown.width, 640);
  auto at = [&](int y) { return shown.pixels[static_cast<std::size_t>(y) * shown.width + 320]; };
  EXPECT_EQ(at(100), 0xAA0000u);
  EXPECT_EQ(at(220), 0x0000AAu);
  EXPECT_EQ(at(400), 0xAA0000u);
}

TEST_F(WindowTest, NothingChangedNothingPresented) {
  // A real clock: the rate limit is real time, and a virtual wait takes none of it.
  m_.reset();
  MachineConfig cfg;
  cfg.headless = false;
  cfg.virtualClock = false;
  m_ = std::make_unique<Machine>(cfg);
  ASSERT_TRUE(m_->display.SetGraphicsMode(kVGA, 2));
  m_->Present(true);
  const uint64_t n = m_->PresentCount();
  for (int i = 0; i < 50; ++i) m_->keyboard.Poll();
  m_->Delay(40);
  EXPECT_EQ(m_->PresentCount(), n);
  m_->display.Page(0)[0] = 1;
  m_->display.Touch();
  m_->Delay(40);  // a wait presents what changed
  EXPECT_EQ(m_->PresentCount(), n + 1);
}

TEST_F(WindowTest, TheLastTextScreenStaysUntilAKey) {
  m_->console.WriteLn("Bye");
  ASSERT_FALSE(m_->display.InGraphics());
  m_->backend()->PushHostKey(kHidSpace, 0, " ");
  m_->HoldTextScreen();  // returns once the key arrives
  Picture shown;
  ASSERT_TRUE(m_->backend()->Capture(shown));
  bool lit = false;
  for (uint32_t c : shown.pixels) lit = lit || c == 0xAAAAAAu;  // the grey text is shown
  EXPECT_TRUE(lit);
}

TEST_F(WindowTest, AWideWindowShowsThePictureAt4To3WithBars) {
  Display& d = m_->display;
  ASSERT_TRUE(d.SetGraphicsMode(kEGA, 1));  // 640x350 is stretched to 4:3
  for (int i = 0; i < 640 * 350; ++i) d.Page(0)[i] = 15;
  d.Touch();
  Backend* b = m_->backend();
  b->SetWindowSize(800, 300);
  m_->Present(true);
  Picture shown;
  ASSERT_TRUE(b->Capture(shown));
  const Rect r = FitFourByThree(shown.width, shown.height);
  ASSERT_GT(r.x, 0);
  auto at = [&](int x, int y) { return shown.pixels[static_cast<std::size_t>(y) * shown.width + x]; };
  EXPECT_EQ(at(r.x / 2, shown.height / 2), 0x000000u);         // the bar
  EXPECT_EQ(at(r.x + r.w / 2, shown.height / 2), 0xFFFFFFu);   // the picture
  EXPECT_EQ(at(r.x + r.w + (shown.width - r.x - r.w) / 2, shown.height / 2), 0x000000u);
}

TEST_F(WindowTest, AltEnterIsTheWindowsAndClosingCallsTheHook) {
  Backend* b = m_->backend();
  b->PushHostKey(kHidEnter, kModLAlt, nullptr);
  m_->Pump(0);
  EXPECT_TRUE(b->FullScreen());
  EXPECT_FALSE(m_->keyboard.Poll());  // no key for the program
  b->PushHostKey(kHidEnter, kModLAlt, nullptr);
  m_->Pump(0);
  EXPECT_FALSE(b->FullScreen());

  g_closed = false;
  m_->display.State().closeHook = [] { g_closed = true; };
  b->PushClose();
  m_->Pump(0);
  EXPECT_TRUE(g_closed);
}

}  // namespace
}  // namespace pc::test
