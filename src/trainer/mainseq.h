#pragma once
// The program's entry: a session with every module started, then the trainer's fixed
// sequence, all in this one place: set-up, the student's name, each wanted method of the
// table on a fresh problem, the improvement, the summary and the closing screen.
// The journal and the summary listen to the exercises' events.
void ListenToExercisesOfRun();
// Everything after the module starts; ends in the closing screen and never returns.
[[noreturn]] void RunMainSequence();
// The program: command line, the emulated PC from the environment, modules, sequence.
int RunOporplan(int argc, char** argv);
