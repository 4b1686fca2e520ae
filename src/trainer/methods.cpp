#include "trainer/methods.h"

#include "services/error.h"
#include "services/strnum.h"
#include "trainer/teacherini.h"

bool ParseMethodList(std::string_view text, MethodSet& set) {
  MethodSet parsed;
  for (int m = 1; m <= 3; ++m) parsed.Wanted[m] = false;
  for (;;) {
    const std::size_t comma = text.find(',');
    const ShortString item = Trim(text.substr(0, comma));
    if (item.size() != 1 || item[0] < '1' || item[0] > '3') return false;
    parsed.Wanted[item[0] - '0'] = true;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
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
