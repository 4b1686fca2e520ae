#pragma once
// GNU-style options beside the DOS switches: --help, --version and --check-class-dir DIR
// answer on standard output and end the program; any other word starting with "--" is an
// error.
#include <cstdio>

// The program's exit code when an option ends it before it starts, else -1.
int GnuOptions(int argc, const char* const* argv, std::FILE* out, std::FILE* err);
