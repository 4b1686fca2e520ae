#include "trainer/session.h"

#include <cstdio>
#include <cstdlib>

#include "dialogs/gredstr.h"
#include "dialogs/grhelp.h"
#include "dialogs/viewer.h"
#include "graphics/bgi.h"
#include "graphics/buttons.h"
#include "graphics/grlayer.h"
#include "graphics/windowsl.h"
#include "graphics/winsman.h"
#include "input/kbdevents.h"
#include "input/mouse.h"
#include "input/pagedarr.h"
#include "services/lists.h"
#include "memory/vmm.h"
#include "memory/xms.h"
#include "services/error.h"
#include "services/exitchain.h"
#include "services/files.h"
#include "services/strnum.h"
#include "shell/comface.h"
#include "shell/netmsg.h"
#include "shell/sysdlg.h"
#include "shell/textbuf.h"
#include "trainer/trainer.h"

namespace {

// Modules without a start of their own here are listed all the same, so the order stays
// visible in one place: the console is the machine's; the built-in stroked fonts and
// graphics drivers get theirs as their units come (the library registers
// its own fonts and drivers for now).
constexpr Module kModules[] = {
    {"StrNum", StrNumStart, nullptr},
    {"Console", nullptr, nullptr},
    {"Lists", ListsStart, nullptr},
    {"Files", FilesStart, FilesStop},
    {"ExitChain", ExitChainStart, ExitChainStop},
    {"Error", ErrorStart, nullptr},
    {"Mouse", MouseStart, MouseStop},
    {"Xms", XmsStart, nullptr},
    {"Vmm", VmmStart, VmmStop},
    {"PagedArrays", PagedArraysStart, nullptr},
    {"KbdEvents", KbdEventsStart, KbdEventsStop},
    {"Bgi", BgiStart, nullptr},
    {"GrLayer", GrLayerStart, GrLayerStop},
    {"WindowsL", WindowsLStart, nullptr},
    {"TextBuf", TextBufStart, TextBufStop},
    {"CtrlBreak", CtrlBreakStart, nullptr},
    {"WinsMan", InitWinsMan, WinsManStop},
    {"HelpFile", HelpReaderStart, nullptr},
    {"GrEdStr", GrEdStrStart, nullptr},
    {"Viewer", nullptr, nullptr},
    {"Network", NetMsgStart, NetMsgStop},
    {"GrHelp", GrHelpStart, GrHelpStop},
    {"Buttons", ButtonsStart, nullptr},
    {"StrokedFonts", nullptr, nullptr},
    {"VectorSnapshot", VectorSnapshotStart, VectorSnapshotStop},
    {"PanicKey", PanicKeyStart, nullptr},
    {"SelfCheckNames", SysDlgStart, SysDlgStop},
    {"ComFace", ComFaceStart, ComFaceStop},
    {"GraphicsDrivers", nullptr, nullptr},
    {kTrainerModule, SetUpTrainer, StopTrainer},
};

// The position of a module in the table. A name that is not there is a fault of the caller,
// found at once in every build rather than by starting whatever lies past the table.
std::size_t ModuleIndex(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kModules); ++i)
    if (kModules[i].name == name) return i;
  std::fprintf(stderr, "Session::StartUpTo: no module named \"%.*s\"\n", static_cast<int>(name.size()),
               name.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace

std::span<const Module> Modules() { return kModules; }

std::unique_ptr<Session> Session::Make(const pc::MachineConfig& cfg) {
  return std::unique_ptr<Session>(new Session(std::make_unique<pc::Machine>(cfg)));
}

// Can fail at two points: reading the configuration, before there is a machine, and building the
// machine itself. Either way the caller gets a null session with the message and exit code to use.
MadeSession Session::FromEnvironment(const char* argv0) {
  const pc::EnvironmentConfig env = pc::Machine::FromEnvironment(argv0);
  if (env.error) return {nullptr, env.error.message, env.error.exitCode};
  auto machine = std::make_unique<pc::Machine>(env.cfg);
  if (const pc::StartError& e = machine->Error()) return {nullptr, e.message, e.exitCode};
  return {std::unique_ptr<Session>(new Session(std::move(machine))), {}, 0};
}

Session::Session(std::unique_ptr<pc::Machine> machine) : ShellPart(std::move(machine)) {
  teacherIni.tableChecks = {MethodListValid, ImproveNameValid};
}

Session::~Session() {
  // The count drops before the stop runs, so with three modules started the first one stopped is
  // at index 2. The session's own members still exist here, since they are destroyed after this
  // body.
  while (started_ > 0) {
    const Module& m = kModules[--started_];
    if (m.stop) m.stop();
  }
}

void Session::StartUpTo(std::string_view last) {
  StartFirst(last.empty() ? std::size(kModules) : ModuleIndex(last) + 1);
}

void Session::StartToolkit() { StartFirst(ModuleIndex(kTrainerModule)); }

void Session::StartFirst(std::size_t count) {
  for (; started_ < count; ++started_)
    if (kModules[started_].start) kModules[started_].start();
}
