/*
 * Turns the trainer's enum values into words for GoogleTest, which finds PrintTo by
 * argument-dependent lookup when it prints a value in a failure. The enum overloads each hold a
 * table of names and pass it with the value to Named, which uses the value as an index. A table
 * must therefore follow its enum's declaration order, from 0 and without gaps: an enumerator put
 * in the middle shifts the later names until the table gets its entry at the same place.
 */
#include "support/trainerprint.h"

#include <string_view>

namespace {

// The name of value v in a list written in the enum's own order.
template <class E, std::size_t N>
void Named(E v, const std::string_view (&names)[N], std::ostream* os) {
  // A value past the table prints as its number in brackets instead of reading beyond the array: 7
  // with the seven names of ExerciseAction gives (7), the sign of an enumerator that has no name
  // yet.
  const auto i = static_cast<std::size_t>(v);
  if (i < N)
    *os << names[i];
  else
    *os << "(" << i << ")";
}

}  // namespace

void PrintTo(ExerciseAction v, std::ostream* os) {
  static constexpr std::string_view kNames[] = {"None",      "Reselect",    "AskQuantity", "AskNumber",
                                                "WrongCell", "ConfirmStop", "StopSilently"};
  Named(v, kNames, os);
}

void PrintTo(AnswerVerdict v, std::ostream* os) {
  static constexpr std::string_view kNames[] = {"Ignored", "Accepted", "Completed", "NoStock", "TooMuch", "TooLittle"};
  Named(v, kNames, os);
}

void PrintTo(CellFault v, std::ostream* os) {
  static constexpr std::string_view kNames[] = {"AlreadyShipped", "NotYetDue", "ClosedRow", "ClosedColumn",
                                                "NotMinimum",     "NotLeastEstimate", "NotLargestPenalty", "NotLeastInLine", "ProhibitedRoute"};
  Named(v, kNames, os);
}

void PrintTo(ExerciseEnd v, std::ostream* os) {
  static constexpr std::string_view kNames[] = {"Completed", "Stopped", "StoppedSilently"};
  Named(v, kNames, os);
}

void PrintTo(OptimizeAction v, std::ostream* os) {
  static constexpr std::string_view kNames[] = {"None",     "Reselect", "ConfirmStop",    "StopSilently", "AskPotential",
                                                "AskTheta", "PickCell", "DeclareOptimal", "NotYet"};
  Named(v, kNames, os);
}

void PrintTo(OptimizeVerdict v, std::ostream* os) {
  static constexpr std::string_view kNames[] = {
      "Right",        "AllPotentials", "CannotYet",  "AlreadyKnown",  "WrongPotential", "BasicCell",
      "NotNegative",  "NotOptimal",    "Optimal",    "CycleStarted",  "NotOnCycle",     "OutOfOrder",
      "AlreadyMarked", "CycleClosed",  "WrongTheta", "ChooseLeaving", "WrongLeaving",   "Shifted"};
  Named(v, kNames, os);
}

void PrintTo(OptimizeStep v, std::ostream* os) {
  static constexpr std::string_view kNames[] = {"Potentials", "Estimates", "Cycle", "Theta", "Leaving"};
  Named(v, kNames, os);
}

void PrintTo(QuantityItemKind v, std::ostream* os) {
  static constexpr std::string_view kNames[] = {"GaveUp", "Teasing", "Quantity", "AskOther"};
  Named(v, kNames, os);
}

void PrintTo(TrainerHotKey v, std::ostream* os) {
  static constexpr std::string_view kNames[] = {
      "Greeting",   "ToggleSaveBack", "NextBackgroundColor", "ScreenLock",   "MemoryInfo",   "OptionsMenu",
      "QuitAtOnce", "ToggleReDrawAll", "ToggleUsePages",     "SwapOutAll",   "ClosingScreen", "VmmState",
      "ProgramCheck", "PlayDemo",     "StartRecorder",       "StopMacro"};
  Named(v, kNames, os);
}

namespace transport {

// Has to stand in namespace transport: argument-dependent lookup searches the namespace of Cost,
// so GoogleTest would not find a global overload.
void PrintTo(const Cost& c, std::ostream* os) { *os << CostText(c); }

}  // namespace transport
