#pragma once
// The platform's tests: a session of no module started, so that the machine stands alone
// as the units find it; a virtual clock at the machine's default time.
#include <gtest/gtest.h>

#include <string>

#include "platform/machine.h"
#include "support/sessiontest.h"

namespace pc::test {

class MachineTest : public support::SessionTest {
 protected:
  void SetUp() override {
    support::SessionSetup s;
    s.clock = MachineConfig{}.clockStart;
    s.upTo = nullptr;
    s.configure = [this](MachineConfig& cfg) { Configure(cfg); };
    Boot(s);
  }
  virtual void Configure(MachineConfig&) {}

  // Everything the console sent to its output so far.
  std::string Output() { return ConsoleOut(); }
};

}  // namespace pc::test
