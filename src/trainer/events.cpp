/*
 * Passes exercise events to the registered listeners and keeps, in the session's state, the
 * running exercise with its latest error count. From that record the program's end can close an
 * undecided exercise with an ordinary End event.
 */
#include "trainer/events.h"

#include "trainer/session.h"

EventsState& Events() { return Current<Session>().events; }

void ListenToExercises(ExerciseListener listener) { Events().Listeners.push_back(listener); }

void EmitExerciseEvent(const ExerciseEvent& e) {
  EventsState& st = Events();
  // Set before the comparison below, so a Start also resets RunningErrors to its own count.
  if (e.kind == ExerciseEventKind::Start) st.Running = e.method;
  if (st.Running == e.method) {
    st.RunningErrors = e.errors;
    // Before the listeners: a program's end while they work does not end it again.
    if (e.kind == ExerciseEventKind::End) st.Running = nullptr;
  }
  for (ExerciseListener listener : st.Listeners) listener(e);
}

void Emit(ExerciseEventKind kind, const MethodInfo& method, int16_t errors, ExerciseEnd end) {
  EmitExerciseEvent({kind, &method, &Transport(), errors, end});
}

void EndRunningExercise() {
  if (const MethodInfo* running = Events().Running)
    Emit(ExerciseEventKind::End, *running, Events().RunningErrors, ExerciseEnd::StoppedSilently);
}
