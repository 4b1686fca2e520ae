// The boxes as the user sees them, pixel for pixel against pictures kept in golden/.
// OPORPLAN_UPDATE_GOLDEN=1 writes the pictures anew instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "support/boxtest.h"
#include "platform/picture.h"

namespace {

ShortString Cp(std::string_view utf8) { return ShortString(pc::Utf8ToCp866(utf8)); }

// The name serves as both the picture's file name and the test's suffix, so it must be unique and
// keep to letters, digits and underscores.
struct GoldenCase {
  const char* name;
  int mode;
  int kind;  // 0 message, 1 eight buttons, 2 confirmation
};
// Lets the test framework print a case by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const GoldenCase& c) { return os << c.name; }

class GoldenBoxTest : public BoxTest, public ::testing::WithParamInterface<GoldenCase> {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    BoxOptions o;
    o.mode = GetParam().mode;
    StartBoxes(o);
    SetYesNoTexts(Cp("~Д~а"), Cp("~Н~ет"));
    grPatternFill(8);
  }
  // The screen with the box waiting for its answer, compared with (or written to) golden/.
  void Shoot(const std::function<void()>& openBox) {
    const std::string file = std::string(GetParam().name) + ".png";
    const std::filesystem::path shot = box_.Root() / file;
    bool taken = false;
    // The picture is taken on the first waiting turn, when the box is complete; later turns leave
    // it alone.
    IdleProbe() = [&] {
      if (taken) return;
      taken = true;
      M().Present(true);
      ASSERT_TRUE(M().Screenshot(shot.string()));
    };
    // Queued before the box opens, because openBox returns only after the box has been answered.
    Play("key Esc\n");
    openBox();
    // A box that closed without a waiting turn would leave no picture to compare.
    ASSERT_TRUE(taken);
    const std::filesystem::path golden = std::filesystem::path(OPORPLAN_GOLDEN_DIR) / file;
    // Being set is enough, whatever the value: even 0 rewrites the pictures. The test then counts
    // as skipped, not passed.
    if (std::getenv("OPORPLAN_UPDATE_GOLDEN")) {
      std::filesystem::create_directories(golden.parent_path());
      std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing);
      GTEST_SKIP() << "wrote " << golden;
    }
    pc::Picture want, got;
    ASSERT_TRUE(pc::ReadPng(golden.string(), want)) << golden;
    ASSERT_TRUE(pc::ReadPng(shot.string(), got));
    // The sizes must agree before the loop, which uses one index for both pixel arrays. Differing
    // pixels are counted to give one failure instead of thousands.
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    int differ = 0;
    for (std::size_t i = 0; i < want.pixels.size(); ++i) differ += got.pixels[i] != want.pixels[i];
    EXPECT_EQ(differ, 0) << "pixels unlike " << golden;
  }
};

TEST_P(GoldenBoxTest, LooksAsKept) {
  switch (GetParam().kind) {
    case 0:
      Shoot([] { MessageBox(Cp("~Ну-ка,ну-ка...~"), Cp("~МАЛО~вато будет!")); });
      break;
    case 1:
      Shoot([] {
        ShortString t = Cp("Сколько будете перевозить ?\r");
        for (const char* b : {"~1~0", "~2~0", "~3~0", "~4~0", "~5~0", "15~0~", "за ~б~угор",
                              "\x08~П~о-другому"})
          (t += kItemMark) += Cp(b);
        ChoiceBox(Cp("Выбор"), t, 2);
      });
      break;
    default:
      Shoot([] { ConfirmBox(Cp("Внимание!"), Cp("\rПрекратить ?\r"), 1); });
      break;
  }
}

// Both modes are needed because the fixture scales the font by height: 350 lines give 55/100
// vertically, 480 lines give 81/100, so the layouts differ.
INSTANTIATE_TEST_SUITE_P(
    Pictures, GoldenBoxTest,
    ::testing::Values(GoldenCase{"message_480", VGAHi, 0}, GoldenCase{"choice8_480", VGAHi, 1},
                      GoldenCase{"confirm_480", VGAHi, 2}, GoldenCase{"message_350", VGAMed, 0},
                      GoldenCase{"choice8_350", VGAMed, 1}, GoldenCase{"confirm_350", VGAMed, 2}),
    [](const ::testing::TestParamInfo<GoldenCase>& i) { return std::string(i.param.name); });

}  // namespace
