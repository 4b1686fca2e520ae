#pragma once
// What the fuzz targets share: each input gets a session in a sandbox of its own
// (tests/support), and a broken property aborts so that the fuzzer keeps the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "memory/vmm.h"
#include "support/testsession.h"

namespace fuzz {

namespace fs = std::filesystem;

// No mouse, no XMS unless asked, the modules started up to upTo (nullptr none); a memory
// manager that runs reports no memory errors on the screen, since nothing would answer.
inline support::SessionSetup Setup(const char* upTo, uint32_t xmsKb = 0) {
  support::SessionSetup s;
  s.mouse = false;
  s.xmsKb = xmsKb;
  s.upTo = upTo;
  s.prepare = [] { Vmm().MsgOnMemError = false; };
  return s;
}

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

}  // namespace fuzz
