#pragma once
// Which initial-plan exercises a run holds and whether error boxes explain themselves: the
// teacher's [Trainer] Methods=1,2,3 (default 1,2: north-west, then double preference) and
// Explain=Yes (default off).
#include <string_view>

#include "services/shortstr.h"
#include "trainer/teacherini.h"

inline constexpr std::string_view kMethodsDefault = "1,2";
inline constexpr std::string_view kBadMethodsSetting = "Неверный список методов в OPORPLAN.INI: "_cp;

// The exercises of a run by method number (1 north-west, 2 double preference, 3 minimal
// element); they always run in that order.
struct MethodSet {
  bool Wanted[4] = {false, true, true, false};
  bool Has(int method) const { return method >= 1 && method <= 3 && Wanted[method]; }
  bool operator==(const MethodSet&) const = default;
};

// Numbers 1 to 3 separated by commas, blanks around them allowed, in any order, at least one;
// false for anything else (and the set left as it was).
bool ParseMethodList(std::string_view text, MethodSet& set);
// The teacher's Methods, or the default; a list that cannot be read goes to the error log
// and the default stands.
MethodSet ReadMethodsSetting();
// The teacher's Explain=Yes (any case, blanks around ignored).
bool ReadExplainSetting();
