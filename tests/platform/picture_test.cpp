#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "platform/picture.h"

namespace pc::test {
namespace {

bool ReadPng(const std::string& path, int& w, int& h, std::vector<uint32_t>& px) {
  Picture p;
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
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) p[y * 640 + x] = static_cast<uint8_t>((x / 40) & 15);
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
  EXPECT_EQ(px[15 * 640 + 7], 0xFFFFFFu);
  EXPECT_EQ(px[8], 0x000000u);  // the next cell is blank
}

TEST_F(ScreenshotTest, AnUnwritablePathFails) {
  EXPECT_FALSE(M().Screenshot((dir_ / "missing" / "x.png").string()));
}

}  // namespace
}  // namespace pc::test
