#pragma once
// A directory of one test's (or benchmark's, or fuzz run's) own: P: in prog/, TEMP in temp/,
// C:\TEMP in ctemp/. TEMP and TMP point into it while it lives and are put back after; the
// directory goes with it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace support {

namespace fs = std::filesystem;

class Sandbox {
 public:
  // name: a word for the directory's name (its first 16 characters); a random number is added.
  explicit Sandbox(std::string_view name);
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const fs::path& Root() const { return root_; }
  fs::path Prog() const { return root_ / "prog"; }
  fs::path Temp() const { return root_ / "temp"; }
  fs::path CTemp() const { return root_ / "ctemp"; }

 private:
  fs::path root_;
  std::optional<std::string> oldTemp_, oldTmp_;
};

// The host's temporary directory as it was before any sandbox changed TEMP.
const fs::path& HostTempBase();

std::string ReadHostFile(const fs::path& p);
void WriteHostFile(const fs::path& p, std::string_view bytes);

}  // namespace support
