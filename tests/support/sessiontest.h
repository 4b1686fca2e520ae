#pragma once
// The test fixture over a sandbox and a session: Boot makes the session (a second Boot
// makes a new one), the end of the test takes both away.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/sandbox.h"
#include "support/testsession.h"

namespace support {

// The running test's name, for sandboxes.
std::string TestName();

class SessionTest : public ::testing::Test {
 protected:
  void Boot(const SessionSetup& setup = {}) {
    session_.reset();
    session_ = std::make_unique<TestSession>(box_, setup);
  }
  void TearDown() override { session_.reset(); }

  pc::Machine& M() { return session_->M(); }
  void Play(std::string_view script) {
    const std::string error = session_->Play(script);
    ASSERT_TRUE(error.empty()) << error;
  }
  int W() { return session_->W(); }
  uint8_t Px(int x, int y) { return session_->Px(x, y); }
  std::string ConsoleOut() { return session_->ConsoleOut(); }
  fs::path Host(const std::string& name) const { return box_.Prog() / name; }

  Sandbox box_{TestName()};
  std::unique_ptr<TestSession> session_;
};

}  // namespace support
