/*
 * Checks the trainer's prompt texts and the decoding of what the student answers, comparing whole
 * strings byte for byte, so a changed space, tilde or line break fails a test. The tests share no
 * state and need no order, but several describe two halves of one exchange. The quantity menu's
 * button order must agree with the decoding of the button returned, and the parser's verdict on an
 * entry must agree with whether the number editor starts again. Russian literals pass through _cp,
 * so lengths and offsets count one byte per letter.
 */
#include "trainer/prompts.h"

#include <gtest/gtest.h>

#include <string>

#include "dialogs/setbox.h"
#include "support/plans.h"
#include "trainer/minelement.h"
#include "trainer/doublepref.h"
#include "trainer/northwest.h"
#include "trainer/summary.h"

namespace {

using support::Example;
using support::ExampleNorthWest;

// Makes an owning string, because the expected texts are joined with +, which a string_view does
// not offer.
std::string S(std::string_view s) { return std::string(s); }

TEST(PromptsTest, TitlesAndPromptsAreCutTo45Characters) {
  std::string long50(50, 'x');
  EXPECT_EQ(CutPromptText(long50).size(), 45u);
  EXPECT_EQ(CutPromptText(std::string(45, 'y')).size(), 45u);
  EXPECT_EQ(CutPromptText(kQuantityPrompt), kQuantityPrompt);  // 25 characters stay
  // A CP866 letter is one character.
  std::string cyr;
  // Thirty pairs make 60 bytes, so the cut at 45 falls after the first letter of the 23rd pair;
  // counting letters as two bytes would keep too few.
  for (int i = 0; i < 30; ++i) cyr += S("Щю"_cp);
  EXPECT_EQ(CutPromptText(cyr).str(), cyr.substr(0, 45));
}

TEST(PromptsTest, StartValuesBecomeDecimalTextWithoutBlanks) {
  EXPECT_EQ(NumberText(0), "0");
  EXPECT_EQ(NumberText(-25), "-25");
  EXPECT_EQ(NumberText(7), "7");
}

// One typed entry and the outcome expected of it.
struct EntryCase {
  const char* text;
  bool valid;
  // Compared only when valid is true; the 0 in the invalid rows is filler.
  int32_t value;
};

TEST(PromptsTest, EntriesAreIntegersWithinSixteenBitsOrNothing) {
  const EntryCase cases[] = {
      {"5", true, 5},          {"150", true, 150},     {"  42", true, 42},       {"-5", true, -5},
      {"+7", true, 7},         {"0", true, 0},         {"007", true, 7},         {"32767", true, 32767},
      {"-32768", true, -32768}, {" -0", true, 0},      {"32768", false, 0},      {"-32769", false, 0},
      {"99999999", false, 0},  {"", false, 0},         {"   ", false, 0},        {"-", false, 0},
      {"+", false, 0},         {"abc", false, 0},      {"5 ", false, 0},         {"5a", false, 0},
      {"1-2", false, 0},       {" - 5", false, 0},     {"1.5", false, 0},        {"--5", false, 0},
  };
  // Leading blanks are skipped but a trailing one spoils the entry: "  42" gives 42, "5 " gives
  // nothing. A sign must touch its digits, so " - 5" fails too.
  for (const EntryCase& k : cases) {
    // No value for the others: the prompt starts from 0 itself.
    EXPECT_EQ(ParseNumberEntry(k.text).value, k.valid ? std::optional<int32_t>(k.value) : std::nullopt)
        << '"' << k.text << '"';
  }
  EXPECT_EQ(ParseNumberEntry(S("пять"_cp)).value, std::nullopt);
  // Only a well-formed number can be out of range.
  EXPECT_EQ(ParseNumberEntry("32768").value, std::nullopt);
  // 32768 is one past the largest 16-bit value; the flag tells it apart from text that is no
  // number, though both lack a value.
  EXPECT_TRUE(ParseNumberEntry("32768").outOfRange);
  EXPECT_EQ(ParseNumberEntry("3276x").value, std::nullopt);
  EXPECT_FALSE(ParseNumberEntry("3276x").outOfRange);
}

// The usual box is 320 by 72, so a 301 by 65 text leaves its corners alone. A 420 by 91 text does
// not fit, and the box becomes exactly that size: 722 - 302 = 420 and 244 - 153 = 91.
TEST(PromptsTest, TheNumberPromptKeepsItsCornersWhereTheyHoldItAndGrowsElsewhere) {
  const struct {
    int maxX, maxY, outerX, outerY;
    PromptRect want;
  } cases[] = {
      {639, 349, 301, 65, {160, 96, 480, 168}},   // 640x350: as always
      {639, 479, 301, 69, {160, 96, 480, 168}},   // 640x480
      {639, 199, 301, 50, {160, 96, 480, 168}},   // 640x200
      {319, 199, 301, 50, {0, 96, 319, 168}},     // 320x200: the whole width, no more
      {1023, 767, 420, 91, {302, 153, 722, 244}}, // 1024x768: as large as its text
      {319, 199, 400, 250, {0, 0, 319, 199}},     // never beyond the screen
  };
  for (const auto& c : cases)
    EXPECT_EQ(NumberPromptRect(c.maxX, c.maxY, c.outerX, c.outerY), c.want) << c.maxX << "x" << c.maxY;
}

TEST(PromptsTest, TheQuantityMenuAsksForTheCellAndListsEightButtons) {
  // The mark separates the question from the buttons and each button from the next, while \r only
  // breaks a line inside the question.
  std::string mark(1, kItemMark);
  std::string expected = S("Сколько будете перевозить\rиз пункта 2 в пункт 3 ?"_cp) + mark + S("~М~ного"_cp) + mark +
             S("Ма~л~о"_cp) + mark + S("~С~редне"_cp) + mark + "~5~0" + mark + "~1~00" + mark + "15~0~" + mark +
             "~2~00" + mark + S("~П~о-другому"_cp);
  EXPECT_EQ(QuantityMenuText(2, 3).str(), expected);
  std::string question = S("Сколько будете перевозить\rиз пункта 7 в пункт 5 ?"_cp);
  // Taking one character more than the question proves that it ends right there, and 7 before 5
  // shows that the numbers are not put in ascending order.
  EXPECT_EQ(QuantityMenuText(7, 5).str().substr(0, question.size() + 1), question + mark);
}

TEST(PromptsTest, EachMenuItemGivesItsQuantityOrNone) {
  struct Case {
    int returned;
    QuantityItem item;
  };
  // Results 1 to 8 follow the order of the menu's buttons, so 4 is the button "50" and 8 the one
  // for another amount. Reordering the buttons means changing this mapping as well. 0 and 9 match
  // no button, and -1 stands wherever there is no quantity.
  const Case cases[] = {
      {0, {QuantityItemKind::GaveUp, -1}},   {1, {QuantityItemKind::Teasing, -1}},
      {2, {QuantityItemKind::Teasing, -1}},  {3, {QuantityItemKind::Teasing, -1}},
      {4, {QuantityItemKind::Quantity, 50}}, {5, {QuantityItemKind::Quantity, 100}},
      {6, {QuantityItemKind::Quantity, 150}}, {7, {QuantityItemKind::Quantity, 200}},
      {8, {QuantityItemKind::AskOther, -1}}, {9, {QuantityItemKind::Teasing, -1}},
  };
  for (const Case& k : cases) EXPECT_EQ(QuantityForItem(k.returned), k.item) << k.returned;
}

// Zero errors choose a different text when the exercise is aborted, but not when it is finished.
// The noun keeps one form for every count, as 1 and 12 show.
TEST(PromptsTest, VerdictsShowTheErrorCountWithoutBlanks) {
  EXPECT_EQ(AbortVerdictText(0).str(), S("Вы отвечали правильно -\rможете спать спокойно!"_cp));
  EXPECT_EQ(AbortVerdictText(12).str(),
            S("Еще не закончив,\rВы совершили\r~ошибок : 12~\rА что было бы дальше ???\r\rТуда Вам и дорога."_cp));
  EXPECT_EQ(AbortVerdictText(1).str(),
            S("Еще не закончив,\rВы совершили\r~ошибок : 1~\rА что было бы дальше ???\r\rТуда Вам и дорога."_cp));
  EXPECT_EQ(FinishVerdictText(0).str(), S("Вы совершили\r~ошибок : 0~"_cp));
  EXPECT_EQ(FinishVerdictText(12).str(), S("Вы совершили\r~ошибок : 12~"_cp));
  // A finished initial plan adds its cost, and says when it is degenerate.
  EXPECT_EQ(PlanVerdictText(2, ExampleNorthWest()).str(), S("Вы совершили\r~ошибок : 2~\rСтоимость плана: 410"_cp));
  // This plan fills 4 cells where a basic plan needs rows + columns - 1 = 5, which brings in the
  // extra line; the north-west plan above gets none.
  TransportProblem p = Example();
  MinimalElementOwnPlan(p);
  EXPECT_EQ(PlanVerdictText(0, p).str(),
            S("Вы совершили\r~ошибок : 0~\rСтоимость плана: 190\rПлан вырожденный: 4 заполненные клетки из 5"_cp));
}

TEST(PromptsTest, TheSummaryCentresTheMethodsAndMarksTheUnfinishedOne) {
  // Empty results stand for methods not practised; the third member of a result, set to true
  // below, is what turns a line into a practised one.
  std::vector<SummaryLine> results = {{kNorthWestTitle, {}}, {kDoublePreferenceTitle, {}}, {kMinimalElementTitle, {}}};
  results[0].result = {3, true, true};        // north-west stopped with Esc
  // Errors are right-aligned in 4 places and the cost in 8. Titles are centred in 20: the
  // 12-letter one gets 4 blanks on each side, the 19-letter one its single blank on the right.
  results[1].result = {0, false, true, 4120};  // double preference complete
  // Minimal element left out by the teacher: not practised, not 0 errors.
  std::string expected = S("ТВОЯ РАБОТА:\r\r"_cp) + std::string(8, ' ') + S("МЕТОД"_cp) + std::string(9, ' ') +
                         S("ОШИБОК"_cp) + S("  СТОИМОСТЬ"_cp) + "\r\r" + "    " + S("~СЕВЕРО-ЗАПАД~"_cp) + "    " +
                         "   3" + S(" не закончен!"_cp) + "\r" + S("~ДВОЙНОЕ ПРЕДПОЧТЕНИЕ~"_cp) + "   0" + "    4120" +
                         "\r" + S("~МИНИМАЛЬНЫЙ ЭЛЕМЕНТ~"_cp) + " " + S("  не выполнялся"_cp);
  EXPECT_EQ(SummaryText(results).str(), expected);
  EXPECT_EQ(HintsSummaryText(results), "");
  results[2].result = {0, false, true, 3900, 2};  // minimal element with two hints
  EXPECT_NE(SummaryText(results).str().find(S("~МИНИМАЛЬНЫЙ ЭЛЕМЕНТ~    0    3900"_cp)), std::string::npos);
  // The hints are summed over the methods, 1 + 2 = 3; with none at all the text was empty.
  results[0].result.Hints = 1;
  EXPECT_EQ(HintsSummaryText(results), "Подсказок: 3"_cp);

  // Assigning a whole result also clears the hint set just before.
  results[0].result = {0, false, true};  // ended with Alt-F10: no cost
  results[1].result = {12, true, true};
  std::string text = SummaryText(results).str();
  // The offset 26 is the title's 20 letters, its two tildes and the 4 places of the error count,
  // so the remark follows the count directly.
  EXPECT_EQ(text.find(S(" не закончен!"_cp)), text.find(S("~ДВОЙНОЕ ПРЕДПОЧТЕНИЕ~  12"_cp)) + 26);
  // The first and last occurrence coincide, so the remark appears once and the method ended
  // without a cost does not get it.
  EXPECT_EQ(text.find(S(" не закончен!"_cp)), text.rfind(S(" не закончен!"_cp)));
}

}  // namespace

namespace {

TEST(PromptsTest, ANonIntegerEntryStartsTheEditorAgainFromZero) {
  struct Case {
    const char* text;
    bool escaped;
    // In order: start again, the value, whether Esc counts, and whether the number was out of
    // range.
    NumberEntryOutcome outcome;
  };
  const Case cases[] = {
      {"150", false, {false, 150, false}},
      {"150", true, {false, 150, true}},   // Esc: the caller ignores the value
      {"0", true, {false, 0, true}},
      {"-5", false, {false, -5, false}},   // returned; the exercises ignore negative answers
      {"abc", false, {true, 0, false}},
      {"abc", true, {true, 0, false}},     // the Esc of that pass is forgotten
      {"40000", false, {true, 0, false, true}},     // beyond 16 bits: asked again, and said so
      {"-99999999", true, {true, 0, false, true}},
      {"99999999", false, {true, 0, false, true}},
      {"", false, {true, 0, false}},
  };
  // Esc survives only beside a well-formed entry within range; when the editor starts again, both
  // the value and Esc are reset, so "abc" gives the same outcome with or without it.
  for (const Case& k : cases) EXPECT_EQ(AfterNumberEdit(k.text, k.escaped), k.outcome) << k.text << " " << k.escaped;
}

}  // namespace
