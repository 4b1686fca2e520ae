/*
 * Every Session works over one process-wide set of host directories: it empties them, builds a
 * machine on a virtual clock over them, then resets and starts the units, so neither files nor
 * unit state pass from one input to the next. The destructor frees the lists that the exit chain
 * and file registry still hold, resets the units and drops the machine. As the directories are
 * shared, two Sessions must not be alive at once: building the second would empty the first one's
 * files.
 */
#pragma once
// A fresh headless machine for each fuzz input, with the service units started, over a
// program directory (P:) and TEMP of the process's own that each input finds empty.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "memory/lists.h"
#include "platform/machine.h"
#include "services/error.h"
#include "services/exitchain.h"
#include "services/files.h"

namespace fuzz {

namespace fs = std::filesystem;

// The process's own directory, removed when the fuzzer ends.
struct Place {
  fs::path dir;
  std::FILE* sink = nullptr;  // console lines go nowhere
  Place() {
    std::random_device rd;
    // Two random numbers keep fuzzer processes that run side by side out of each other's
    // directories.
    dir = fs::temp_directory_path() /
          ("oporplan-fuzz-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    fs::create_directories(dir / "prog");
    fs::create_directories(dir / "temp");
    fs::create_directories(dir / "ctemp");
    sink = std::fopen("/dev/null", "w");
  }
  ~Place() {
    if (sink != nullptr) std::fclose(sink);
    // With an error code a failed removal is ignored; an exception leaving a destructor would end
    // the process.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Built on the first call and destroyed at a normal exit; the abort in Fail skips that and leaves
// the directory on disk.
inline Place& Here() {
  static Place place;
  return place;
}

// Removes what lies in d but keeps d itself, since the machine is given its path. A directory that
// cannot be read ends the loop without an error.
inline void Empty(const fs::path& d) {
  std::error_code ec;
  for (auto it = fs::directory_iterator(d, ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    fs::remove_all(it->path(), ec);
}

inline void WriteHostFile(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct SessionOptions {
  uint32_t xmsKb = 0;
  std::size_t heapKb = 400;
  std::string netDir;
  std::string login;
};

class Session {
 public:
  explicit Session(const SessionOptions& o = {}) {
    Place& p = Here();
    Empty(p.dir / "prog");
    Empty(p.dir / "temp");
    Empty(p.dir / "ctemp");
    ::setenv("TEMP", (p.dir / "temp").c_str(), 1);
    ::unsetenv("TMP");
    pc::MachineConfig cfg;
    cfg.headless = true;
    cfg.virtualClock = true;
    cfg.mouse = false;
    cfg.xmsKb = o.xmsKb;
    cfg.heapKb = o.heapKb;
    cfg.programDir = (p.dir / "prog").string();
    cfg.netDir = o.netDir;
    cfg.login = o.login;
    machine_ = std::make_unique<pc::Machine>(cfg);
    machine_->dos.SetHostTemp((p.dir / "ctemp").string());
    // If /dev/null could not be opened, the console keeps the stream it already had.
    if (p.sink != nullptr) machine_->console.State().out = p.sink;
    machine_->console.State().ansi = false;
    ExitChainReset();
    ErrorReset();
    FilesReset();
    FilesStart();
    ListsStart();
  }
  ~Session() {
    // Both lists go before the resets, while the pointers to them are still at hand.
    if (ExitChain().chain != nullptr) ListDispose(ExitChain().chain);
    if (Files().registry != nullptr) ListDisposeAll(Files().registry);
    ExitChainReset();
    ErrorReset();
    FilesReset();
    machine_.reset();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  pc::Machine& M() { return *machine_; }
  fs::path Prog(const std::string& name) const { return Here().dir / "prog" / name; }

 private:
  std::unique_ptr<pc::Machine> machine_;
};

// A broken property: abort so that the fuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

}  // namespace fuzz
