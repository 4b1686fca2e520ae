/*
 * Keeps a single pointer to the session: the constructor sets it, the destructor clears it, and
 * PC() reaches the machine through it, aborting with a message when it is null.
 */
#include "platform/sessioncore.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace {

SessionCore* g_session = nullptr;  // not unit state: which session the units work for

}  // namespace

SessionCore::SessionCore(std::unique_ptr<pc::Machine> machine) : machine_(std::move(machine)) {
  assert(g_session == nullptr && "one session at a time");
  g_session = this;
}

SessionCore::~SessionCore() {
  // Compared first, so a session that is not current leaves the pointer alone.
  if (g_session == this) g_session = nullptr;
}

bool HasSession() { return g_session != nullptr; }

SessionCore& CurrentSessionCore() {
  if (g_session == nullptr) {
    std::fputs("oporplan: a unit was used without a session\n", stderr);
    std::abort();
  }
  return *g_session;
}

namespace pc {

Machine& PC() { return CurrentSessionCore().machine(); }
bool HasPC() { return HasSession(); }

}  // namespace pc
