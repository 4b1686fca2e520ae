#pragma once
// The session fixture over a class's folders in the sandbox's program directory: the shared
// directory (net/, with book/ for the teacher's problem files) and the system's settings
// directory (etc/), the session booted with both.
#include <string>
#include <string_view>

#include "support/sessiontest.h"

namespace support {

// A problem file as a teacher writes one: its title, three rows of costs each with its stock,
// the demands.
inline constexpr const char* kLectureProblem =
    "# Пример 3 из лекции\n"
    "  10   2  20  11 | 15\n"
    "  12   7   9  20 | 25\n"
    "   4  14  16  18 | 10\n"
    "   5  15  15  15\n";

class SharedDirsTest : public SessionTest {
 protected:
  void SetUp() override {
    fs::create_directories(net_ / "book");
    fs::create_directories(sys_);
  }
  static void Write(const fs::path& p, std::string_view bytes) { WriteHostFile(p, bytes); }
  // The shared directory's OPORPLAN.INI holds netIni (an empty file for ""); then the boot.
  void BootWithNet(const std::string& netIni) {
    Write(net_ / "OPORPLAN.INI", netIni);
    BootOnDirs();
  }
  // A session with both directories, their files as they are.
  void BootOnDirs() {
    Boot({.configure = [this](pc::MachineConfig& cfg) {
      cfg.netDir = net_.string();
      cfg.sysConfDir = sys_.string();
    }});
  }

  fs::path net_ = box_.Prog() / "net", sys_ = box_.Prog() / "etc";
};

}  // namespace support
