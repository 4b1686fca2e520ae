/*
 * Names a test's sandbox and runs code in a child process, handing its exit code and output back
 * through a file in that sandbox.
 */
#include "support/sessiontest.h"

#include <cstdio>
#include <cstdlib>

namespace support {

std::string TestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (info == nullptr) return "test";
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  // Parameterized tests have slashes in their names, which would split the directory name.
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

SessionTest::ChildResult SessionTest::RunChild(const std::function<void()>& body) {
  const fs::path out = box_.Root() / "child.out";
  std::error_code ec;
  fs::remove(out, ec);
  int status = 0;
  EXPECT_EXIT(
      {
        if (std::freopen(out.c_str(), "w", stdout) == nullptr) std::abort();
        M().console.State().out = stdout;
        M().console.State().ansi = false;
        body();
        std::fflush(stdout);
        std::_Exit(250);
      },
      [&status](int s) {
        // Accepts any ending and keeps the raw status for decoding below.
        status = s;
        return true;
      },
      "");
  ChildResult r;
  // A child killed by a signal matches no code, so exitCode stays -1.
  for (int c = 0; c < 256; ++c)
    if (::testing::ExitedWithCode(c)(status)) r.exitCode = c;
  r.out = ReadHostFile(out);
  return r;
}

}  // namespace support
