#pragma once
// The services' part of a session: the states of the error log, exit chain, files and strings.
#include "platform/sessioncore.h"
#include "services/error.h"
#include "services/exitchain.h"
#include "services/files.h"

struct ServicesPart : SessionCore {
 protected:
  explicit ServicesPart(std::unique_ptr<pc::Machine> machine) : SessionCore(std::move(machine)) {
    // Until the units' states live here: each unit back at its values at load.
    ErrorReset();
    ExitChainReset();
    FilesReset();
  }
};
