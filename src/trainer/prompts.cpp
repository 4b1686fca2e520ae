#include "trainer/prompts.h"

#include <string>

#include "services/strnum.h"
#include "trainer/northwest.h"

ShortString CutPromptText(std::string_view s) { return ShortString(s.substr(0, std::min(s.size(), kPromptTextMax))); }

ShortString NumberText(int32_t value) { return ShortString(std::to_string(value)); }

bool ParseNumberEntry(std::string_view text, int32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    if (v > 32768) return false;  // the editor holds 8 characters; this is plenty
  }
  if (negative) v = -v;
  if (v < -32768 || v > 32767) return false;
  value = static_cast<int32_t>(v);
  return true;
}

NumberEntryOutcome AfterNumberEdit(std::string_view text, bool escaped) {
  int32_t value = 0;
  if (!ParseNumberEntry(text, value)) return {true, 0, false};
  return {false, value, escaped};
}

ShortString QuantityMenuText(int row, int column) {
  ShortString question = ShortString("Сколько будете перевозить\rиз пункта "_cp) + NumberText(row).view() +
                         " в пункт "_cp + NumberText(column).view() + " ?";
  return ChoiceText(question, false, kQuantityItems, 8);
}

QuantityItem QuantityForItem(int returned) {
  switch (returned) {
    case 0: return {QuantityItemKind::GaveUp, -1};
    case 1:
    case 2:
    case 3: return {QuantityItemKind::Teasing, -1};
    case 4: return {QuantityItemKind::Quantity, 50};
    case 5: return {QuantityItemKind::Quantity, 100};
    case 6: return {QuantityItemKind::Quantity, 150};
    case 7: return {QuantityItemKind::Quantity, 200};
    case 8: return {QuantityItemKind::AskOther, -1};
    default: return {QuantityItemKind::Teasing, -1};  // no such button: no quantity either
  }
}

ShortString AbortVerdictText(int16_t errors) {
  if (errors == 0) return ShortString("Вы отвечали правильно -\rможете спать спокойно!"_cp);
  return ShortString("Еще не закончив,\rВы совершили\r~ошибок : "_cp) + NumberText(errors).view() + "~\r" +
         "А что было бы дальше ???\r\rТуда Вам и дорога."_cp;
}

ShortString FinishVerdictText(int16_t errors) {
  return ShortString("Вы совершили\r~ошибок : "_cp) + NumberText(errors).view() + "~";
}

ShortString SummaryText(const RangeArray<MethodResultEntry, 1, 3>& results) {
  ShortString s("ТВОЯ РАБОТА:\r\r"_cp);
  s += CenterText("МЕТОД"_cp, 22, true).view();
  s += CenterText("ОШИБОК"_cp, 4, false).view();
  s += "\r\r";
  for (int m = 1; m <= 3; ++m) {
    s += CenterText(kMethodTitles[m - 1], 22, true).view();
    s += NumToStr(results[m].MethodErrors, 4).view();
    if (results[m].MethodUnfinished) s += kUnfinishedMark;
    if (m < 3) s += '\r';
  }
  return s;
}
