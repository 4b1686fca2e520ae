#pragma once
// The memory layer's part of a session: lists, XMS, the memory manager and the self-check.
#include "services/servicespart.h"
#include "memory/xms.h"
#include "memory/vmm.h"
#include "memory/selfcheck.h"

struct MemoryPart : ServicesPart {
 protected:
  explicit MemoryPart(std::unique_ptr<pc::Machine> machine) : ServicesPart(std::move(machine)) {
    // Until the units' states live here: each unit back at its values at load.
    XmsReset();
    VmmReset();
    SelfCheckReset();
  }
};
