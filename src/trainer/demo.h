#pragma once
// The demonstration: the program works an exercise's method on the same problem step by
// step, from the steps its line of the method tables gives: each step's table, its highlight,
// what stands beside the headers and in the cells, and its reason in a line under the table.
// Right or Space goes on, Left back, Home and End to the start and the end, Esc ends. The
// teacher's Demo= decides: No (the default) offers nothing, Yes lets the greeting offer it,
// Only gives the demonstration instead of the exercise. It counts nothing; its one record
// in the journal has the state "показ".
#include <cstddef>
#include <optional>
#include <string_view>

#include "input/kbdevents.h"
#include "trainer/problem.h"
#include "trainer/rules.h"
#include "trainer/teacherini.h"
#include "trainer/texts.h"

inline constexpr TextRef kDemoItems[2] = {TextId::DemoSolveItem, TextId::DemoShowItem};
// The strip under the table: lines of the status font.
inline constexpr int kDemoReasonLines = 3;

enum class DemoMode { No, Yes, Only };

struct DemoState {
  DemoMode Mode = DemoMode::No;
  DemoSteps Steps;
  std::size_t At = 0;
  // The plans F3 shows in a finished exercise's verdict: the student's and the method's.
  TransportProblem Student, Own;
  ShortString OwnTitle;
};

DemoState& Demo();

// Yes, No (Да, Нет) or Only (Только), any case, blanks around allowed.
std::optional<DemoMode> ParseDemoMode(std::string_view text);
// The teacher's Demo=, No when it cannot be read (the teacher's files report it).
void ReadDemoSetting();
// The exercise of the method offers or gives its demonstration.
bool DemoOffered(const MethodInfo& method);

// What a key does in the demonstration.
enum class DemoAction { None, Reselect, Next, Back, First, Last, End };
DemoAction DemoActionOf(KeyCode key);
// The step a key leads to out of count steps; at the ends it stays.
std::size_t DemoStepAfter(std::size_t at, std::size_t count, DemoAction action);
// The reason broken into lines at blanks, each at most width wide as measured.
std::vector<ShortString> ReasonLines(std::string_view reason, int width, int (*measure)(std::string_view));

// The cells where two plans of one problem differ, row by row.
std::vector<PlanCell> PlanDifferences(const TransportProblem& a, const TransportProblem& b);
// A finished exercise's verdict with the method's own plan (or the optimum) to show on F3 when
// the student's plan differs from it: the verdict's text gets its line, and while the box is
// open F3 shows the method's plan in a window over it, the cells where the student's differs
// marked, both costs under the table; any key goes back. The same plan: the box alone.
void VerdictWithOwnPlan(std::string_view title, std::string_view verdict, const TransportProblem& student,
                        const TransportProblem& own);

// The greeting of an exercise whose demonstration is offered: with Yes a choice of "Решать"
// and "Показать решение" (after the demonstration the choice again), with Only the greeting
// and then the demonstration. True when the student is to solve now. The table on screen
// is start as the exercise begins it; steps come from the method's own start.
bool GreetWithDemonstration(const MethodInfo& method, std::string_view greeting, const TransportProblem& stepsFrom);
// The demonstration of the method from a problem: the table and the status line as they
// were afterwards, and the journal's record.
void RunDemonstration(const MethodInfo& method, const TransportProblem& stepsFrom);
