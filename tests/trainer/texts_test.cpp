// The text table: every id has its Russian text, a run speaks the language of its session,
// and a text a test brings along stays as it is.
#include "trainer/texts.h"

#include <gtest/gtest.h>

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
  EXPECT_FALSE(IsTextInAnyLanguage(TextId::StateFinished, "finished"));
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
}

}  // namespace
