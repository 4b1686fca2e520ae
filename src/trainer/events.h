#pragma once
// What an exercise tells the rest of the run: its start, each right step, each wrong cell,
// each wrong quantity, each hint and its end with how it ended. The exercises only emit;
// the journal and the summary listen, so nothing is counted where boxes are drawn.
#include <cstdint>
#include <vector>

#include "trainer/problem.h"
#include "trainer/rules.h"

enum class ExerciseEventKind { Start, RightStep, WrongCell, WrongQuantity, Hint, End };

struct ExerciseEvent {
  ExerciseEventKind kind;
  const MethodInfo* method;
  const TransportProblem* table;  // the table as it stands
  int16_t errors = 0;             // counted so far; at the end all of them
  ExerciseEnd end = ExerciseEnd::Completed;  // how it ended (End only)
};

using ExerciseListener = void (*)(const ExerciseEvent& e);

struct EventsState {
  std::vector<ExerciseListener> Listeners;  // called in the order they came
  // The exercise that has started and not ended yet, and its errors so far: what the end of
  // the program in its middle records.
  const MethodInfo* Running = nullptr;
  int16_t RunningErrors = 0;
};

EventsState& Events();

void ListenToExercises(ExerciseListener listener);
// The event goes to every listener.
void EmitExerciseEvent(const ExerciseEvent& e);
// The shorthand of the exercises: an event of the method at the current table.
void Emit(ExerciseEventKind kind, const MethodInfo& method, int16_t errors = 0,
          ExerciseEnd end = ExerciseEnd::Completed);
// The program ends (Alt-X, Alt-Q) while an exercise runs undecided: its end as Alt-F10's,
// with the errors so far, at the table as it stands. Nothing once it has ended.
void EndRunningExercise();
