#pragma once
// The program's entry: every module started in one fixed order (module starts only build
// tables, install hooks and register exit procedures), then the trainer's fixed sequence:
// set-up, the two exercises on two fresh problems, the summary and the closing screen.
#include <span>
#include <string_view>

struct ModuleStart {
  std::string_view name;
  void (*start)();  // nullptr: the module has nothing to start here
};

// Every module in the order it is started.
std::span<const ModuleStart> ModuleStarts();
// Runs the start functions of ModuleStarts in order; each module is started once per call.
void StartAllModules();
// Everything after the module starts; ends in the closing screen and never returns.
[[noreturn]] void RunMainSequence();
// The program: command line, the emulated PC from the environment, modules, sequence.
int RunOporplan(int argc, char** argv);
