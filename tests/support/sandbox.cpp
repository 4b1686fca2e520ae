#include "support/sandbox.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace support {

namespace {

std::optional<std::string> Var(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

void PutBack(const char* name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
}

}  // namespace

const fs::path& HostTempBase() {
  static const fs::path base = fs::temp_directory_path();
  return base;
}

Sandbox::Sandbox(std::string_view name) : oldTemp_(Var("TEMP")), oldTmp_(Var("TMP")) {
  // Short: the program sees TEMP as C: and the host path, and a DOS directory has at most
  // 67 characters with the memory manager's own directory inside.
  std::random_device rd;
  root_ = HostTempBase() /
          ("oporplan-" + std::string(name.substr(0, 16)) + "-" + std::to_string(rd()));
  fs::remove_all(root_);
  fs::create_directories(Prog());
  fs::create_directories(Temp());
  fs::create_directories(CTemp());
  ::setenv("TEMP", Temp().c_str(), 1);
  ::unsetenv("TMP");
}

Sandbox::~Sandbox() {
  PutBack("TEMP", oldTemp_);
  PutBack("TMP", oldTmp_);
  std::error_code ec;
  fs::remove_all(root_, ec);
}

std::string ReadHostFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteHostFile(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

}  // namespace support
