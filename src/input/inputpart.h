#pragma once
// The input layer's part of a session: mouse, keyboard events and paged arrays.
#include "memory/memorypart.h"
#include "input/mouse.h"
#include "input/pagedarr.h"
#include "input/kbdevents.h"

struct InputPart : MemoryPart {
  MouseUnitState mouse;
  PagedArraysState pagedArrays;
  KbdEventsState kbd;

 protected:
  explicit InputPart(std::unique_ptr<pc::Machine> machine) : MemoryPart(std::move(machine)) {}
};
