#pragma once
// Where the program's drive P: lies on the host. Run from its build folder, P: is the
// executable's directory as always. An installed copy (bin/ beside share/oporplan/, or a
// directory the user cannot write) keeps each user's files in the user's data directory and
// reads its font and driver files from the installed share/oporplan/ beneath it.
#include <string>

namespace pc {

struct ProgramDirs {
  std::string exeDir;      // the executable's directory
  std::string programDir;  // host directory of P: (written)
  std::string shareDir;    // read-only files under P:; "" for none
  std::string sysConfDir;  // the system's settings directory; "" for none (build folder)
  std::string error;       // not empty: the user's data directory cannot be used, and why
};

// xdgDataHome and home are $XDG_DATA_HOME and $HOME (nullptr when unset). Creates the
// user's data directory (and its missing parents, private) when an installed copy needs it.
ProgramDirs FindProgramDirs(const std::string& exeDir, const char* xdgDataHome, const char* home);

}  // namespace pc
