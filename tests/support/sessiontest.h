#pragma once
// The test fixture over a sandbox and a session: Boot makes the session (a second Boot
// makes a new one), the end of the test takes both away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/script.h"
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
  // Starts the session's modules on up to the named one (all when empty).
  void StartUpTo(std::string_view last = {}) { session_->S().StartUpTo(last); }
  void Play(std::string_view script) {
    const std::string error = session_->Play(script);
    ASSERT_TRUE(error.empty()) << error;
  }
  // Whether the script played last is used up.
  bool ScriptDone() { return M().script() == nullptr || M().script()->UsedUp(); }
  int W() { return session_->W(); }
  int H() { return M().display.Height(); }
  uint8_t Px(int x, int y) { return session_->Px(x, y); }
  // The active page whole, and the pixels of a screen rectangle row by row.
  std::vector<uint8_t> Screen() {
    const uint8_t* p = M().display.Active();
    return {p, p + static_cast<std::size_t>(W()) * H()};
  }
  std::vector<uint8_t> Area(int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> v;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) v.push_back(Px(x, y));
    return v;
  }
  // Every pixel of the screen rectangle has that colour.
  bool AllOf(int x1, int y1, int x2, int y2, int color) {
    const std::vector<uint8_t> a = Area(x1, y1, x2, y2);
    return std::all_of(a.begin(), a.end(), [color](uint8_t p) { return p == color; });
  }
  void FillScreen(int color) {
    uint8_t* p = M().display.Active();
    std::fill(p, p + static_cast<std::size_t>(W()) * H(), static_cast<uint8_t>(color));
  }
  std::string ConsoleOut() { return session_->ConsoleOut(); }
  fs::path Host(const std::string& name) const { return box_.Prog() / name; }

  struct ChildResult {
    int exitCode = -1;  // -1: the child did not exit with a code (a signal, a crash)
    std::string out;    // its standard output
  };
  // Runs body in a child process (a death test) whose standard output, the console's too,
  // goes to a file; the body must end the process itself.
  ChildResult RunChild(const std::function<void()>& body);

  Sandbox box_{TestName()};
  std::unique_ptr<TestSession> session_;
};

}  // namespace support
