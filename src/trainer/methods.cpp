#include "trainer/methods.h"

#include <optional>
#include <vector>

#include "services/error.h"
#include "services/strnum.h"
#include "trainer/teacherini.h"

bool ParseMethodList(std::string_view text, MethodSet& set) {
  const std::optional<std::vector<int>> numbers = ParseNumberList(text, 1, kMethodsMax);
  if (!numbers) return false;
  MethodSet parsed;
  for (int m = 1; m <= kMethodsMax; ++m) parsed.Wanted[m] = false;
  for (int m : *numbers) parsed.Wanted[m] = true;
  set = parsed;
  return true;
}

MethodSet ReadMethodsSetting() {
  MethodSet set;
  const ShortString text = ReadTeacherSetting(kMethodsKey, kMethodsDefault);
  if (!ParseMethodList(text.view(), set) && ErrorUnit().WriteLog)
    WriteErrorLog(0, ShortString(kBadMethodsSetting) + kMethodsKey + "=" + text.view(), "reported from module Methods");
  return set;
}

bool ReadExplainSetting() {
  return ParseYesNo(ReadTeacherSetting(kExplainKey, "No").view()).value_or(false);
}
