/*
 * Checks the machine's picture in two ways: as a PNG screenshot read back from disk, and as a kept
 * frame in which only changed rows are redone. The screenshot tests put known values into video
 * memory or a text cell and compare single pixels with 0xRRGGBB colours. The frame tests pass each
 * change through UpdateFrame and compare the result with a fresh ComposePicture of the same
 * machine, so a row wrongly skipped shows as a difference. They depend on the frame being carried
 * from one update to the next.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "platform/picture.h"

namespace pc::test {
namespace {

bool ReadPng(const std::string& path, int& w, int& h, std::vector<uint32_t>& px) {
  Picture p;
  // The pc:: is needed because this helper hides the outer function of the same name. On failure
  // the caller's outputs stay untouched.
  if (!pc::ReadPng(path, p)) return false;
  w = p.width;
  h = p.height;
  px = std::move(p.pixels);
  return true;
}

class ScreenshotTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The test's name in the path keeps the directories of different tests apart.
    dir_ = std::filesystem::temp_directory_path() /
           ("oporplan-shot-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    MachineTest::TearDown();
  }
  std::filesystem::path dir_;
};

TEST_F(ScreenshotTest, HeadlessShotOfKnownVideoMemoryAtTheModesResolution) {
  Display& d = M().display;
  ASSERT_TRUE(d.SetGraphicsMode(kEGA, 1));
  uint8_t* p = d.Page(0);
  // Sixteen bars of 40 pixels, one byte per pixel: x = 60 gives 60 / 40 = 1, and x = 639 gives 15.
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) p[y * 640 + x] = static_cast<uint8_t>((x / 40) & 15);
  // Set after the drawing, so the blue expected at pixel 0 shows that colours are looked up when
  // the picture is composed.
  d.SetPalette(0, 1);  // background shown blue
  const std::string path = (dir_ / "bars.png").string();
  ASSERT_TRUE(M().Screenshot(path));
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(ReadPng(path, w, h, px));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 350);
  for (int bar = 0; bar < 16; ++bar)
    EXPECT_EQ(px[349 * 640 + bar * 40 + 20], d.ColorRgb(bar)) << bar;
  EXPECT_EQ(px[0], 0x0000AAu);
}

TEST_F(ScreenshotTest, ShowsTheVisualPageNotTheActiveOne) {
  Display& d = M().display;
  ASSERT_TRUE(d.SetGraphicsMode(kVGA, 1));
  d.Page(1)[0] = 4;
  d.SetVisualPage(1);
  Picture pic = ComposePicture(M());
  EXPECT_EQ(pic.pixels[0], 0xAA0000u);
  d.SetVisualPage(0);
  pic = ComposePicture(M());
  EXPECT_EQ(pic.pixels[0], 0x000000u);
}

TEST_F(ScreenshotTest, TextModeIs640x400WithThe8x16Font) {
  M().console.TextColor(15);
  M().console.Write("\xDB");  // full block in the first cell
  const std::string path = (dir_ / "text.png").string();
  ASSERT_TRUE(M().Screenshot(path));
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(ReadPng(path, w, h, px));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 400);
  EXPECT_EQ(px[0], 0xFFFFFFu);
  // The bottom right pixel of the 8x16 cell; with the top left one it shows that the block fills
  // the cell.
  EXPECT_EQ(px[15 * 640 + 7], 0xFFFFFFu);
  EXPECT_EQ(px[8], 0x000000u);  // the next cell is blank
}

TEST_F(ScreenshotTest, AnUnwritablePathFails) {
  EXPECT_FALSE(M().Screenshot((dir_ / "missing" / "x.png").string()));
}


// ---- presenting only what changed ----

class FrameTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_TRUE(M().display.SetGraphicsMode(kVGA, 2));
    M().mouse.Reset();
  }
  // One present's update; the picture must be the whole screen as a shot shows it.
  void Update(bool cursorChanged) {
    UpdateFrame(M(), frame_, cursorChanged);
    const Picture whole = ComposePicture(M());
    ASSERT_EQ(frame_.picture.width, whole.width);
    ASSERT_EQ(frame_.picture.height, whole.height);
    ASSERT_TRUE(frame_.picture.pixels == whole.pixels);
  }
  // Both rows are included. The pixels go straight into video memory, so TouchRows has to report
  // them or the next update would skip these rows.
  void Paint(int y1, int y2, uint8_t color) {
    Display& d = M().display;
    for (int y = y1; y <= y2; ++y)
      for (int x = 0; x < d.Width(); x += 3) d.Active()[y * d.Width() + x] = color;
    d.TouchRows(y1, y2);
  }
  // Kept between updates; runs and rowsRedone describe the latest one only.
  ShownFrame frame_;
};

TEST_F(FrameTest, OnlyTheRowsWrittenAreRedone) {
  Update(false);
  EXPECT_EQ(frame_.rowsRedone, 480);  // the first picture is whole
  Paint(10, 12, 4);
  Paint(300, 301, 9);
  Update(false);
  // Runs include both ends, and the untouched rows 13 to 299 keep the two apart.
  EXPECT_EQ(frame_.runs, (std::vector<RowRun>{{10, 12}, {300, 301}}));
  Update(false);
  EXPECT_TRUE(frame_.runs.empty());
}

TEST_F(FrameTest, ThePaletteAPageFlipOrAnUnplacedWriteRedoEverything) {
  Update(false);
  M().display.SetPalette(3, 5);
  Update(false);
  EXPECT_EQ(frame_.rowsRedone, 480);
  // Touch names no rows, so the whole picture has to be redone.
  M().display.Touch();
  Update(false);
  EXPECT_EQ(frame_.rowsRedone, 480);
  ASSERT_TRUE(M().display.SetGraphicsMode(kEGA, 1));
  M().display.Page(1)[5] = 7;
  M().display.SetVisualPage(1);
  Update(false);
  // The new mode has 350 rows, so a full redo is now the single run 0 to 349.
  EXPECT_EQ(frame_.runs, (std::vector<RowRun>{{0, 349}}));
}

TEST_F(FrameTest, ACursorMoveRedoesTheRowsItLeftAndReached) {
  M().mouse.Show();
  M().mouse.SetPos(100, 50);
  Update(true);
  M().mouse.SetPos(200, 300);
  Update(true);
  // The cursor is 16 rows high: it left rows 50 to 65 and reached 300 to 315.
  EXPECT_EQ(frame_.runs, (std::vector<RowRun>{{50, 65}, {300, 315}}));
  M().mouse.Hide();
  Update(true);
  EXPECT_EQ(frame_.runs, (std::vector<RowRun>{{300, 315}}));
}

// Random writes, cursor moves, shapes and palette changes: after every update the kept
// picture is the one a shot composes whole.
TEST_F(FrameTest, RandomChangesKeepThePictureWhole) {
  // The fixed seed repeats the same sequence on every run, so a failing step can be reproduced.
  std::mt19937 rng(3);
  Update(false);
  for (int step = 0; step < 300; ++step) {
    bool cursor = false;
    switch (rng() % 6) {
      case 0: M().mouse.Show(), cursor = true; break;
      case 1: M().mouse.Hide(), cursor = true; break;
      case 2:
        // Gives x from -10 to 649 and y from -10 to 489, so the cursor also crosses the edges of
        // the 640x480 screen.
        M().mouse.SetPos(static_cast<int>(rng() % 660) - 10, static_cast<int>(rng() % 500) - 10);
        cursor = true;
        break;
      case 3:
        M().display.SetPalette(static_cast<int>(rng() % 16), static_cast<uint8_t>(rng() % 64));
        break;
      default: {
        const int y1 = static_cast<int>(rng() % 480);
        const int y2 = std::min(479, y1 + static_cast<int>(rng() % 40));
        Paint(y1, y2, static_cast<uint8_t>(rng() % 16));
      }
    }
    SCOPED_TRACE(step);
    Update(cursor);
    // A failed ASSERT inside Update only leaves Update. Stopping here keeps the first bad step as
    // the one reported.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace pc::test
