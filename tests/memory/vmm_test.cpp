/*
 * Exercises a memory manager that keeps blocks behind handles and moves them between a simulated
 * PC's heap, XMS and swap files in a temporary directory. A test boots the machine, starts XMS and
 * then the manager, allocates blocks under a chosen policy, forces moves, and compares
 * descriptors, status codes, heap room and the real files on the host. Disk steps report to a
 * replaceable I/O hook, so the scripted hooks count the steps, choose the answer to an injected
 * fault, or re-enter the manager in the middle of a transfer. Those hooks keep their state in
 * statics that outlive a test and have to be reset before use.
 */
#include "memory/vmm.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "input/mouse.h"
#include "memory/xms.h"
#include "platform/machine.h"
#include "services/error.h"
#include "services/exitchain.h"
#include "services/files.h"
#include "support/sessiontest.h"

namespace fs = std::filesystem;

namespace {

// Sizes of the simulated machine and settings of the manager for one start. By default the heap is
// 400 KB, or 409600 bytes, so a reserve of 65520 leaves room for several 60000-byte blocks; tests
// that want a shortage lower heapKb.
struct Options {
  std::size_t heapKb = 400;
  uint32_t xmsKb = 16384;
  uint8_t policy = kPolicyMemXmsDisk;
  int32_t reserved = 65520;
  uint16_t minReserve = 4096;
  bool msgOnMemError = false;
};

// What a test's I/O hook answers, one after another (then -1 / 1 as the VMM's own would),
// and what it saw.
struct HookScript {
  // The tests use 0 to end the program, 1 to go on and 2 to repeat the failed step. An answer is
  // used up only when a step has really failed.
  std::vector<int> answers;
  std::size_t next = 0;
  std::vector<int> codes;  // the pending code at each call
  std::vector<uint8_t> shapes;  // the mouse shape at each call
  int calls = 0;
};
// The manager's hook is a plain function without a context argument, so the script has to be
// reachable through a static.
HookScript& Hook() {
  static HookScript h;
  return h;
}
// Records first, then lets the manager's own hook collect the pending code. A result of -1 means
// the step went well and is passed on untouched, which is why a clean open or close appears in
// codes as 0 but takes nothing from answers.
int ScriptedHook() {
  HookScript& h = Hook();
  ++h.calls;
  h.shapes.push_back(MouseUnit().MouseShape);
  int own = VmmMemIOErrorFunc();  // takes the code into VmmStatus
  h.codes.push_back(Vmm().VmmStatus);
  if (own == -1) return -1;
  if (h.next < h.answers.size()) return h.answers[h.next++];
  return 1;
}

// A session with the files and the exit chain, the XMS interface started by hand (the error
// unit would turn the exit codes the tests look at into its own) and then the manager.
class VmmTest : public support::SessionTest {
 protected:
  // The script is a static shared by the whole test program; without this reset, calls and unused
  // answers of one test would leak into the next.
  void SetUp() override { Hook() = HookScript{}; }

  // Boots a fresh session, so a test may call it again in a loop to try another set of options.
  void Start(const Options& o = Options{}) {
    Below(o);
    StartVmm(o);
  }
  // Everything the manager's start needs, not the manager.
  void Below(const Options& o = Options{}) {
    support::SessionSetup s;
    s.heapKb = o.heapKb;
    s.xmsKb = o.xmsKb;
    s.clock = pc::MachineConfig{}.clockStart;
    s.upTo = "ExitChain";
    Boot(s);
    XmsStart();
  }
  // The reserve settings must be in place before VmmStart, which allocates the reserve. The policy
  // matters when a block is placed or swapped out, so tests also change it later in mid-run.
  void StartVmm(const Options& o) {
    VmmState& st = Vmm();
    st.ReservedMemory = o.reserved;
    st.MinReserve = o.minReserve;
    st.MsgOnMemError = o.msgOnMemError;
    VmmStart();
    st.MemoryPolicy = o.policy;
    // A fatal assertion inside a helper returns from the helper alone; the calling test still goes
    // on.
    ASSERT_TRUE(st.started);
  }

  pc::Heap& Heap() { return M().heap; }
  // Precondition: the DOS path must have a host counterpart, since the result is dereferenced at
  // once.
  fs::path Host(std::string_view dos) { return *M().dos.ToHost(dos); }
  fs::path SwapDir() { return Host(Vmm().ownDir); }
  // A swap file is named by the decimal handle, so handle 1 lies in 1.mem. Tests use this to
  // prepare or damage a file for a known handle.
  fs::path SwapPath(VmmHandle h) { return SwapDir() / (std::to_string(h) + ".mem"); }
  // Swap files in the own directory (beside them lies the owner record).
  int SwapFiles() {
    int n = 0;
    for (const auto& e : fs::directory_iterator(SwapDir())) n += e.path().extension() == ".mem";
    return n;
  }
  // Goes through the overload for a writable pointer, which brings a swapped block back into
  // memory as a side effect. The pointer is good until the block is next swapped out or freed, and
  // it is null when the load fails.
  uint8_t* Ptr(VmmHandle h) {
    void* p = nullptr;
    GetPtrVMM(h, p);
    return static_cast<uint8_t*>(p);
  }
  // The step of 7 runs through all 256 byte values before repeating, and the i >> 8 term makes
  // neighbouring 256-byte pages differ. With seed 3, byte 0 is 3 and byte 256 is 3 + 1792 + 1,
  // which is 4 after the cut to a byte, so data shifted by a whole page is noticed.
  static std::vector<uint8_t> Pattern(std::size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return v;
  }
  // A file that cannot be opened gives an empty vector, so a comparison with non-empty expected
  // data fails instead of throwing.
  static std::vector<uint8_t> FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  // Returns 0 when nothing could be allocated. Passing data fetches a pointer, so a block placed
  // on disk or in XMS is in memory afterwards; without data it stays where the policy put it. The
  // data must not be longer than size.
  VmmHandle Block(uint16_t size, const std::vector<uint8_t>& data = {}) {
    VmmHandle h = 0;
    AllocBlock(h, size, "TEST");
    if (h && !data.empty()) std::memcpy(Ptr(h), data.data(), data.size());
    return h;
  }
  // 255 means that the handle has no descriptor, which keeps a freed block apart from the real
  // states in a failure message.
  uint8_t State(VmmHandle h) { return DescriptorOf(h) ? DescriptorOf(h)->state : 255; }
  // Reads the 80 by 25 text screen with trailing blanks cut from each row. For a blank row the
  // search gives npos, npos + 1 is 0, and the row becomes empty. Characters stay in the screen's
  // code page, so Cyrillic text has to be compared with _cp literals.
  std::string ScreenText() {
    std::string s;
    const auto& cells = M().console.State().cells;
    for (int r = 0; r < 25; ++r) {
      std::string row;
      for (int c = 0; c < 80; ++c) row += static_cast<char>(cells[r * 80 + c].ch);
      s += row.substr(0, row.find_last_not_of(' ') + 1) + "\n";
    }
    return s;
  }

  const fs::path root_ = box_.Prog();  // P:
  const fs::path temp_ = box_.Temp();  // TEMP
};

// --- start, directory of our own, exit -------------------------------------------------

// A relative TEMP names another place after every change of directory: the swap
// directory is fixed at start.
TEST_F(VmmTest, ARelativeTempIsMadeAbsoluteAtStart) {
  // The session is brought up without the manager because TEMP and the current directory must be
  // set before VmmStart looks at them.
  Below();
  pc::Dos& dos = M().dos;
  const std::string home = dos.FromHost(box_.Root().string());
  ASSERT_EQ(dos.ChDir(home), 0);
  setenv("TEMP", "temp", 1);
  VmmStart();
  const std::string dir = Vmm().ownDir.str();
  // Guards the substr below, which needs at least a drive letter, a colon and a backslash to
  // compare.
  ASSERT_GE(dir.size(), 3u);
  EXPECT_EQ(dir.substr(1, 2), ":\\") << dir;
  EXPECT_EQ(fs::path(*dos.ToHost(dir)).parent_path(), temp_) << dir;
  Vmm().MemoryPolicy = kPolicyMemDisk;
  VmmHandle h = Block(100, Pattern(100, 4));
  // From here the relative name "temp" would lead somewhere else, so the swap-out finds its
  // directory only if the absolute path was kept.
  ASSERT_EQ(dos.ChDir(dos.FromHost(box_.Root().parent_path().string())), 0);
  SwapOutVMM(h);
  ASSERT_EQ(State(h), kVmmDisk);
  EXPECT_EQ(FileBytes(temp_ / "VMM1" / (std::to_string(h) + ".mem")), Pattern(100, 4));
  const uint8_t* p = Ptr(h);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(p, p + 100), Pattern(100, 4));
}

TEST_F(VmmTest, StartTakesTheReserveAndADirectoryOfItsOwn) {
  Start();
  const VmmState& st = Vmm();
  ASSERT_NE(st.reserve, nullptr);
  EXPECT_EQ(st.reserveSize, 65520u);
  EXPECT_FALSE(st.reserveInUse);
  EXPECT_EQ(Heap().HeapError(), &VmmHeapError);
  EXPECT_EQ(st.MemIOErrorFunc, &VmmMemIOErrorFunc);
  ASSERT_EQ(ListCount(st.directories), 1);
  // Directories are numbered from 1. The same number turns up in a descriptor's copy and location
  // and as the first argument of SwapFileLength.
  EXPECT_EQ(st.currentDir, 1u);
  EXPECT_TRUE(st.ownDirMade);
  EXPECT_EQ(st.ownDir, AddSlash(TempDir()) + "VMM1");
  EXPECT_TRUE(fs::is_directory(temp_ / "VMM1"));
  EXPECT_EQ(ExitChainCount(), 1);
}

TEST_F(VmmTest, ASecondProgramGetsAnotherDirectoryAndLeavesTheFirstAlone) {
  // Another program already runs with its swap files in VMM1.
  fs::create_directory(temp_ / "VMM1");
  std::ofstream(temp_ / "VMM1" / "1.mem") << "theirs";
  Options o;
  o.policy = kPolicyDisk;
  Start(o);
  EXPECT_EQ(SwapDir(), temp_ / "VMM2");
  VmmHandle h = Block(100);
  // Both programs now have a file called 1.mem, so only the separate directories keep them from
  // overwriting one another.
  ASSERT_EQ(h, 1);
  EXPECT_TRUE(fs::exists(temp_ / "VMM2" / "1.mem"));
  FreeBlock(h);
  VmmExitHook();
  EXPECT_FALSE(fs::exists(temp_ / "VMM2"));
  EXPECT_EQ(FileBytes(temp_ / "VMM1" / "1.mem").size(), 6u);
}

// A directory left behind by a program of this host that is gone is removed at start, and
// so is one whose owner record is empty (a full disk when it was made); one of a running
// program, of another host or without an owner record stays.
TEST_F(VmmTest, DirectoriesOfGoneProgramsAreReclaimedAtStart) {
  // Yields a process number of this host that is certainly no longer running. The wait is needed
  // because an exited child keeps its process entry until its parent collects it.
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  char host[256] = {};
  // One byte less than the array is offered, so the zero that ends the name survives even if the
  // name is cut.
  gethostname(host, sizeof host - 1);
  struct Left {
    const char* dir;
    std::string owner;  // "" no record
    bool stays;
    bool emptyRecord = false;
  };
  // An owner record holds the host name and the process number; VMM1 has a further field and must
  // be understood too. VMM3 carries the dead number under another host name, where it proves
  // nothing about that process.
  const Left left[] = {
      {"VMM1", std::string(host) + " " + std::to_string(child) + " 1", false},
      {"VMM2", std::string(host) + " " + std::to_string(getpid()), true},
      {"VMM3", "elsewhere " + std::to_string(child), true},
      {"VMM4", "", true},
      {"VMM5", std::string(host) + " " + std::to_string(child), false},
      {"VMM7", "", false, true},
  };
  for (const Left& l : left) {
    fs::create_directory(temp_ / l.dir);
    std::ofstream(temp_ / l.dir / "1.mem") << "swap";
    // Opening the stream already creates the file, so emptyRecord leaves an OWNER of zero length,
    // while VMM4 gets none at all.
    if (!l.owner.empty() || l.emptyRecord) std::ofstream(temp_ / l.dir / "OWNER") << l.owner;
  }
  // A link to a folder with a gone owner's record is not a directory of ours to empty.
  fs::create_directory(root_ / "elsewhere");
  std::ofstream(root_ / "elsewhere" / "OWNER") << host << " " << child;
  std::ofstream(root_ / "elsewhere" / "keep.txt") << "keep";
  fs::create_directory_symlink(root_ / "elsewhere", temp_ / "VMM6");
  Start();
  // Looks at the swap file and not at the directory, because VMM1 is emptied and then made again
  // by this very start.
  for (const Left& l : left) EXPECT_EQ(fs::exists(temp_ / l.dir / "1.mem"), l.stays) << l.dir;
  EXPECT_FALSE(fs::exists(temp_ / "VMM5"));
  EXPECT_FALSE(fs::exists(temp_ / "VMM7"));
  EXPECT_TRUE(fs::exists(root_ / "elsewhere" / "keep.txt"));
  // The first free number is taken, and the new directory names its owner.
  EXPECT_EQ(SwapDir(), temp_ / "VMM1");
  std::ifstream owner(temp_ / "VMM1" / "OWNER");
  std::string tag;
  std::getline(owner, tag);
  EXPECT_EQ(tag.substr(0, tag.find(' ')), host);
  VmmExitHook();
  EXPECT_FALSE(fs::exists(temp_ / "VMM1"));
}

// The owner record is written whole before the directory is used; when the disk has no
// room even for that, no directory is left that nobody could tell was left behind, and the
// temporary directory itself takes the swap files.
TEST_F(VmmTest, WithoutRoomForTheOwnerRecordNoDirectoryIsLeft) {
  Below();
  // The fault has to be set between Below and StartVmm, since the record is written during the
  // manager's start. It is written as OWNER.TMP, while a finished record is found under the name
  // OWNER.
  M().dos.InjectFault({"OWNER.TMP", pc::DosOp::Write, 1, pc::kIoDiskWrite});
  StartVmm(Options{});
  EXPECT_FALSE(Vmm().ownDirMade);
  EXPECT_FALSE(fs::exists(temp_ / "VMM1"));
  EXPECT_EQ(SwapDir(), temp_);
  VmmExitHook();
  // The exit hook may remove only a directory the manager made. Here it used the temporary
  // directory itself, which must still exist, and be empty, afterwards.
  EXPECT_TRUE(fs::is_empty(temp_));
}

// A link planted where a swap file goes is replaced, not written through.
TEST_F(VmmTest, ASwapFileIsMadeNewInsteadOfWritingThroughALink) {
  Options o;
  o.policy = kPolicyDisk;
  Start(o);
  std::ofstream(root_ / "victim.txt") << "keep";
  // The link must lie there before the block is made, so its name relies on the first handle of a
  // session being 1; the assertion on h below confirms it.
  fs::create_symlink(root_ / "victim.txt", SwapPath(1));
  VmmHandle h = Block(100, Pattern(100, 3));
  ASSERT_EQ(h, 1);
  SwapOutVMM(h);
  EXPECT_EQ(FileBytes(root_ / "victim.txt"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_FALSE(fs::is_symlink(SwapPath(1)));
  EXPECT_EQ(std::vector<uint8_t>(Ptr(h), Ptr(h) + 100), Pattern(100, 3));
  FreeBlock(h);
}

TEST_F(VmmTest, WithoutRoomForTheReserveStartReportsAShortage) {
  Options o;
  // 64 KB are 65536 bytes, just 16 more than the reserve of 65520, so the reserve cannot be had
  // once anything else lies in the heap. The manager still counts as started.
  o.heapKb = 64;
  Start(o);
  EXPECT_EQ(Vmm().reserve, nullptr);
  EXPECT_EQ(Vmm().VmmStatus, kVmmOutOfMemory);
}

TEST_F(VmmTest, TheExitHookFreesEverythingAndRemovesTheDirectory) {
  Options o;
  o.policy = kPolicyDisk;
  Start(o);
  VmmHandle a = Block(300), b = Block(500);
  // Changing the policy in mid-run gives the exit hook one block of each kind to clear: a on disk,
  // b in memory with a file left behind, and c in XMS.
  Vmm().MemoryPolicy = kPolicyXms;
  VmmHandle c = Block(700);
  ASSERT_TRUE(a && b && c);
  LoadVMM(b);  // memory, with its copy on disk
  const std::size_t freeBefore = Heap().MemAvail();
  VmmExitHook();
  EXPECT_FALSE(fs::exists(SwapDir()));
  EXPECT_TRUE(M().xms.State().blocks.empty());
  EXPECT_FALSE(Vmm().started);
  // The reserve alone would give back exactly 65520 bytes, so the strict comparison also demands
  // heap space from the blocks or their bookkeeping.
  EXPECT_GT(Heap().MemAvail(), freeBefore + 65520);  // the reserve and the blocks came back
  EXPECT_NE(Heap().HeapError(), &VmmHeapError);
}

TEST_F(VmmTest, ANormalEndRemovesTheSwapFiles) {
  Options o;
  o.policy = kPolicyDisk;
  Start(o);
  // The statement runs in a child process, so the parent's manager never learns of these blocks.
  // The file system is shared, which is how the parent can see that the child's exit cleared the
  // directory.
  EXPECT_EXIT(
      {
        Block(1000);
        Block(2000);
        M().runtime.Halt(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(fs::exists(SwapDir()));
}

// Any of the three signs of a memory-manager failure keeps the swap files for a look.
TEST_F(VmmTest, AfterAVmmFailureTheSwapFilesStay) {
  struct Case {
    const char* what;
    int16_t status, extended;
    int exitCode;
  };
  // Each row sets one sign in the manager or the error unit, or ends with the manager's code. The
  // last row ends with exit code 0, so there the extended error alone must keep the files.
  const Case cases[] = {{"status", kVmmXmsError, 0, 3},
                        {"exit code", 0, 0, kVmmOutOfMemory},
                        {"extended error", 0, kVmmBadHandle, 0}};
  for (const Case& c : cases) {
    Options o;
    o.policy = kPolicyDisk;
    Start(o);
    EXPECT_EXIT(
        {
          Block(1000);
          Vmm().VmmStatus = c.status;
          ErrorUnit().ExtendedError = c.extended;
          M().runtime.Halt(c.exitCode);
        },
        ::testing::ExitedWithCode(c.exitCode & 0xFF), "")
        << c.what;
    EXPECT_TRUE(fs::exists(SwapDir() / "1.mem")) << c.what;
    // Clears the directory so that the next round's check for 1.mem cannot be met by this round's
    // file.
    fs::remove_all(SwapDir());
  }
}

// --- handles and placement -------------------------------------------------------------

TEST_F(VmmTest, HandlesCountEveryPlacementAttempt) {
  Start();
  M().xms.State().maxHandles = 0;  // XMS has room but no handle
  VmmHandle a = Block(100);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(State(a), kVmmMemory);
  // Too big for the heap beside the reserve, smaller than XMS: XMS fails, disk takes it.
  Vmm().ReservedMemory = 400 * 1024;
  VmmHandle b = Block(20000);
  // The failed XMS attempt used up handle 2 and the disk attempt took 3. The status is 0 all the
  // same, as a later success wipes out the earlier failure.
  EXPECT_EQ(b, 3);
  EXPECT_EQ(State(b), kVmmDisk);
  EXPECT_EQ(Vmm().VmmStatus, 0);
  EXPECT_EQ(Vmm().handleCounter, 3);
  VmmHandle c = 0;
  FreeBlock(a);
  Vmm().ReservedMemory = 65520;
  AllocBlock(c, 10, "TEST");
  EXPECT_EQ(c, 4);  // never reused
}

TEST_F(VmmTest, MemXmsDiskSendsASmallerBlockToXmsAndAnEqualOneToDisk) {
  Options o;
  // Of 102400 bytes the reserve takes 65520 and at most 36880 remain, fewer than the 65520 that
  // must stay free after an allocation.
  o.heapKb = 100;  // beside the reserve nothing fits
  o.xmsKb = 10;
  Start(o);
  ASSERT_EQ(XmsLargestFree(), 10240u);
  VmmHandle equal = Block(10240);
  EXPECT_EQ(State(equal), kVmmDisk);
  VmmHandle smaller = Block(10239);
  EXPECT_EQ(State(smaller), kVmmXms);
  EXPECT_EQ(M().xms.State().blocks.size(), 1u);
  // XMS is given out in whole kilobytes, so 10239 bytes become 10240. With the two guard bytes the
  // request would be 10241 and exceed the 10 KB available, so they are not counted in it.
  EXPECT_EQ(M().xms.State().blocks.begin()->second.size(), 10240u);
}

TEST_F(VmmTest, WithoutXmsMemXmsDiskNeverChoosesXms) {
  Options o;
  o.heapKb = 100;
  o.xmsKb = 0;
  Start(o);
  // Even one byte is not smaller than an XMS of size zero, so the comparison that selects XMS
  // fails and disk is next.
  VmmHandle h = Block(1);
  EXPECT_EQ(State(h), kVmmDisk);
}

TEST_F(VmmTest, PoliciesPlaceAsTheySay) {
  struct Case {
    uint8_t policy;
    uint16_t size;
    uint8_t state;
  };
  // With 400 KB of heap about 330 KB are left beside the reserve.
  const Case cases[] = {
      {kPolicyMemory, 1000, kVmmMemory}, {kPolicyMemDisk, 1000, kVmmMemory},
      {kPolicyDisk, 1000, kVmmDisk},     {kPolicyXms, 1000, kVmmXms},
      {kPolicyMemXmsDisk, 1000, kVmmMemory},
  };
  for (const Case& c : cases) {
    Options o;
    o.policy = c.policy;
    Start(o);
    VmmHandle h = Block(c.size);
    ASSERT_NE(h, 0) << int(c.policy);
    EXPECT_EQ(State(h), c.state) << int(c.policy);
    EXPECT_EQ(CheckVMM(h), 0) << int(c.policy);
  }
}

TEST_F(VmmTest, MemDiskGoesToDiskWhenTheHeapIsShort) {
  Options o;
  o.policy = kPolicyMemDisk;
  o.heapKb = 100;
  Start(o);
  VmmHandle h = Block(100);
  EXPECT_EQ(State(h), kVmmDisk);
}

TEST_F(VmmTest, AnUnknownPolicyPlacesNothing) {
  Options o;
  o.policy = 5;
  Start(o);
  // A policy without a branch of its own must fail cleanly: handle 0 and no descriptor left in the
  // list.
  EXPECT_EQ(Block(100), 0);
  EXPECT_EQ(DescriptorCount(), 0);
}

TEST_F(VmmTest, MemoryPolicyReportsWhatIsMissing) {
  Options o;
  o.policy = kPolicyMemory;
  // 153600 bytes less the 65520 of the reserve leave about 88000. The 60000 bytes would fit there,
  // but not together with the 65520 that must stay free, so the policy check refuses them.
  o.heapKb = 150;
  Start(o);
  const int32_t avail = VmmAvail();
  VmmHandle h = Block(60000);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(Vmm().VmmStatus, kVmmOutOfMemory);
  EXPECT_EQ(Vmm().handleCounter, 0);  // nothing was tried
  EXPECT_EQ(DescriptorCount(), 0);
  // The same shortage with the message on shows the missing bytes.
  Vmm().MsgOnMemError = true;
  Vmm().HaltOnMemError = false;
  // The message waits for Enter, so the key must be queued before the allocation that triggers it.
  M().keyboard.Push({13, 0x1C});
  Block(60000);
  // The descriptor is taken before the room is measured.
  const int32_t descriptor = (sizeof(VmmDescriptor) + 7) / 8 * 8;
  // The shortfall is the size plus what must stay free (65520 + 512) less what is available. With
  // 88000 available and a descriptor of 48, for example, it would be 60000 - 87952 + 66032 =
  // 38080.
  const std::string missing = std::to_string(60000 - (avail - descriptor) + 65520 + 512);
  EXPECT_NE(ScreenText().find(std::string("Требуется еще "_cp) + missing + std::string(" байт"_cp)),
            std::string::npos)
      << ScreenText();
}

TEST_F(VmmTest, ABlockCreatedOnDiskHasItsSizeBeforeAnythingIsWritten) {
  Options o;
  o.policy = kPolicyDisk;
  Start(o);
  VmmHandle h = Block(1234);
  ASSERT_EQ(State(h), kVmmDisk);
  // The file gets its full length at creation. Without that, a first load before any write would
  // come up short and fail.
  EXPECT_EQ(fs::file_size(SwapPath(h)), 1234u);
  // For a block on disk both fields hold the number of the directory with its file. A copy of 0
  // means that there is no file.
  EXPECT_EQ(DescriptorOf(h)->copy, 1u);
  EXPECT_EQ(DescriptorOf(h)->location, 1u);
  EXPECT_EQ(CheckVMM(h), 0);
  const uint8_t* p = Ptr(h);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(p, p + 1234), std::vector<uint8_t>(1234, 0));
}

TEST_F(VmmTest, MakingTheFileLongTestsTheFreeSpace) {
  Options o;
  o.policy = kPolicyDisk;
  Start(o);
  // Installed after the start so that the recorded calls belong to the allocation alone. With no
  // answers scripted, an error is answered with 1, which is why the close still follows.
  Vmm().MemIOErrorFunc = ScriptedHook;
  const char drive = Vmm().ownDir[0];
  M().dos.SetDiskFree(drive, 500);
  VmmHandle h = Block(1000);
  // open, length change, close: the length change found no room, so there is no block,
  // and no file of the wrong length stays behind.
  ASSERT_EQ(Hook().codes.size(), 3u);
  EXPECT_EQ(Hook().codes[1], pc::kIoDiskWrite);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(Vmm().VmmStatus, pc::kIoDiskWrite);
  EXPECT_EQ(DescriptorCount(), 0);
  // The caller got handle 0, so the counter is the one way to learn which handle, and so which
  // file name, the failed attempt used.
  EXPECT_FALSE(fs::exists(SwapPath(Vmm().handleCounter)));
  M().dos.SetDiskFree(drive, -1);
}

TEST_F(VmmTest, GuardBytesFollowEveryGuardedBlock) {
  Start();
  VmmHandle h = Block(1001);
  const uint8_t* p = Ptr(h);
  EXPECT_EQ(p[1001], 'V');
  EXPECT_EQ(p[1002], 'R');
  EXPECT_TRUE(Heap().IsValid(p, 1003));
  void* q = nullptr;
  // 65518 is the largest size that still has guard bytes: the two of them bring it to 65520.
  GetMemVMM(q, 65518);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(memcmp(static_cast<uint8_t*>(q) + 65518, "VR", 2), 0);
  FreeMemVMM(q, 65518);
  EXPECT_EQ(q, nullptr);
}

TEST_F(VmmTest, FreeMemOfAPointerOutsideTheHeapSaysSo) {
  Start();
  uint8_t outside[16];
  void* p = outside;
  FreeMemVMM(p, 10);
  // The caller's pointer is cleared even though nothing was freed.
  EXPECT_EQ(p, nullptr);
  EXPECT_NE(ScreenText().find("Invalid Ptr in FreeMemVMM!"), std::string::npos);
}

TEST_F(VmmTest, TheReserveIsHandedOutWhenTheHeapIsShort) {
  Options o;
  o.heapKb = 90;
  o.policy = kPolicyDisk;
  Start(o);
  VmmHandle h = Block(30000);
  ASSERT_EQ(State(h), kVmmDisk);
  // 92160 bytes less the reserve leave at most 26640, while the load wants 30002 with guard bytes
  // and 4096 to spare (MinReserve). The heap is therefore passed over and the reserve is used.
  ASSERT_LT(Heap().MaxAvail(), 30002u + 4096);
  LoadVMM(h);
  ASSERT_EQ(State(h), kVmmMemory);
  EXPECT_EQ(DescriptorOf(h)->Address(), Vmm().reserve);
  EXPECT_TRUE(Vmm().reserveInUse);
  EXPECT_EQ(VmmAvail(), static_cast<int32_t>(Heap().MaxAvail()));
  // Pinning the reserve is refused, and the block stays swappable.
  EXPECT_EQ(PinVMM(h), kVmmNoRecord);
  EXPECT_TRUE(IsSwappable(h));
  EXPECT_EQ(CheckVMM(h), 0);
  // The reserve is a single buffer, so it has to be released when its block leaves; otherwise the
  // next shortage would find it taken.
  SwapOutVMM(h);
  EXPECT_EQ(State(h), kVmmDisk);
  EXPECT_FALSE(Vmm().reserveInUse);
}

// --- swapping ----------------------------------------------------------------------------

TEST_F(VmmTest, AnUnchangedBlockIsWrittenToDiskOnce) {
  Options o;
  o.policy = kPolicyMemDisk;
  Start(o);
  Vmm().MemIOErrorFunc = ScriptedHook;
  const auto data = Pattern(5000, 3);
  VmmHandle h = Block(5000, data);
  SwapOutVMM(h);
  ASSERT_EQ(State(h), kVmmDisk);
  EXPECT_EQ(Hook().calls, 3);  // open, write, close
  EXPECT_EQ(FileBytes(SwapPath(h)), data);
  // The pointer to const selects the read-only overload, as opposed to the one used by Ptr.
  const void* p = nullptr;
  GetPtrVMM(h, p);  // for reading only
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Hook().calls, 6);  // open, read, close
  EXPECT_EQ(DescriptorOf(h)->loads, 1u);
  // Whatever now stands in the file, an unchanged block does not write it again.
  std::ofstream(SwapPath(h), std::ios::binary | std::ios::in | std::ios::out).put('X');
  SwapOutVMM(h);
  EXPECT_EQ(State(h), kVmmDisk);
  EXPECT_EQ(Hook().calls, 6);
  EXPECT_EQ(FileBytes(SwapPath(h))[0], 'X');
}

TEST_F(VmmTest, AChangedBlockIsWrittenAgain) {
  Options o;
  o.policy = kPolicyMemDisk;
  Start(o);
  Vmm().MemIOErrorFunc = ScriptedHook;
  VmmHandle h = Block(5000, Pattern(5000, 3));
  SwapOutVMM(h);
  uint8_t* p = Ptr(h);
  ASSERT_NE(p, nullptr);
  p[4000] ^= 0x55;
  const std::vector<uint8_t> changed(p, p + 5000);
  SwapOutVMM(h);
  // Three steps each for the first write, the load and the second write. An unchanged block would
  // have stopped at 6.
  EXPECT_EQ(Hook().calls, 9);
  EXPECT_EQ(FileBytes(SwapPath(h)), changed);
  EXPECT_EQ(std::vector<uint8_t>(Ptr(h), Ptr(h) + 5000), changed);
  EXPECT_EQ(DescriptorOf(h)->loads, 2u);
}

TEST_F(VmmTest, DiskWorkShowsTheHourglassAndPutsThePreviousShapeBack) {
  Options o;
  o.policy = kPolicyMemDisk;
  Start(o);
  MouseStart();  // the mouse unit's start gives the manager its busy cursor
  ResetMouse();
  SetMouseShapeKind(kMouseHand);
  Vmm().MemIOErrorFunc = ScriptedHook;
  VmmHandle h = Block(100, Pattern(100, 1));
  SwapOutVMM(h);
  LoadVMM(h);
  // Three steps for writing and three for reading, and the cursor has to be the busy one during
  // each.
  ASSERT_EQ(Hook().shapes.size(), 6u);
  for (uint8_t s : Hook().shapes) EXPECT_EQ(s, kMouseHourglass);
  EXPECT_EQ(MouseUnit().MouseShape, kMouseHand);
}

TEST_F(VmmTest, XmsRoundTripKeepsTheDataAndTheGuardBytes) {
  Start();
  const auto data = Pattern(1001, 9);  // odd: the move takes one byte more
  VmmHandle h = Block(1001, data);
  SwapOutVMM(h);
  ASSERT_EQ(State(h), kVmmXms);
  EXPECT_EQ(M().xms.State().blocks.size(), 1u);
  const uint8_t* p = Ptr(h);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(p, p + 1001), data);
  EXPECT_EQ(CheckVMM(h), 0);
  // Unlike a swap file, which stays as a copy, the XMS block is given back as soon as its data is
  // in memory again.
  EXPECT_TRUE(M().xms.State().blocks.empty());
  EXPECT_EQ(DescriptorOf(h)->loads, 1u);
}

TEST_F(VmmTest, PinnedBlocksStayAndSwapOutAllMovesTheRest) {
  Options o;
  o.policy = kPolicyMemDisk;
  Start(o);
  VmmHandle a = Block(100), b = Block(200), c = Block(300);
  EXPECT_EQ(PinVMM(b), 0);
  EXPECT_FALSE(IsSwappable(b));
  SwapOutAll();
  EXPECT_EQ(State(a), kVmmDisk);
  EXPECT_EQ(State(b), kVmmMemory);
  EXPECT_EQ(State(c), kVmmDisk);
  UnpinVMM(b);
  EXPECT_TRUE(IsSwappable(b));
  SwapOutVMM(b);
  EXPECT_EQ(State(b), kVmmDisk);
  // An unknown handle gets a harmless answer here: not swappable, and a code from PinVMM.
  EXPECT_FALSE(IsSwappable(999));
  EXPECT_EQ(PinVMM(999), kVmmNoRecord);
}

TEST_F(VmmTest, TheHeapHookSwapsBlocksOutForAnyAllocation) {
  Start();
  std::vector<VmmHandle> blocks;
  // The fourth block still fits: after three of them about 164000 bytes are free, more than the
  // 60000 wanted plus the 65520 to be kept.
  for (int i = 0; i < 4; ++i) blocks.push_back(Block(60000, Pattern(60000, uint8_t(i))));
  for (VmmHandle h : blocks) ASSERT_EQ(State(h), kVmmMemory);
  // Someone else wants more than is free: the blocks make room. (List items sit between
  // the blocks, so the room is where a block was, not a run of several.)
  const std::size_t fillerSize = Heap().MaxAvail();
  void* filler = Heap().GetMem(fillerSize);
  ASSERT_LT(Heap().MaxAvail(), 50000u);
  void* big = Heap().GetMem(50000);
  ASSERT_NE(big, nullptr);
  int moved = 0;
  for (VmmHandle h : blocks) moved += State(h) == kVmmXms;
  // The place of one block would do for 50000 bytes, yet the hook moves all four out in one go.
  EXPECT_EQ(moved, 4);
  Heap().FreeMem(big, 50000);
  Heap().FreeMem(filler, fillerSize);
  for (int i = 0; i < 4; ++i) {
    const uint8_t* p = Ptr(blocks[i]);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 60000), Pattern(60000, uint8_t(i)));
  }
}

TEST_F(VmmTest, TheHeapHookGivesUpWhenSwappingCannotHelp) {
  Start();
  Vmm().MemoryPolicy = kPolicyMemory;
  VmmHandle h = Block(1000);
  // Two obstacles at once: the block is pinned, and the memory-only policy offers no other place.
  // The request is also larger than the 409600-byte heap, so the hook must give up rather than
  // keep retrying.
  PinVMM(h);
  EXPECT_EQ(Heap().GetMem(500000), nullptr);
  EXPECT_EQ(Vmm().VmmStatus, kVmmOutOfMemory);
  EXPECT_EQ(State(h), kVmmMemory);
}

TEST_F(VmmTest, UnusableBlocksAndUnknownHandles) {
  Start();
  // The same unknown handle gives a different code from each operation, and callers can tell them
  // apart by it.
  SwapOutVMM(77);
  EXPECT_EQ(Vmm().VmmStatus, kVmmError);
  LoadVMM(77);
  EXPECT_EQ(Vmm().VmmStatus, kVmmNil);
  VmmHandle h = 77;
  FreeBlock(h);
  EXPECT_EQ(Vmm().VmmStatus, kVmmNoRecord);
  // On failure the caller's handle is left as it was; a successful free sets it to 0.
  EXPECT_EQ(h, 77);
  VmmHandle b = Block(10);
  DescriptorOf(b)->state = kVmmNowhere;
  LoadVMM(b);
  EXPECT_EQ(Vmm().VmmStatus, kVmmBadState);
  // Starts as a non-null pointer so that the check proves GetPtrVMM cleared it.
  void* p = &h;
  GetPtrVMM(0, p);
  EXPECT_EQ(p, nullptr);
  DescriptorOf(b)->state = kVmmMemory;
}

TEST_F(VmmTest, FreeingABlockInXmsRemovesItsOldDiskCopy) {
  Options o;
  o.policy = kPolicyMemDisk;
  Start(o);
  VmmHandle h = Block(2000, Pattern(2000, 4));
  SwapOutVMM(h);
  ASSERT_NE(Ptr(h), nullptr);
  Vmm().MemoryPolicy = kPolicyMemXmsDisk;
  SwapOutVMM(h);
  ASSERT_EQ(State(h), kVmmXms);
  // The descriptor still remembers the file while the block lives in XMS. Freeing must therefore
  // release both places, or the file would stay behind with no owner.
  EXPECT_EQ(DescriptorOf(h)->copy, 1u);
  ASSERT_TRUE(fs::exists(SwapPath(h)));
  FreeBlock(h);
  EXPECT_FALSE(fs::exists(SwapPath(h)));
  EXPECT_TRUE(M().xms.State().blocks.empty());
}

TEST_F(VmmTest, TheLargestBlocksCarryNoGuardBytes) {
  Start();
  // Two guard bytes after 65519 would make 65521, over the limit of 65520 for one piece. The check
  // must then skip them instead of reading past the block.
  for (uint16_t size : {uint16_t(65519), uint16_t(65520)}) {
    Vmm().ReservedMemory = 0;  // room in the heap for such a block
    VmmHandle h = Block(size);
    ASSERT_EQ(State(h), kVmmMemory) << size;
    EXPECT_EQ(CheckVMM(h), 0) << size;
    SwapOutVMM(h);
    ASSERT_EQ(State(h), kVmmXms);
    ASSERT_NE(Ptr(h), nullptr);
    EXPECT_EQ(CheckVMM(h), 0) << size;
    FreeBlock(h);
  }
}

// The I/O hook may allocate (the shell's dialog, the error log) while the heap hook is
// swapping: such a nested shortage fails at once instead of swapping again.
int g_nestedResult = -1;
int AllocatingHook() {
  // A megabyte is more than the whole heap, so the request is bound to fail. What counts is that
  // it returns at once while the outer swap is still under way.
  void* p = pc::PC().heap.GetMem(1 << 20);
  g_nestedResult = p == nullptr ? 0 : 1;
  return VmmMemIOErrorFunc();
}

TEST_F(VmmTest, AShortageInsideTheHeapHookFailsAtOnce) {
  Options o;
  o.policy = kPolicyMemDisk;
  Start(o);
  std::vector<VmmHandle> blocks;
  for (int i = 0; i < 4; ++i) blocks.push_back(Block(60000, Pattern(60000, uint8_t(i))));
  Vmm().MemIOErrorFunc = AllocatingHook;
  // List items sit between the blocks: ask for what one block's place can give.
  void* filler = Heap().GetMem(Heap().MaxAvail());
  ASSERT_NE(filler, nullptr);
  void* big = Heap().GetMem(50000);
  EXPECT_NE(big, nullptr);
  EXPECT_EQ(g_nestedResult, 0);
  for (VmmHandle h : blocks) EXPECT_EQ(State(h), kVmmDisk);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(FileBytes(SwapPath(blocks[i])), Pattern(60000, uint8_t(i)));
}

// --- chains ------------------------------------------------------------------------------

TEST_F(VmmTest, AllocVmmMakesAChainOfPieces) {
  Options o;
  o.policy = kPolicyDisk;
  Start(o);
  VmmHandle h = 0;
  AllocVMM(h, 150000, "BIG ");
  ASSERT_NE(h, 0);
  std::vector<uint16_t> sizes;
  for (VmmHandle p = h; p != 0; p = DescriptorOf(p)->next) sizes.push_back(DescriptorOf(p)->size);
  // A piece holds at most 65520 bytes: 2 * 65520 is 131040, and the remaining 18960 make the third
  // piece.
  EXPECT_EQ(sizes, (std::vector<uint16_t>{65520, 65520, 18960}));
  EXPECT_EQ(DescriptorOf(h)->Owner(), "BIG ");
  EXPECT_EQ(SwapFiles(), 3);
  FreeVMM(h);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(DescriptorCount(), 0);
  EXPECT_EQ(SwapFiles(), 0);
}

TEST_F(VmmTest, AChainWhoseLastPiecePointsToItselfEnds) {
  Options o;
  o.policy = kPolicyMemDisk;
  Start(o);
  VmmHandle a = Block(100), b = Block(100), c = Block(100);
  LinkVMM(a, b);
  // Linking adds at the end of the chain, not directly after a, so the order becomes a, b, c.
  LinkVMM(a, c);
  EXPECT_EQ(DescriptorOf(a)->next, b);
  EXPECT_EQ(DescriptorOf(b)->next, c);
  // Walking the chain must accept a piece that points to itself as the end, just like 0. Otherwise
  // the link below and the free would never finish.
  DescriptorOf(c)->next = c;
  LinkVMM(a, c);  // ends on the circle too
  SwapOutVMM(b);  // one piece with a swap file
  FreeVMM(a);
  EXPECT_EQ(DescriptorCount(), 0);
  EXPECT_EQ(SwapFiles(), 0);
}

TEST_F(VmmTest, AFailedChainGivesBackItsPieces) {
  Options o;
  o.policy = kPolicyXms;
  // The first piece of 65520 takes 64 KB, leaving 36 KB of the 100, so the second piece fails
  // after the first was already allocated and has to be given back.
  o.xmsKb = 100;
  Start(o);
  VmmHandle h = 0;
  AllocVMM(h, 150000, "BIG ");
  EXPECT_EQ(h, 0);
  EXPECT_EQ(Vmm().VmmStatus, kVmmXmsError);
  EXPECT_EQ(DescriptorCount(), 0);
  EXPECT_TRUE(M().xms.State().blocks.empty());
}

TEST_F(VmmTest, DescriptorsAndHandlesInListOrder) {
  Start();
  VmmHandle a = Block(10), b = Block(20), c = Block(30);
  // Positions count from 1, and a position outside the list gives 0, which is never a valid
  // handle. Freeing a block moves the later ones up.
  EXPECT_EQ(HandleAt(1), a);
  EXPECT_EQ(HandleAt(2), b);
  EXPECT_EQ(HandleAt(3), c);
  EXPECT_EQ(HandleAt(4), 0);
  EXPECT_EQ(HandleAt(0), 0);
  FreeBlock(b);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(HandleAt(2), c);
  // FreeBlock has set b to 0, so its former handle is written out as a number.
  EXPECT_EQ(DescriptorOf(2), nullptr);
  EXPECT_EQ(DescriptorOf(c)->size, 30);
  EXPECT_EQ(DescriptorOf(c)->flags, kVmmSwappable);
}

// --- check -------------------------------------------------------------------------------

TEST_F(VmmTest, CheckFindsDamagedGuardBytes) {
  Start();
  VmmHandle h = Block(500);
  uint8_t* p = Ptr(h);
  EXPECT_EQ(CheckVMM(h), 0);
  p[500] = 0;
  p[501] = 0;
  EXPECT_EQ(CheckVMM(h), kVmmGuardBytes);
}

TEST_F(VmmTest, CheckFindsAShortenedAndAMissingSwapFile) {
  Options o;
  o.policy = kPolicyDisk;
  Start(o);
  VmmHandle a = Block(800), b = Block(900);
  EXPECT_EQ(CheckVMM(a), 0);
  // A single missing byte is enough: the check compares the file's length with the block's size
  // exactly, and reports a missing file with a different code.
  fs::resize_file(SwapPath(a), 799);
  EXPECT_EQ(CheckVMM(a), kVmmFileSize);
  EXPECT_EQ(SwapFileLength(1, a), 799);
  fs::remove(SwapPath(b));
  EXPECT_EQ(CheckVMM(b), kVmmOpenError);
  EXPECT_EQ(SwapFileLength(1, b), -1);
}

TEST_F(VmmTest, CheckCodesInOrder) {
  Start();
  VmmHandle h = Block(10);
  EXPECT_EQ(CheckVMM(0), kVmmBadHandle);
  // Handle 2 has not been given out yet, so it counts as a bad handle. Once it has been given out
  // and freed, the same number is reported as having no record.
  EXPECT_EQ(CheckVMM(h + 1), kVmmBadHandle);
  VmmHandle gone = Block(10);
  FreeBlock(gone);
  EXPECT_EQ(CheckVMM(2), kVmmNoRecord);
  VmmDescriptor* d = DescriptorOf(h);
  // The descriptor is falsified field by field and put right again after each probe, as the exit
  // hook at the end still has to free this block.
  const uintptr_t where = d->location;
  d->location = 0;
  EXPECT_EQ(CheckVMM(h), kVmmNoBuffer);
  d->location = where;
  d->state = 7;
  EXPECT_EQ(CheckVMM(h), kVmmBadState);
  // In these states the check accepts the record as it stands, without looking for guard bytes or
  // a file.
  for (uint8_t s : {kVmmXms, kVmmMemoryCol, kVmmDiskCol}) {
    d->state = s;
    EXPECT_EQ(CheckVMM(h), 0) << int(s);
  }
  d->state = kVmmMemory;
  uint8_t outside[32];
  d->location = reinterpret_cast<uintptr_t>(outside);
  EXPECT_EQ(CheckVMM(h), kVmmBadPointer);
  d->location = where;
  EXPECT_EQ(CheckVMM(h), 0);
  VmmExitHook();
  EXPECT_EQ(CheckVMM(h), kVmmNotStarted);
}

// --- the I/O protocol ----------------------------------------------------------------------

class VmmIoTest : public VmmTest {
 protected:
  // A block of 3000 bytes in memory whose swap-out write fails once.
  VmmHandle FailingWrite() {
    Options o;
    o.policy = kPolicyMemDisk;
    Start(o);
    Vmm().MemIOErrorFunc = ScriptedHook;
    VmmHandle h = Block(3000, Pattern(3000, 5));
    M().dos.InjectFault({"/" + std::to_string(h) + ".mem", pc::DosOp::Write, 1,
                               pc::kDosAccessDenied});
    return h;
  }
};

TEST_F(VmmIoTest, RepeatDoesTheFailedStepAgain) {
  VmmHandle h = FailingWrite();
  Hook().answers = {2};
  SwapOutVMM(h);
  // In order: open, the failed write, the repeated write, close. The repeat succeeds because the
  // fault strikes once.
  EXPECT_EQ(Hook().codes, (std::vector<int>{0, pc::kDosAccessDenied, 0, 0}));
  EXPECT_EQ(FileBytes(SwapPath(h)), Pattern(3000, 5));
  EXPECT_EQ(CheckVMM(h), 0);
  EXPECT_EQ(Vmm().VmmStatus, 0);
}

TEST_F(VmmIoTest, IgnoreGoesOn) {
  VmmHandle h = FailingWrite();
  Hook().answers = {1};
  SwapOutVMM(h);
  // One call fewer than with a repeat: after the failed write comes the close.
  EXPECT_EQ(Hook().codes, (std::vector<int>{0, pc::kDosAccessDenied, 0}));
  // The write failed: the block stays in memory, its only copy, and the swap-out says so.
  EXPECT_EQ(State(h), kVmmMemory);
  EXPECT_EQ(Vmm().VmmStatus, pc::kDosAccessDenied);
  EXPECT_EQ(std::vector<uint8_t>(Ptr(h), Ptr(h) + 3000), Pattern(3000, 5));
  EXPECT_EQ(DescriptorOf(h)->copy, 0u);
  EXPECT_FALSE(fs::exists(SwapPath(h)));
  EXPECT_EQ(CheckVMM(h), 0);
}

TEST_F(VmmIoTest, AbortEndsTheProgramWithTheStatus) {
  VmmHandle h = FailingWrite();
  Hook().answers = {0};
  // The exit code is the DOS code of the failed step, and the abort happens in a child process, so
  // the parent goes on to look at the files.
  EXPECT_EXIT(SwapOutVMM(h), ::testing::ExitedWithCode(pc::kDosAccessDenied), "");
  // A failed run keeps its swap files.
  EXPECT_TRUE(fs::exists(SwapPath(h)));
}

TEST_F(VmmIoTest, TheOwnHookLogsAndGoesOn) {
  VmmHandle h = FailingWrite();
  Vmm().MemIOErrorFunc = VmmMemIOErrorFunc;
  SwapOutVMM(h);
  EXPECT_EQ(State(h), kVmmMemory);
  const auto log = FileBytes(root_ / "OPORPLAN.err");
  const std::string text(log.begin(), log.end());
  EXPECT_NE(text.find("ERROR #   5"), std::string::npos) << text;
  EXPECT_NE(text.find("WHERE: MemIOErrorFunc from module VMM"), std::string::npos) << text;
}

TEST_F(VmmIoTest, AFullDiskIsAWriteError) {
  VmmHandle h = FailingWrite();
  // FailingWrite has already set an access-denied fault for the same file; it has to go, or it
  // could be met first.
  M().dos.ClearFaults();
  M().dos.InjectFault({"/" + std::to_string(h) + ".mem", pc::DosOp::Write, 1,
                             pc::kIoDiskWrite});
  SwapOutVMM(h);
  EXPECT_EQ(Hook().codes, (std::vector<int>{0, pc::kIoDiskWrite, 0}));
}

TEST_F(VmmIoTest, AReadFailureReachesTheHookToo) {
  Options o;
  o.policy = kPolicyDisk;
  Start(o);
  Vmm().MemIOErrorFunc = ScriptedHook;
  VmmHandle h = Block(100);
  // Creating the block on disk has already called the hook, so the script is cleared to record the
  // load alone.
  Hook() = HookScript{};
  Hook().answers = {2};
  M().dos.InjectFault({"/1.mem", pc::DosOp::Read, 1, pc::kDosAccessDenied});
  EXPECT_NE(Ptr(h), nullptr);
  EXPECT_EQ(Hook().codes, (std::vector<int>{0, pc::kDosAccessDenied, 0, 0}));
}

TEST_F(VmmIoTest, AFailedOrShortLoadGivesNoPointerAndTheBlockStaysOnDisk) {
  Options o;
  o.policy = kPolicyDisk;
  Start(o);
  Vmm().MemIOErrorFunc = ScriptedHook;
  VmmHandle h = Block(100);
  // Measured after the allocation, so the later comparisons show that the buffer taken for a
  // failed load was given back.
  const std::size_t free = Heap().MemAvail();
  M().dos.InjectFault({"/" + std::to_string(h) + ".mem", pc::DosOp::Read, 1,
                             pc::kDosAccessDenied});
  EXPECT_EQ(Ptr(h), nullptr);
  EXPECT_EQ(Vmm().VmmStatus, pc::kDosAccessDenied);
  EXPECT_EQ(State(h), kVmmDisk);
  EXPECT_EQ(Heap().MemAvail(), free);
  // A file cut short reads short: no pointer either.
  fs::resize_file(SwapPath(h), 40);
  // The DOS read itself succeeds here but delivers 40 of 100 bytes, so the manager has to compare
  // the count and supply the read error on its own.
  EXPECT_EQ(Ptr(h), nullptr);
  EXPECT_EQ(Vmm().VmmStatus, pc::kIoDiskRead);
  EXPECT_EQ(State(h), kVmmDisk);
  EXPECT_EQ(Heap().MemAvail(), free);
}

TEST_F(VmmTest, AChangeThatKeepsTheWordSumIsWrittenToo) {
  Options o;
  o.policy = kPolicyMemDisk;
  Start(o);
  VmmHandle h = Block(100, Pattern(100, 1));
  SwapOutVMM(h);
  uint8_t* p = Ptr(h);
  ASSERT_NE(p, nullptr);
  // Two words swapped: the same sum, other contents.
  std::swap(p[0], p[2]);
  std::swap(p[1], p[3]);
  const std::vector<uint8_t> changed(p, p + 100);
  ASSERT_NE(changed, Pattern(100, 1));
  SwapOutVMM(h);
  ASSERT_EQ(State(h), kVmmDisk);
  EXPECT_EQ(FileBytes(SwapPath(h)), changed);
}

// The shell's disk-error dialog: it takes more heap than there is (so the heap hook swaps),
// may free a block, answers as told, and leaves the code of the error it was asked about.
struct Dialog {
  int answer = 1;
  // Handle of a block to free during the next error, or 0 for none.
  VmmHandle frees = 0;
  int errors = 0;
};
Dialog& TheDialog() {
  static Dialog d;
  return d;
}
// Answers a failed disk step the way a real dialog might, by using the manager again while the
// transfer is unfinished. Steps without an error return before any of this, so the nested
// swap-outs it causes do not open another dialog.
int DialogHook() {
  Dialog& d = TheDialog();
  if (VmmMemIOErrorFunc() == -1) return -1;
  // Saved because the allocation and the free below may overwrite VmmStatus; the interrupted step
  // needs the code of its own error back.
  const int16_t code = Vmm().VmmStatus;
  ++d.errors;
  pc::Heap& heap = pc::PC().heap;
  // One byte more than the largest free run guarantees a shortage, and with it a call of the heap
  // hook.
  const std::size_t n = heap.MaxAvail() + 1;
  if (void* p = heap.GetMem(n)) heap.FreeMem(p, n);
  if (d.frees != 0) {
    VmmHandle h = d.frees;
    // Cleared before the free, so that a further call of this hook cannot free the same block
    // twice.
    d.frees = 0;
    FreeBlock(h);
  }
  Vmm().VmmStatus = code;
  return d.answer;
}

// Runs each test with both answers to the failed step, 1 and 2, because the re-entry has to be
// survived whether the step is dropped or repeated.
class VmmReentryTest : public VmmTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    VmmTest::SetUp();
    TheDialog() = Dialog{};
    TheDialog().answer = GetParam();
    Options o;
    o.policy = kPolicyMemDisk;
    Start(o);
    // Installed last, so the manager's own start runs without the dialog.
    Vmm().MemIOErrorFunc = DialogHook;
  }
  void FullDiskFor(VmmHandle h) {
    M().dos.InjectFault({"/" + std::to_string(h) + ".mem", pc::DosOp::Write, 1,
                               pc::kIoDiskWrite});
  }
};

TEST_P(VmmReentryTest, TheBlockBeingWrittenIsNotSwappedOutByTheDialog) {
  VmmHandle other = Block(20000, Pattern(20000, 2));
  VmmHandle h = Block(20000, Pattern(20000, 7));
  FullDiskFor(h);
  SwapOutVMM(h);
  // The nested swap-out of the other block also calls the hook, but without an error, so the count
  // stays at one.
  EXPECT_EQ(TheDialog().errors, 1);
  // The dialog's own shortage swapped the other block out, never this one.
  EXPECT_EQ(State(other), kVmmDisk);
  EXPECT_EQ(FileBytes(SwapPath(other)), Pattern(20000, 2));
  // The fault strikes once, so a repeat completes the write, while going on leaves the block in
  // memory with the error in the status.
  if (GetParam() == 2) {
    EXPECT_EQ(State(h), kVmmDisk);
    EXPECT_EQ(Vmm().VmmStatus, 0);
    EXPECT_EQ(FileBytes(SwapPath(h)), Pattern(20000, 7));
  } else {
    EXPECT_EQ(State(h), kVmmMemory);
    EXPECT_EQ(Vmm().VmmStatus, pc::kIoDiskWrite);
  }
  EXPECT_EQ(CheckVMM(h), 0);
  const uint8_t* p = Ptr(h);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(p, p + 20000), Pattern(20000, 7));
}

TEST_P(VmmReentryTest, ABlockFreedByTheDialogWhileWrittenIsNotTouchedAgain) {
  // Measured before the block exists, so an equal value at the end shows that its buffer and
  // descriptor were both returned, and returned once.
  const std::size_t free = Heap().MemAvail();
  VmmHandle h = Block(20000, Pattern(20000, 7));
  FullDiskFor(h);
  TheDialog().frees = h;
  SwapOutVMM(h);
  EXPECT_EQ(DescriptorOf(h), nullptr);
  // The status is the same for both answers: a repeat must not write from a buffer that is already
  // gone, so the manager has to look the handle up again after the hook.
  EXPECT_EQ(Vmm().VmmStatus, kVmmNoRecord);
  EXPECT_EQ(Heap().MemAvail(), free);
  EXPECT_FALSE(fs::exists(SwapPath(h)));
}

TEST_P(VmmReentryTest, ABlockFreedByTheDialogWhileReadIsNotTouchedAgain) {
  // Taken before the allocation. At the end the buffer obtained for the load must also be back,
  // although its block disappeared during the read.
  const std::size_t free = Heap().MemAvail();
  VmmHandle h = Block(20000, Pattern(20000, 7));
  SwapOutVMM(h);
  ASSERT_EQ(State(h), kVmmDisk);
  M().dos.InjectFault({"/" + std::to_string(h) + ".mem", pc::DosOp::Read, 1,
                             pc::kDosAccessDenied});
  TheDialog().frees = h;
  EXPECT_EQ(Ptr(h), nullptr);
  EXPECT_EQ(DescriptorOf(h), nullptr);
  EXPECT_EQ(Heap().MemAvail(), free);
  EXPECT_FALSE(fs::exists(SwapPath(h)));
}

// Go on, repeat.
INSTANTIATE_TEST_SUITE_P(Answers, VmmReentryTest, ::testing::Values(1, 2));

// --- out of memory -------------------------------------------------------------------------

TEST_F(VmmTest, WithoutMessagesAShortageIsSilentAndTheProgramGoesOn) {
  Start();
  Vmm().MsgOnMemError = false;
  // Set on purpose to show that the halt depends on the message being on: with messages off the
  // program carries on.
  Vmm().HaltOnMemError = true;
  OutOfMemory(1234);
  EXPECT_EQ(Vmm().VmmStatus, kVmmOutOfMemory);
  EXPECT_EQ(ScreenText().find("VMM"), std::string::npos);
  EXPECT_FALSE(fs::exists(root_ / "OPORPLAN.err"));
}

TEST_F(VmmTest, AShortageIsToldLoggedAndWaitsForEnter) {
  Start();
  Vmm().MsgOnMemError = true;
  Vmm().HaltOnMemError = false;
  M().keyboard.Push({13, 0x1C});
  OutOfMemory(7);
  const std::string screen = ScreenText();
  EXPECT_NE(screen.find(std::string("Недостаточно памяти для работы модуля VMM!"_cp)),
            std::string::npos);
  // Two blanks precede the 7, as the number is padded on the left; a five-digit count shows a
  // single one.
  EXPECT_NE(screen.find(std::string("Требуется еще  7 байт"_cp)), std::string::npos) << screen;
  EXPECT_NE(screen.find(std::string("Нажмите <ВВОД> ..."_cp)), std::string::npos);
  // An empty queue proves that the message really waited for the key and took it.
  EXPECT_TRUE(M().keyboard.State().queue.empty());
  const auto log = FileBytes(root_ / "OPORPLAN.err");
  const std::string text(log.begin(), log.end());
  EXPECT_NE(text.find(": \"OutOfMemory\""), std::string::npos) << text;
  EXPECT_NE(text.find("WHERE: reported from module VMM"), std::string::npos) << text;
}

TEST_F(VmmTest, AShortageWithNothingMissingHasNoCountLine) {
  Start();
  Vmm().MsgOnMemError = true;
  Vmm().HaltOnMemError = false;
  M().keyboard.Push({13, 0x1C});
  OutOfMemory(0);
  EXPECT_EQ(ScreenText().find(std::string("Требуется"_cp)), std::string::npos);
}

TEST_F(VmmTest, AShortageEndsTheProgramWhenAskedTo) {
  Start();
  Vmm().MsgOnMemError = true;
  Vmm().HaltOnMemError = true;
  // Queued in the parent; the child process that runs the statement inherits it and so does not
  // wait at the prompt.
  M().keyboard.Push({13, 0x1C});
  // A failed end, with the manager's code (one byte of it, as DOS passes on).
  EXPECT_EXIT(OutOfMemory(10), ::testing::ExitedWithCode(kVmmOutOfMemory & 0xFF), "");
}

TEST(VmmNames, MemoryTypeNames) {
  // Names of a single place are padded to nine characters, while the combined ones run longer.
  // Numbers without a name, such as 7 and 14, give an empty string.
  EXPECT_EQ(VmmMemoryTypeName(0), "NotSaved ");
  EXPECT_EQ(VmmMemoryTypeName(1), "Memory   ");
  EXPECT_EQ(VmmMemoryTypeName(3), "Disk     ");
  EXPECT_EQ(VmmMemoryTypeName(4), "XMS      ");
  EXPECT_EQ(VmmMemoryTypeName(9), "Mem/XMS/Disk");
  EXPECT_EQ(VmmMemoryTypeName(12), "Mem/DiskCol");
  EXPECT_EQ(VmmMemoryTypeName(13), "DiskCol  ");
  EXPECT_EQ(VmmMemoryTypeName(7), "");
  EXPECT_EQ(VmmMemoryTypeName(14), "");
}

}  // namespace
