// The text table: every id has its Russian text, a run speaks the language of its session,
// and a text a test brings along stays as it is.
#include "trainer/texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "graphics/bgifont.h"
#include "platform/vgafont.h"
#include "services/shortstr.h"
#include "support/sessiontest.h"
#include "trainer/exercise.h"
#include "trainer/journal.h"

namespace {

TEST(TextsTest, EveryIdHasARussianText) {
  for (int i = 0; i < static_cast<int>(TextId::Count); ++i) {
    const auto id = static_cast<TextId>(i);
    EXPECT_EQ(Text(Language::Russian, id).empty(), id == TextId::NoText) << i;
    EXPECT_TRUE(IsTextInAnyLanguage(id, Text(Language::Russian, id))) << i;
  }
  EXPECT_EQ(Text(TextId::NotYetText), "Вы еще не распределили\rпредыдущие перевозки !"_cp);  // no session: Russian
  EXPECT_TRUE(IsTextInAnyLanguage(TextId::StateFinished, "finished"));
  EXPECT_FALSE(IsTextInAnyLanguage(TextId::StateFinished, "fertig"));
}

// CP866's Cyrillic letters: А..п, р..я, Ё ё and the rest of the row.
bool IsCyrillic(uint8_t c) { return (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xF7); }

// The stroke fonts the program ships, each as the program reads it.
std::vector<std::pair<std::string, bgifont::StrokeFont>> StrokeFonts() {
  std::vector<std::pair<std::string, bgifont::StrokeFont>> fonts;
  for (const auto& e : std::filesystem::directory_iterator(OPORPLAN_FONT_DIR)) {
    if (e.path().extension() != ".VRL") continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    bgifont::StrokeFont font;
    if (bgifont::Parse(bytes, font) == bgifont::kOk) fonts.emplace_back(e.path().filename().string(), font);
  }
  return fonts;
}

// Every id has its English text: there, without a Cyrillic letter, and every character is
// one each font draws (the bitmap fonts' glyph is not blank, every stroke font has it).
TEST(TextsTest, EveryIdHasAnEnglishTextEveryFontDraws) {
  const auto fonts = StrokeFonts();
  ASSERT_GE(fonts.size(), 5u);
  auto blank = [](const uint8_t* rows, int n) {
    for (int i = 0; i < n; ++i)
      if (rows[i] != 0) return false;
    return true;
  };
  for (int i = 0; i < static_cast<int>(TextId::Count); ++i) {
    const auto id = static_cast<TextId>(i);
    const std::string_view text = Text(Language::English, id);
    EXPECT_EQ(text.empty(), id == TextId::NoText) << i;
    for (char ch : text) {
      const auto c = static_cast<uint8_t>(ch);
      if (c == '\r') continue;
      EXPECT_FALSE(IsCyrillic(c)) << i << " " << text;
      ASSERT_GE(c, 0x20) << i << " " << text;
      if (c == ' ') continue;
      EXPECT_FALSE(blank(pc::kVgaFont8[c], 8) || blank(pc::kVgaFont14[c], 14) || blank(pc::kVgaFont16[c], 16)) << i << " " << ch;
      for (const auto& [name, font] : fonts) EXPECT_TRUE(font.glyphs[c].present) << name << " " << i << " " << ch;
    }
  }
}

using TextsSessionTest = support::SessionTest;

TEST_F(TextsSessionTest, ARunSpeaksItsSessionsLanguageAndAFixedTextStays) {
  Boot({.upTo = nullptr});
  EXPECT_EQ(Texts().language, Language::Russian);
  EXPECT_EQ(std::string_view(kStateFinished), Text(Texts().language, TextId::StateFinished));
  const TextRef fixed("~ЮГО-ВОСТОК~"_cp);
  EXPECT_EQ(fixed.view(), "~ЮГО-ВОСТОК~"_cp);
  // The journal's header is the table's, word for word as it has always been written.
  EXPECT_EQ(kJournalHeader[kJcDate].view(), "Дата"_cp);
  EXPECT_EQ(kJournalHeader[kJcLogin].view(), "Логин"_cp);
  Texts().language = Language::English;
  EXPECT_EQ(std::string_view(kStateFinished), "finished");
  EXPECT_EQ(fixed.view(), "~ЮГО-ВОСТОК~"_cp);
}

}  // namespace
