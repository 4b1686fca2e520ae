#pragma once
// A fresh headless machine with a virtual clock for each test.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/machine.h"

namespace pc::test {

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MachineConfig cfg;
    cfg.clockStart = DosDateTime{2026, 12, 22, 2, 9, 0, 0, 0};
    Configure(cfg);
    m_ = std::make_unique<Machine>(cfg);
    out_ = std::tmpfile();
    m_->console.State().out = out_;
  }
  void TearDown() override {
    m_.reset();
    if (out_) std::fclose(out_);
  }
  virtual void Configure(MachineConfig&) {}

  // Everything the console sent to its output so far.
  std::string Output() {
    std::fflush(out_);
    std::string s;
    std::rewind(out_);
    int c;
    while ((c = std::fgetc(out_)) != EOF) s.push_back(static_cast<char>(c));
    return s;
  }

  Machine& M() { return *m_; }
  std::unique_ptr<Machine> m_;
  std::FILE* out_ = nullptr;
};

}  // namespace pc::test
