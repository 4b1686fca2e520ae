/*
 * Checks how the program is put together at start and taken down at exit: the order of its
 * modules, the hooks left after a boot, where the teacher's settings come from, and the order of
 * the exit procedures. The settings tests write INI files into the fixture's directory and call
 * LoadTeacherIni, which takes the files in; ReadTeacherSetting and readers such as
 * ReadScreenLockCode then answer from what was loaded. A changed file therefore shows only after
 * another LoadTeacherIni, and Trainer().ScreenLockCode only after another ReadScreenLockCode.
 */
#include "trainer/mainseq.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/gredstr.h"
#include "dialogs/grhelp.h"
#include "dialogs/setbox.h"
#include "dialogs/viewer.h"
#include "graphics/bgi.h"
#include "graphics/buttons.h"
#include "graphics/grlayer.h"
#include "graphics/winsman.h"
#include "input/kbdevents.h"
#include "input/mouse.h"
#include "input/pagedarr.h"
#include "memory/selfcheck.h"
#include "memory/vmm.h"
#include "memory/xms.h"
#include "platform/machine.h"
#include "services/error.h"
#include "services/exitchain.h"
#include "services/files.h"
#include "services/strnum.h"
#include "shell/comface.h"
#include "shell/ini.h"
#include "shell/netmsg.h"
#include "shell/settings.h"
#include "shell/textbuf.h"
#include "support/trainertest.h"
#include "trainer/journal.h"
#include "trainer/journalview.h"
#include "trainer/methods.h"
#include "trainer/optimize.h"
#include "trainer/problem.h"
#include "trainer/prompts.h"
#include "trainer/session.h"
#include "trainer/tableview.h"
#include "trainer/teacherini.h"
#include "trainer/trainer.h"
#include "trainer/variant.h"

namespace {

using MainSequenceTest = support::TrainerTest;

TEST_F(MainSequenceTest, ModulesStartInTheFixedOrder) {
  // The whole list is compared, so a module added, dropped, renamed or moved fails here and this
  // list has to change with the table.
  const std::vector<std::string_view> expected = {
      "StrNum",     "Console",  "Lists",        "Files",          "ExitChain", "Error",
      "Mouse",      "Xms",      "Vmm",          "PagedArrays",    "KbdEvents", "Bgi",
      "GrLayer",    "WindowsL", "TextBuf",      "CtrlBreak",      "WinsMan",   "HelpFile",
      "GrEdStr",    "Viewer",   "Network",      "GrHelp",         "Buttons",   "StrokedFonts",
      "VectorSnapshot", "PanicKey", "SelfCheckNames", "ComFace", "GraphicsDrivers",
      "Trainer"};
  std::vector<std::string_view> names;
  for (const Module& m : Modules()) names.push_back(m.name);
  EXPECT_EQ(names, expected);
}

TEST_F(MainSequenceTest, TheChoiceBarKeepsTheHelpHookInstalledBeforeIt) {
  Boot();
  // Only the default NoHelpTopic is ruled out: a later module that reset the hook during the boot
  // would bring it back and fail here.
  EXPECT_NE(Buttons().ShowHelpTopic, &NoHelpTopic);
}

TEST_F(MainSequenceTest, TheScreenLockCodeComesFromTheProgramsIniFile) {
  Boot();
  ReadScreenLockCode();
  EXPECT_EQ(Trainer().ScreenLockCode, "QWZ!");  // no file: the default stays
  std::ofstream(box_.Prog() / "OPORPLAN.INI") << "[Trainer]\r\nScreenLockCode=open sesame\r\n";
  LoadTeacherIni(nullptr);  // read once a run: a new run reads the new file
  ReadScreenLockCode();
  EXPECT_EQ(Trainer().ScreenLockCode, "open sesame");
  // The code from the file replaces the default rather than joining it, so the old default no
  // longer opens the lock.
  EXPECT_TRUE(ScreenLockOpens("open sesame"));
  EXPECT_FALSE(ScreenLockOpens("QWZ!"));
}

// The teacher's files: the shared directory's, the one beside the program, the system's.
// Each key comes from the first file that has it, else from the default.
TEST_F(MainSequenceTest, TeachersSettingsComeKeyByKeyFromTheFirstFileThatHasThem) {
  namespace fs = std::filesystem;
  const fs::path net = box_.Prog() / "net", exe = box_.Prog() / "bin", sys = box_.Prog() / "etc";
  for (const fs::path& d : {net, exe, sys}) fs::create_directories(d);
  // Boot takes the three directories through this callback, so they are in place before any
  // teacher's file is looked for.
  const auto configure = [&](pc::MachineConfig& cfg) {
    cfg.netDir = net.string();
    cfg.exeDir = exe.string();
    cfg.sysConfDir = sys.string();
  };
  Boot({.configure = configure});
  ASSERT_EQ(TeacherIniFiles().size(), 3u);
  // The three files overlap in steps, so each key has a different first holder: ScreenLockCode is
  // in all three and comes from net, Methods is in exe and sys and comes from exe, Explain is in
  // sys alone. AskName stands under [User], not [Trainer], and so yields the default, as does
  // Optimize, which no file has.
  std::ofstream(net / "OPORPLAN.INI") << "[Trainer]\r\nScreenLockCode=net\r\n";
  std::ofstream(exe / "OPORPLAN.INI") << "[Trainer]\r\nScreenLockCode=exe\r\nMethods=exe\r\n";
  std::ofstream(sys / "OPORPLAN.INI")
      << "[Trainer]\r\nScreenLockCode=sys\r\nMethods=sys\r\nExplain=sys\r\n[User]\r\nAskName=sys\r\n";
  LoadTeacherIni(nullptr);
  struct Case {
    std::string_view key;
    const char* want;
  };
  for (const Case& c : {Case{kScreenLockKey, "net"}, Case{kMethodsKey, "exe"}, Case{kExplainKey, "sys"},
                        Case{kAskNameKey, "default"}, Case{kOptimizeKey, "default"}})
    EXPECT_EQ(ReadTeacherSetting(c.key, "default"), c.want) << c.key;
  // An empty value is a value: it does not fall through to the next file.
  std::ofstream(net / "OPORPLAN.INI") << "[Trainer]\r\nMethods=\r\n";
  LoadTeacherIni(nullptr);
  EXPECT_EQ(ReadTeacherSetting(kMethodsKey, "default"), "");
  // The net file now holds only an empty Methods, so the lock code falls through to exe; the new
  // code in sys stays hidden until the exe file is removed below.
  std::ofstream(sys / "OPORPLAN.INI") << "[Trainer]\r\nScreenLockCode=class code\r\n";
  LoadTeacherIni(nullptr);
  ReadScreenLockCode();
  EXPECT_EQ(Trainer().ScreenLockCode, "exe");
  fs::remove(exe / "OPORPLAN.INI");
  LoadTeacherIni(nullptr);
  ReadScreenLockCode();
  EXPECT_EQ(Trainer().ScreenLockCode, "class code");
  // Read only: every file is as it was.
  std::ifstream in(sys / "OPORPLAN.INI", std::ios::binary);
  // The text is compared byte for byte, line ends included, so even a rewrite with the same
  // settings but other line ends would show.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[Trainer]\r\nScreenLockCode=class code\r\n");
}

// The shared directory's file is written by every station: it is opened once without
// following a link, checked on what was opened (a FIFO or a device is passed over and the
// next file answers) and read up to 64 KB, whatever its size; what was wrong is reported.
TEST_F(MainSequenceTest, TheSharedTeachersFileIsOpenedOnceAsAPlainFileAndReadUpTo64KB) {
  namespace fs = std::filesystem;
  const fs::path net = box_.Prog() / "net", exe = box_.Prog() / "bin";
  for (const fs::path& d : {net, exe}) fs::create_directories(d);
  const auto configure = [&](pc::MachineConfig& cfg) {
    cfg.netDir = net.string();
    cfg.exeDir = exe.string();
  };
  Boot({.configure = configure});
  std::ofstream(exe / "OPORPLAN.INI") << "[Trainer]\r\nScreenLockCode=exe\r\n";
  // The link's target holds a code of its own: had the link been followed, the result would be
  // "elsewhere" and not the "exe" of the next file.
  std::ofstream(box_.Prog() / "elsewhere.ini") << "[Trainer]\r\nScreenLockCode=elsewhere\r\n";
  const fs::path shared = net / "OPORPLAN.INI";
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* want;
    std::string_view problem;  // "" none
  };
  const Case cases[] = {
      {"plain", [&] { std::ofstream(shared) << "[Trainer]\r\nScreenLockCode=net\r\n"; }, "net", ""},
      {"link", [&] { fs::create_symlink(box_.Prog() / "elsewhere.ini", shared); }, "exe", kIniNotRead},
      {"FIFO", [&] { mkfifo(shared.c_str(), 0666); }, "exe", kIniNotRead},
      {"device", [&] { fs::create_symlink("/dev/zero", shared); }, "exe", kIniNotRead},
      {"3 GB", [&] {
         std::ofstream(shared) << "[Trainer]\r\nScreenLockCode=net\r\n";
         // The key sits in the first bytes and the rest is zero fill, so the cut at 64 KB still
         // yields "net". The ull suffix keeps 3 << 30 from overflowing a 32-bit int.
         fs::resize_file(shared, 3ull << 30);
       }, "net", kIniFileCut},
  };
  for (const Case& c : cases) {
    // Clears the way for the next case, since neither a link nor a FIFO can be made over an
    // existing name. Removing a link leaves its target alone.
    fs::remove(shared);
    c.make();
    // Drops the previous case's fault, so that the one injected next is at index 0 and its count
    // belongs to this case alone.
    M().dos.ClearFaults();
    // A fault that never fires counts the opens.
    M().dos.InjectFault({"OPORPLAN.INI", pc::DosOp::Open, 1000, 5});
    LoadTeacherIni(nullptr);
    // Every reader of a setting runs after the single load; one that opened a file by itself would
    // raise the count checked below.
    ChooseVariant();
    ReadScreenLockCode();
    ReadMethodsSetting();
    ReadExplainSetting();
    ReadOptimizeSetting();
    AskNameWanted();
    // Two opens: the shared file once and the one beside the program once. A file that is passed
    // over still counts as one attempt.
    EXPECT_EQ(M().dos.State().faults.at(0).seen, 2) << c.what;
    EXPECT_EQ(Trainer().ScreenLockCode, c.want) << c.what;
    const std::vector<TeacherIniProblem>& problems = TeacherIniProblems();
    if (c.problem.empty()) {
      EXPECT_TRUE(problems.empty()) << c.what;
    } else {
      // Stops the test on a wrong count, because problems[0] is read next.
      ASSERT_EQ(problems.size(), 1u) << c.what;
      // The report names the path in the shared directory, also where that path is a link to
      // something else.
      EXPECT_EQ(problems[0].file, shared.string()) << c.what;
      EXPECT_EQ(problems[0].text, c.problem) << c.what;
    }
  }
}

TEST_F(MainSequenceTest, WithoutNetworkOrInstalledCopyTheTeachersFileIsTheOneBesideTheProgram) {
  Boot();
  const std::vector<ShortString> files = TeacherIniFiles();
  ASSERT_EQ(files.size(), 1u);
  // With neither directory configured, the one name left is the DOS path on the program's drive,
  // not a host path.
  EXPECT_EQ(files[0], "P:\\OPORPLAN.INI");
}

// Names of the exit procedures this program registers, for reading the chain.
std::string ExitProcName(void* item) {
  struct Known {
    ExitProcedure proc;
    const char* name;
  };
  const Known known[] = {
      {ErrorDone, "ErrorDone"},          {MouseExitProc, "Mouse"},
      {VmmExitHook, "VmmExitHook"},      {StopKeyMacro, "KbdEvents"},
      {WriteAllTextBuffers, "TextBuf"},  {RestoreVectorSnapshot, "VectorSnapshot"},
      {WinsManExitProc, "WinsMan"},      {SaveSettingsAtExit, "SaveSettingsAtExit"},
      {RestoreAtExit, "RestoreAtExit"},  {HelpReaderExitProc, "HelpFile"},
      {GrHelpExitProc, "GrHelp"},
  };
  // The chain holds bare pointers, so a procedure is recognised by its address; one missing from
  // the table reads as "other".
  for (const Known& k : known)
    if (reinterpret_cast<void*>(k.proc) == item) return k.name;
  return "other";
}

TEST_F(MainSequenceTest, ExitProceduresRunFromTheShellBackToTheVectorSnapshot) {
  Boot();
  // The chain runs from its last position back.
  std::vector<std::string> runOrder;
  List* chain = ExitChain().chain;
  ASSERT_NE(chain, nullptr);
  // List positions count from 1, so the walk goes from count down to 1: SaveSettingsAtExit, at the
  // last position, runs first, and RestoreAtExit, at position 1, runs last.
  for (int32_t i = chain->count; i >= 1; --i) runOrder.push_back(ExitProcName(ListItem(chain, i)));
  // The panic key's keyboard-vector restore is the unit's own and runs first of those here.
  const std::vector<std::string> expected = {"SaveSettingsAtExit", "other",     "GrHelp",
                                             "HelpFile",           "WinsMan",
                                             "TextBuf",            "KbdEvents", "Mouse",
                                             "ErrorDone",          "VmmExitHook", "VectorSnapshot",
                                             "RestoreAtExit"};
  EXPECT_EQ(runOrder, expected);
}

}  // namespace
