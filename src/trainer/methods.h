#pragma once
// The method tables: every initial-plan method and every improvement method, one line each
// (its key, number, texts, help topic, rules and own plan). Everything that lists, counts,
// stores or matches methods goes through them; adding a method is its rules' files and one
// line here. Also which initial-plan exercises a run holds and whether error boxes explain
// themselves: the teacher's [Trainer] Methods= (default 1,2: north-west, then double
// preference) and Explain=Yes (default off).
#include <span>
#include <string_view>
#include <vector>

#include "services/shortstr.h"
#include "trainer/rules.h"
#include "trainer/teacherini.h"
#include "trainer/texts.h"

inline constexpr std::string_view kMethodsDefault = "1,2";
inline constexpr TextRef kBadMethodsSetting{TextId::BadMethodsSetting};
// The improvement exercise a run holds when the teacher wants one and names none.
inline constexpr std::string_view kDefaultImproveMethod = "potentials";
inline constexpr TextRef kBadImproveSetting{TextId::BadImproveSetting};

// The numbers of the initial-plan exercises a run holds; they run in the table's order.
struct MethodSet {
  std::vector<int> Numbers = {1, 2};
  bool Has(int number) const;
  bool operator==(const MethodSet&) const = default;
};

// The tables as the program has them; a session starts with a copy (a test may add a line).
std::span<const PlanMethod> BuiltInPlanMethods();
std::span<const ImproveMethod> BuiltInImproveMethods();

struct MethodsState {
  std::vector<PlanMethod> Plan;        // by number
  std::vector<ImproveMethod> Improve;
  MethodSet Wanted;
  MethodsState();
};

MethodsState& Methods();

const PlanMethod* FindPlanMethod(std::string_view key);
const ImproveMethod* FindImproveMethod(std::string_view key);
// A method of either table by the name the journal writes; none for another name.
const MethodInfo* MethodOfJournalName(std::string_view name);

// Numbers of the table separated by commas, blanks around them allowed, in any order, at
// least one; false for anything else (and the set left as it was).
bool ParseMethodList(std::string_view text, MethodSet& set);
// The same against a table of methods.
bool ParseMethodListOf(std::span<const PlanMethod> table, std::string_view text, MethodSet& set);
// Whether Methods= can be read: against the session's table, against the built-in one.
bool MethodListValid(std::string_view text);
bool BuiltInMethodListValid(std::string_view text);
// The teacher's Methods, or the default; a list that cannot be read goes to the error log
// and the default stands.
MethodSet ReadMethodsSetting();
// Improve= names an improvement method by its key in any case (Potentials, SteppingStone):
// the method of the session's table, of the built-in one; none for another name.
const ImproveMethod* ImproveMethodNamed(std::string_view name);
bool ImproveNameValid(std::string_view name);
bool BuiltInImproveNameValid(std::string_view name);
// The teacher's Improve, or the default; a name that is no method's goes to the error log and
// the default stands.
const ImproveMethod* ReadImproveSetting();
// The teacher's Explain=Yes (any case, blanks around ignored).
bool ReadExplainSetting();
