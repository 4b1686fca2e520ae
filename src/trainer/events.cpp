#include "trainer/events.h"

#include "trainer/session.h"

EventsState& Events() { return Current<Session>().events; }

void ListenToExercises(ExerciseListener listener) { Events().Listeners.push_back(listener); }

void EmitExerciseEvent(const ExerciseEvent& e) {
  for (ExerciseListener listener : Events().Listeners) listener(e);
}

void Emit(ExerciseEventKind kind, const MethodInfo& method, int16_t errors, ExerciseEnd end) {
  EmitExerciseEvent({kind, &method, &Transport(), errors, end});
}
