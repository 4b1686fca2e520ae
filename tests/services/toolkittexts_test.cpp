// The toolkit's texts: every id has both, the English one without a Cyrillic letter and in
// characters the 8x8 font draws; the toolkit speaks the language the program above sets.
#include "services/toolkittexts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/vgafont.h"
#include "services/error.h"
#include "services/shortstr.h"
#include "support/sessiontest.h"

namespace {

bool IsCyrillic(uint8_t c) { return (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xF7); }

// The English text is there, printable and without Cyrillic; the Russian one is there too.
void ExpectEnglish(std::string_view english, std::string_view russian, const std::string& what) {
  EXPECT_FALSE(english.empty()) << what;
  EXPECT_FALSE(russian.empty()) << what;
  for (char ch : english) {
    const auto c = static_cast<uint8_t>(ch);
    if (c == '\r') continue;
    EXPECT_FALSE(IsCyrillic(c)) << what << ": " << english;
    EXPECT_GE(c, 0x20) << what;
    bool drawn = c == ' ';
    for (int row = 0; row < 8; ++row) drawn |= pc::kVgaFont8[c][row] != 0;
    EXPECT_TRUE(drawn) << what << ": " << ch;
  }
}

TEST(ToolkitTexts, EveryIdHasBothTextsAndTheEnglishIsEnglish) {
  for (int i = 0; i < static_cast<int>(KitText::Count); ++i) {
    const auto id = static_cast<KitText>(i);
    ExpectEnglish(Kit(Language::English, id), Kit(Language::Russian, id), "id " + std::to_string(i));
  }
  EXPECT_EQ(Kit(KitText::ErrorTitle), "~Ошибка!~"_cp);  // no session: Russian
}

using ToolkitTextsSession = support::SessionTest;

// The error unit's texts of every code, and the end-of-run line, follow the setting.
TEST_F(ToolkitTextsSession, TheErrorUnitSpeaksTheToolkitsLanguage) {
  Boot({.upTo = nullptr});
  EXPECT_EQ(ToolkitTexts().language, Language::Russian);
  EXPECT_EQ(ErrorText(2), ShortString("Файл не найден"_cp));
  EXPECT_EQ(ErrorText(9999), ShortString("Ошибка #9999"_cp));
  std::vector<ShortString> russian;
  for (int code = 0; code < 1200; ++code) russian.push_back(ErrorText(static_cast<int16_t>(code)));
  ToolkitTexts().language = Language::English;
  EXPECT_EQ(ErrorText(2), ShortString("File not found"));
  EXPECT_EQ(ErrorText(9999), ShortString("Error #9999"));
  for (int code = 0; code < 1200; ++code)
    ExpectEnglish(ErrorText(static_cast<int16_t>(code)).view(), russian[static_cast<std::size_t>(code)].view(),
                  "code " + std::to_string(code));
}

}  // namespace
