#pragma once
// The program's entry: a session with every module started, then the trainer's fixed
// sequence: set-up, the exercises on fresh problems, the summary and the closing screen.
// Everything after the module starts; ends in the closing screen and never returns.
[[noreturn]] void RunMainSequence();
// The program: command line, the emulated PC from the environment, modules, sequence.
int RunOporplan(int argc, char** argv);
