#pragma once
// The memory layer's part of a session: XMS, the memory manager and the self-check.
#include "services/servicespart.h"
#include "memory/xms.h"
#include "memory/vmm.h"
#include "memory/selfcheck.h"

struct MemoryPart : ServicesPart {
  XmsUnitState xms;
  VmmState vmm;
  SelfCheckState selfCheck;

 protected:
  explicit MemoryPart(std::unique_ptr<pc::Machine> machine) : ServicesPart(std::move(machine)) {}
};
