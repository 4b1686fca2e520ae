/*
 * Holds the constant tables of plan and improvement methods and answers the questions asked of
 * them: which method has this key, this journal name or this number. Each session works on its own
 * copy, reached through Methods(), while the BuiltIn functions read the constants directly. The
 * teacher's settings are read here too, by parsers that report failure and readers that then log
 * it and fall back to a default.
 */
#include "trainer/methods.h"

#include <algorithm>
#include <string>

#include "services/error.h"
#include "services/strnum.h"
#include "trainer/demosteps.h"
#include "trainer/doublepref.h"
#include "trainer/minelement.h"
#include "trainer/northwest.h"
#include "trainer/optimize.h"
#include "trainer/bridge.h"
#include "trainer/russell.h"
#include "trainer/vogel.h"
#include "trainer/session.h"
#include "trainer/steppingstone.h"
#include "transport/potentials.h"
#include "trainer/teacherini.h"
#include "trainer/trainer.h"
#include "trainer/texts.h"

namespace {

// The optimum from the plan given; a few dozen iterations at most on these sizes.
void PotentialsOptimum(TransportProblem& p) {
  // The solver works on its own plan type: the problem's plan is converted, improved in place and
  // then written back.
  transport::Plan plan = AsPlan(p);
  transport::OptimizePlan(AsProblem(p), plan, 1000);
  TakePlan(p, plan);
}

// key, journal name, title, view label, help topic, own plan, starts from a plan, demonstration;
// number, greeting, rules.
const PlanMethod kPlanMethods[] = {
    {{"northwest", "СЕВЕРО-ЗАПАД"_cp, kNorthWestTitle, TextId::NorthWestLabel, kHelpNorthWestTopic, NorthWestOwnPlan, false,
      NorthWestDemo},
     1, kNorthWestGreeting, kNorthWestRules},
    {{"doublepref", "ДВОЙНОЕ ПРЕДПОЧТЕНИЕ"_cp, kDoublePreferenceTitle, TextId::DoublePreferenceLabel, kHelpDoublePreferenceTopic,
      DoublePreferenceOwnPlan, false, DoublePreferenceDemo},
     2, kDoublePreferenceGreeting, kDoublePreferenceRules},
    {{"minelement", "МИНИМАЛЬНЫЙ ЭЛЕМЕНТ"_cp, kMinimalElementTitle, TextId::MinimalElementLabel, kHelpMinimalElementTopic,
      MinimalElementOwnPlan, false, MinimalElementDemo},
     3, kMinimalElementGreeting, kMinimalElementRules},
    {{"vogel", "АППРОКСИМАЦИЯ ФОГЕЛЯ"_cp, kVogelTitle, TextId::VogelLabel, kHelpVogelTopic, VogelOwnPlan, false, VogelDemo},
     4, kVogelGreeting, kVogelRules},
    {{"russell", "МЕТОД РАССЕЛА"_cp, kRussellTitle, TextId::RussellLabel, kHelpRussellTopic, RussellOwnPlan, false, RussellDemo},
     5, kRussellGreeting, kRussellRules},
};

const ImproveMethod kImproveMethods[] = {
    {{"potentials", "ПОТЕНЦИАЛЫ"_cp, kOptimizeTitle, TextId::PotentialsLabel, kHelpPotentialsTopic, PotentialsOptimum, true,
      PotentialsDemo}, RunOptimize},
    {{"steppingstone", "РАСПРЕДЕЛИТЕЛЬНЫЙ МЕТОД"_cp, kStoneTitle, TextId::StoneLabel, kHelpSteppingStoneTopic, StoneOptimum, true,
      SteppingStoneDemo}, RunSteppingStone},
};

// What a station of either language wrote.
bool IsJournalNameOf(const MethodInfo& m, std::string_view name) {
  // Casting the counter relies on the Language values running from 0 without gaps.
  for (int l = 0; l < kLanguageCount; ++l)
    if (IsJournalMethodName(m, static_cast<Language>(l), name)) return true;
  return false;
}

}  // namespace

bool MethodSet::Has(int number) const {
  return std::find(Numbers.begin(), Numbers.end(), number) != Numbers.end();
}

std::span<const PlanMethod> BuiltInPlanMethods() { return kPlanMethods; }

std::span<const ImproveMethod> BuiltInImproveMethods() { return kImproveMethods; }

// Copies both tables; Wanted starts as methods 1 and 2 until the main sequence stores the
// teacher's choice. The finders return pointers into these vectors, so adding a line to a table
// can leave earlier pointers dangling.
MethodsState::MethodsState()
    : Plan(std::begin(kPlanMethods), std::end(kPlanMethods)),
      Improve(std::begin(kImproveMethods), std::end(kImproveMethods)) {}

MethodsState& Methods() { return Current<Session>().methods; }

const PlanMethod* FindPlanMethod(std::string_view key) {
  for (const PlanMethod& m : Methods().Plan)
    if (m.info.key == key) return &m;
  return nullptr;
}

// Matches the key exactly, letter case included; text typed by a teacher goes through
// ImproveMethodNamed instead.
const ImproveMethod* FindImproveMethod(std::string_view key) {
  for (const ImproveMethod& m : Methods().Improve)
    if (m.info.key == key) return &m;
  return nullptr;
}

const MethodInfo* MethodOfJournalName(std::string_view name) {
  for (const PlanMethod& m : Methods().Plan)
    if (IsJournalNameOf(m.info, name)) return &m.info;
  for (const ImproveMethod& m : Methods().Improve)
    if (IsJournalNameOf(m.info, name)) return &m.info;
  return nullptr;
}

bool ParseMethodList(std::string_view text, MethodSet& set) { return ParseMethodListOf(Methods().Plan, text, set); }

bool MethodListValid(std::string_view text) {
  MethodSet set;
  return ParseMethodList(text, set);
}

// Needs no session: the command line's ini check is given this function before a session is made,
// when Methods() could not be used yet.
bool BuiltInMethodListValid(std::string_view text) {
  MethodSet set;
  return ParseMethodListOf(BuiltInPlanMethods(), text, set);
}

bool ParseMethodListOf(std::span<const PlanMethod> table, std::string_view text, MethodSet& set) {
  MethodSet parsed;
  // A fresh MethodSet already holds 1 and 2; without the clear, "3" would be read as 1, 2 and 3.
  parsed.Numbers.clear();
  for (;;) {
    const std::size_t comma = text.find(',');
    const ShortString item = Trim(text.substr(0, comma));
    // Only a number as the table writes it: "01" is no method.
    const auto named = std::find_if(table.begin(), table.end(), [&](const PlanMethod& m) {
      return item.view() == std::to_string(m.number);
    });
    // An empty item matches no number, so an empty text, "1,,2" and "1," all fail here. The
    // caller's set is still untouched, because only the local one has been filled.
    if (named == table.end()) return false;
    if (!parsed.Has(named->number)) parsed.Numbers.push_back(named->number);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  // Sorting makes equal choices compare equal however they were typed: "3, 1,3" is gathered as 3,
  // 1 and ends as 1, 3.
  std::sort(parsed.Numbers.begin(), parsed.Numbers.end());
  set = parsed;
  return true;
}

MethodSet ReadMethodsSetting() {
  MethodSet set;
  const ShortString text = ReadTeacherSetting(kMethodsKey, kMethodsDefault);
  // The parse stands first so that it runs even with logging off. When it fails, the set keeps the
  // 1, 2 of its member initializer, which therefore has to agree with kMethodsDefault.
  if (!ParseMethodList(text.view(), set) && ErrorUnit().WriteLog)
    WriteErrorLog(0, ShortString(kBadMethodsSetting) + kMethodsKey + "=" + text.view(), "reported from module Methods");
  return set;
}

namespace {

// Upper-cases both sides and trims only the name, so " SteppingStone " finds the key
// "steppingstone".
bool NamesKey(std::string_view name, std::string_view key) { return UpCaseStr(Trim(name).view()) == UpCaseStr(key); }

}  // namespace

const ImproveMethod* ImproveMethodNamed(std::string_view name) {
  for (const ImproveMethod& m : Methods().Improve)
    if (NamesKey(name, m.info.key)) return &m;
  return nullptr;
}

bool ImproveNameValid(std::string_view name) { return ImproveMethodNamed(name) != nullptr; }

// The counterpart of ImproveNameValid for use before a session exists, as in the command line's
// ini check.
bool BuiltInImproveNameValid(std::string_view name) {
  const std::span<const ImproveMethod> table = BuiltInImproveMethods();
  return std::any_of(table.begin(), table.end(), [&](const ImproveMethod& m) { return NamesKey(name, m.info.key); });
}

const ImproveMethod* ReadImproveSetting() {
  const ShortString name = ReadTeacherSetting(kImproveKey, "");
  if (!name.empty())
    if (const ImproveMethod* m = ImproveMethodNamed(name.view())) return m;
  // An empty setting takes the default silently; only a name that matched no method is logged.
  if (!name.empty() && ErrorUnit().WriteLog)
    WriteErrorLog(0, ShortString(kBadImproveSetting) + kImproveKey + "=" + name.view(), "reported from module Methods");
  // Null only if the session's table has no entry with the default key; the main sequence then
  // skips the improvement, so a renamed key must be changed in kDefaultImproveMethod too.
  return FindImproveMethod(kDefaultImproveMethod);
}

bool ReadExplainSetting() {
  // A value that cannot be read as yes or no counts as No, and nothing is logged here.
  return ParseYesNo(ReadTeacherSetting(kExplainKey, "No").view()).value_or(false);
}
