#pragma once
// A fresh headless machine whose program directory (P:) is a temporary directory of the
// test's own, and a way to run code that ends the process in a child.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "platform/machine.h"
#include "services/error.h"
#include "services/exitchain.h"
#include "services/files.h"
#include "services/strnum.h"

namespace svctest {

namespace fs = std::filesystem;

inline std::string ReadHostFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteHostFile(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// The host's temporary directory as it was before any test changed TEMP.
inline const fs::path& HostTempBase() {
  static const fs::path base = fs::temp_directory_path();
  return base;
}

class ServicesTest : public ::testing::Test {
 protected:
  // 21 December 1995, 14:03:09.50: odd seconds, so the log's two-second steps show.
  static constexpr pc::DosDateTime kClock{1995, 12, 21, 4, 14, 3, 9, 50};

  void SetUp() override {
    std::random_device rd;
    dir_ = HostTempBase() /
           ("oporplan-svc-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    fs::create_directories(dir_ / "prog");
    fs::create_directories(dir_ / "temp");
    pc::MachineConfig cfg;
    cfg.headless = true;
    cfg.virtualClock = true;
    cfg.clockStart = kClock;
    cfg.mouse = false;
    cfg.xmsKb = 0;
    cfg.programDir = (dir_ / "prog").string();
    machine_ = std::make_unique<pc::Machine>(cfg);
    fs::create_directories(dir_ / "ctemp");
    M().dos.SetHostTemp((dir_ / "ctemp").string());  // C:\TEMP stays inside the test too
    SetTemp((dir_ / "temp").string());
    // The console's lines go to a file of the test's own, not into the test log.
    consoleOut_ = std::fopen((dir_ / "console.out").c_str(), "w");
    if (consoleOut_ != nullptr) M().console.State().out = consoleOut_;
    M().console.State().ansi = false;
    ExitChainReset();
    ErrorReset();
    FilesReset();
    FilesStart();
  }

  void TearDown() override {
    SetTemp("");
    if (ExitChain().chain != nullptr) ListDispose(ExitChain().chain);
    if (Files().registry != nullptr) ListDisposeAll(Files().registry);
    ExitChainReset();
    ErrorReset();
    FilesReset();
    machine_.reset();
    if (consoleOut_ != nullptr) std::fclose(consoleOut_);
    consoleOut_ = nullptr;
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  pc::Machine& M() { return *machine_; }
  // The DOS name of a host path (C:\... or P:\...).
  ShortString Dos(const fs::path& host) { return ShortString(M().dos.FromHost(host.string())); }
  // TEMP and TMP (host paths) as the program sees them; empty removes the variable.
  static void SetTemp(const std::string& temp, const std::string& tmp = "") {
    SetVar("TEMP", temp);
    SetVar("TMP", tmp);
  }
  static void SetVar(const char* name, const std::string& value) {
    if (value.empty()) ::unsetenv(name);
    else ::setenv(name, value.c_str(), 1);
  }

  struct ChildResult {
    int exitCode = -1;  // -1: the child did not exit with a code (a signal, a crash)
    std::string out;    // its standard output
  };

  // Runs body in a child process whose standard output goes to a file.
  ChildResult RunChild(const std::function<void()>& body) {
    const fs::path out = dir_ / "child.out";
    std::error_code ec;
    fs::remove(out, ec);
    int status = 0;
    EXPECT_EXIT(
        {
          if (std::freopen(out.c_str(), "w", stdout) == nullptr) std::abort();
          pc::PC().console.State().out = stdout;
          pc::PC().console.State().ansi = false;
          body();
          std::fflush(stdout);
          std::_Exit(250);  // the body must end the process itself
        },
        [&status](int s) {
          status = s;
          return true;
        },
        "");
    ChildResult r;
    for (int c = 0; c < 256; ++c)
      if (::testing::ExitedWithCode(c)(status)) r.exitCode = c;
    r.out = ReadHostFile(out);
    return r;
  }

  // What the console wrote in this process so far.
  std::string ConsoleOut() {
    std::fflush(consoleOut_);
    return ReadHostFile(dir_ / "console.out");
  }

  fs::path dir_;
  std::unique_ptr<pc::Machine> machine_;
  std::FILE* consoleOut_ = nullptr;
};

}  // namespace svctest
