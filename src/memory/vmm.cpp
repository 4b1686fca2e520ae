#include "memory/vmm.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "memory/memorypart.h"
#include "memory/xms.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "services/error.h"
#include "services/exitchain.h"
#include "services/files.h"
#include "services/strnum.h"
#include "services/toolkittexts.h"

VmmState& Vmm() { return Current<MemoryPart>().vmm; }

namespace {

constexpr std::string_view kMemoryTypeNames[14] = {
    "NotSaved ", "Memory   ", "Mem/Disk ", "Disk     ", "XMS      ", "EMS      ",
    "UMB      ", "",          "",          "Mem/XMS/Disk", "",       "MemoryCol",
    "Mem/DiskCol", "DiskCol  "};

pc::Heap& Heap() { return pc::PC().heap; }
pc::Dos& Dos() { return pc::PC().dos; }
pc::RunTime& Rt() { return pc::PC().runtime; }
pc::Console& Con() { return pc::PC().console; }

int32_t MaxAvail() { return static_cast<int32_t>(Heap().MaxAvail()); }
bool Guarded(uint32_t size) { return size <= kVmmGuardLimit; }
uint32_t WithGuard(uint32_t size) { return Guarded(size) ? size + 2 : size; }

void WriteGuard(void* p, uint32_t size) {
  auto* b = static_cast<uint8_t*>(p);
  b[size] = 'V';
  b[size + 1] = 'R';
}

// --- descriptors -------------------------------------------------------------------------

VmmDescriptor* NewDescriptor() {
  void* p = Heap().GetMem(sizeof(VmmDescriptor));
  return p ? new (p) VmmDescriptor() : nullptr;
}

void ReleaseDescriptor(VmmDescriptor* d) {
  d->~VmmDescriptor();
  Heap().FreeMem(d, sizeof(VmmDescriptor));
}

// Handles are unique, so one walk finds the same block as a search from the end would;
// a walk backwards over the list would cost a restart per step.
int32_t PositionOf(VmmHandle h) {
  const List* list = Vmm().descriptors;
  if (!list) return 0;
  const ListEntry* e = list->first;
  for (int32_t pos = 1; pos <= list->count && e; ++pos, e = e->next)
    if (static_cast<const VmmDescriptor*>(e->data)->handle == h) return pos;
  return 0;
}

VmmDescriptor* DescriptorAtPos(int32_t pos) {
  List* list = Vmm().descriptors;
  if (!list || pos < 1 || pos > list->count) return nullptr;
  return static_cast<VmmDescriptor*>(ListItem(list, pos));
}

// --- swap files under the I/O protocol ---------------------------------------------------

struct SwapFile {
  ShortString name;
  int handle = -1;
  bool open = false;
  bool readWrite = false;
};

void Pend(int code) {
  if (code != 0) Rt().SetIOResult(code);
}

void OpenForWriting(SwapFile& f) {
  if (f.open) Dos().Close(f.handle);
  f.open = false;
  int h = -1;
  // Made new each time: whatever took the name in a shared TEMP (a link) is never written
  // through.
  Dos().Delete(f.name);
  int rc = Dos().CreateNew(f.name, h);
  if (rc != 0) return Pend(rc);
  f.handle = h;
  f.open = true;
  f.readWrite = true;
}

void OpenForReading(SwapFile& f) {
  if (f.open) Dos().Close(f.handle);
  f.open = false;
  int h = -1;
  int rc = Dos().Open(f.name, pc::OpenAccess::Read, h);
  if (rc != 0) return Pend(rc);
  f.handle = h;
  f.open = true;
  f.readWrite = false;
}

// Whole blocks from offset 0, so that a repeated step starts afresh.
void ReadAll(SwapFile& f, void* buf, uint32_t n) {
  if (!f.open) return Pend(pc::kIoNotOpen);
  int64_t pos = 0;
  int rc = Dos().Seek(f.handle, 0, 0, pos);
  uint32_t got = 0;
  if (rc == 0 && n > 0) rc = Dos().Read(f.handle, buf, n, got);
  if (rc != 0) return Pend(rc);
  if (got < n) Pend(pc::kIoDiskRead);
}

void WriteAll(SwapFile& f, const void* buf, uint32_t n) {
  if (!f.open) return Pend(pc::kIoNotOpen);
  if (!f.readWrite) return Pend(pc::kIoNotOutput);
  int64_t pos = 0;
  int rc = Dos().Seek(f.handle, 0, 0, pos);
  uint32_t written = 0;
  if (rc == 0 && n > 0) rc = Dos().Write(f.handle, buf, n, written);
  if (rc != 0) return Pend(rc);
  if (written < n) Pend(pc::kIoDiskWrite);
}

// Makes the file exactly n bytes long by writing its last byte, after a free-space test
// where the file lies.
void MakeLength(SwapFile& f, uint32_t n) {
  if (!f.open || !f.readWrite) return Pend(pc::kIoNotOpen);
  int64_t len = 0;
  int rc = Dos().Seek(f.handle, 0, 2, len);
  if (rc != 0) return Pend(rc);
  // The file system that holds the swap directory, which need not be the drive's root's.
  int64_t free = Dos().DiskFreeAt(f.name);
  if (free < int64_t(n) - 1 - len) return Pend(pc::kIoDiskWrite);
  int64_t pos = 0;
  uint32_t written = 0;
  if (n == 0) {
    // No last byte to write: cut the file at 0 instead.
    rc = Dos().Seek(f.handle, 0, 0, pos);
    if (rc == 0) rc = Dos().Write(f.handle, nullptr, 0, written);
    return Pend(rc);
  }
  rc = Dos().Seek(f.handle, int64_t(n) - 1, 0, pos);
  const uint8_t zero = 0;
  if (rc == 0) rc = Dos().Write(f.handle, &zero, 1, written);
  if (rc != 0) return Pend(rc);
  if (written < 1) Pend(pc::kIoDiskWrite);
}

// A close that failed leaves the file open, so that a repeat closes it.
void CloseSwap(SwapFile& f) {
  if (!f.open) return Pend(pc::kIoNotOpen);
  const int rc = Dos().Close(f.handle);
  if (rc == 0) f.open = false;
  Pend(rc);
}

int CallIoHook() {
  MemIOErrorFuncType hook = Vmm().MemIOErrorFunc ? Vmm().MemIOErrorFunc : VmmMemIOErrorFunc;
  return hook();
}

// One step of the protocol: do it, ask the hook; 2 repeats, 0 ends the program. Gives 0
// when the step succeeded, else its error code (the answer was to go on regardless). The
// hook may show a dialog that allocates and so swaps or even frees blocks: when the block
// h (0: none registered yet) is gone afterwards, the step is not repeated and 1023 tells so.
template <class Op>
int IoStep(VmmHandle h, Op&& op) {
  for (;;) {
    Rt().IOResult();  // a stale error must not be taken for this step's
    op();
    const int answer = CallIoHook();
    const int16_t code = Vmm().VmmStatus;
    if (answer == 0) Rt().RunError(code);
    if (h != 0 && !DescriptorOf(h)) return kVmmNoRecord;
    if (answer == 2) continue;
    if (answer == -1) return 0;
    return code != 0 ? int(code) : int(kVmmError);
  }
}

// Open, move the data, close, each under the protocol. A failed step ends the sequence,
// though an open file is still closed; the first error is the sequence's.
template <class Open, class Move>
int IoSequence(VmmHandle h, SwapFile& f, Open&& open, Move&& move) {
  int err = IoStep(h, open);
  if (err == 0) err = IoStep(h, move);
  if (f.open && err != kVmmNoRecord) {
    const int closed = IoStep(h, [&] { CloseSwap(f); });
    if (err == 0) err = closed;
  }
  if (f.open) {  // a close that failed, or the block went: nothing is asked any more
    Dos().Close(f.handle);
    f.open = false;
    Rt().IOResult();
  }
  return err;
}

void DeleteSwapFile(uint32_t dirIndex, VmmHandle h) {
  ShortString name = SwapFileName(dirIndex, h);
  if (!name.empty()) Dos().Delete(name);
  Rt().IOResult();
}

// The busy cursor while blocks go to or come from disk.
class BusyCursor {
 public:
  BusyCursor() : hook_(Vmm().busyCursor) {
    if (hook_.begin != nullptr) previous_ = hook_.begin();
  }
  ~BusyCursor() {
    if (hook_.end != nullptr) hook_.end(previous_);
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  VmmBusyCursor hook_;
  uint8_t previous_ = 0;
};

// --- placement ---------------------------------------------------------------------------

VmmHandle NextHandle() { return ++Vmm().handleCounter; }

bool PlaceInMemory(VmmDescriptor* d, uint16_t size) {
  d->handle = NextHandle();
  void* p = nullptr;
  GetMemVMM(p, size);
  if (!p) return false;
  d->state = kVmmMemory;
  d->location = reinterpret_cast<uintptr_t>(p);
  return true;
}

bool PlaceInXms(VmmDescriptor* d, uint16_t size) {
  d->handle = NextHandle();
  uint16_t xh = 0;
  if (!XmsAlloc(static_cast<uint16_t>((uint32_t(size) + 1023) / 1024), xh)) {
    Vmm().VmmStatus = kVmmXmsError;
    return false;
  }
  d->state = kVmmXms;
  d->location = xh;
  return true;
}

// A file that could not be made whole is no place for the block.
bool PlaceOnDisk(VmmDescriptor* d, uint16_t size) {
  VmmState& st = Vmm();
  d->handle = NextHandle();
  SwapFile f;
  f.name = SwapFileName(st.currentDir, d->handle);
  const int err =
      IoSequence(0, f, [&] { OpenForWriting(f); }, [&] { MakeLength(f, size); });
  if (err != 0) {
    DeleteSwapFile(st.currentDir, d->handle);
    st.VmmStatus = static_cast<int16_t>(err);
    return false;
  }
  st.VmmStatus = 0;
  d->state = kVmmDisk;
  d->location = st.currentDir;
  d->copy = st.currentDir;
  return true;
}

// Gives back what a placement took when the block cannot be registered.
void UndoPlacement(VmmDescriptor* d) {
  if (d->state == kVmmMemory) {
    void* p = d->Address();
    FreeMemVMM(p, d->size);
  } else if (d->state == kVmmXms) {
    XmsFree(static_cast<uint16_t>(d->location));
  } else if (d->state == kVmmDisk) {
    DeleteSwapFile(static_cast<uint32_t>(d->location), d->handle);
  }
}

bool ToXms(VmmDescriptor* d) {
  VmmState& st = Vmm();
  uint16_t xh = 0;
  if (!XmsAlloc(static_cast<uint16_t>((uint32_t(d->size) + 1023) / 1024), xh)) {
    st.VmmStatus = kVmmXmsError;
    return false;
  }
  void* p = d->Address();
  if (!MoveToXms(d->size, p, xh, 0)) {
    st.VmmStatus = kVmmXmsError;
    Rt().RunError(kVmmXmsError);
  }
  FreeMemVMM(p, d->size);
  d->state = kVmmXms;
  d->location = xh;
  return true;
}

// A block whose write failed stays in memory, its only copy; the error is the status.
// While the file is written the block is marked as moving, so that a swap-out from inside
// the I/O hook leaves it alone.
void ToDisk(VmmHandle h) {
  VmmState& st = Vmm();
  VmmDescriptor* d = DescriptorOf(h);
  void* p = d->Address();
  const uint16_t size = d->size;
  const uint32_t dir = st.currentDir;
  st.VmmStatus = 0;
  if (d->copy == 0 || (d->flags & kVmmChanged)) {
    d->flags |= kVmmMoving;
    // The file is made anew: from here on it is no copy.
    if (d->copy != 0 && d->copy != dir) DeleteSwapFile(d->copy, h);
    d->copy = 0;
    int err = 0;
    {
      BusyCursor busy;
      SwapFile f;
      f.name = SwapFileName(dir, h);
      err = IoSequence(h, f, [&] { OpenForWriting(f); }, [&] { WriteAll(f, p, size); });
    }
    d = DescriptorOf(h);
    if (d) d->flags &= static_cast<uint8_t>(~kVmmMoving);
    if (err != 0 || !d) {
      DeleteSwapFile(dir, h);
      st.VmmStatus = static_cast<int16_t>(d ? err : kVmmNoRecord);
      return;
    }
    d->flags &= static_cast<uint8_t>(~kVmmChanged);
  }
  FreeMemVMM(p, size);
  d->location = dir;
  d->copy = dir;
  d->state = kVmmDisk;
  st.VmmStatus = 0;
}

// The directory's owner, so that a later program can tell it was left behind. It is
// written whole under another name and then renamed, so an OWNER is never seen half
// written: one that is empty (written so by an older program on a full disk) counts as gone.
constexpr std::string_view kOwnerFile = "\\OWNER";
constexpr std::string_view kOwnerTempFile = "\\OWNER.TMP";

bool WriteOwner(const ShortString& dir) {
  const ShortString temp = dir + kOwnerTempFile;
  int h = -1;
  if (Dos().CreateNew(temp.view(), h) != 0) return false;
  const std::string tag = pc::OwnerTag();
  uint32_t written = 0;
  const int rc = Dos().Write(h, tag.data(), static_cast<uint32_t>(tag.size()), written);
  const bool whole = Dos().Close(h) == 0 && rc == 0 && written == tag.size();
  if (whole && Dos().Rename(temp.view(), (dir + kOwnerFile).view()) == 0) return true;
  Dos().Delete(temp.view());
  return false;
}

bool LeftBehind(const ShortString& dir) {
  int h = -1;
  if (Dos().Open((dir + kOwnerFile).view(), pc::OpenAccess::Read, h) != 0) return false;
  char tag[256];
  uint32_t got = 0;
  const int rc = Dos().Read(h, tag, sizeof tag, got);
  Dos().Close(h);
  if (rc != 0) return false;
  return got == 0 || (got < sizeof tag && pc::OwnerGone(std::string_view(tag, got)));
}

// VMMn directories of programs of this host that are gone (a panic, a kill, the end of a
// script) are removed with their swap files, so they do not pile up in TEMP. One without
// an owner record, of another host, or of a program still running stays.
void ReclaimLeftBehind(const ShortString& base) {
  std::vector<ShortString> dirs;
  pc::FindResult f;
  for (int rc = Dos().FindFirst((base + "VMM*").view(), pc::kAttrDirectory, f); rc == 0;
       rc = Dos().FindNext(f)) {
    if ((f.attr & pc::kAttrDirectory) == 0 || f.name.size() < 4) continue;
    if (f.name.find_first_not_of("0123456789", 3) != std::string::npos) continue;
    const ShortString dir = base + f.name;
    if (Dos().IsPlainDir(dir.view()) && LeftBehind(dir)) dirs.push_back(dir);
  }
  for (const ShortString& dir : dirs) {
    std::vector<std::string> names;
    for (int rc = Dos().FindFirst((dir + "\\*.*").view(), pc::kAttrHidden, f); rc == 0;
         rc = Dos().FindNext(f))
      names.push_back(f.name);
    for (const std::string& n : names) Dos().Delete((dir + "\\" + n).view());
    Dos().RmDir(dir.view());
  }
  Rt().IOResult();
}

// Our own directory inside the temporary one: mkdir either makes a new one or fails, so
// two programs never get the same. Without one the temporary directory itself serves.
struct OwnDir {
  ShortString dir;
  bool made = false;  // false: the temporary directory itself
};

OwnDir MakeOwnDir(const ShortString& temp) {
  ShortString base = AddSlash(temp);
  ReclaimLeftBehind(base);
  for (int n = 1; n <= 999; ++n) {
    ShortString dir = base + "VMM" + NumToStr(n, 1);
    int rc = Dos().MkDir(dir);
    if (rc == 0) {
      if (WriteOwner(dir)) return {dir, true};
      // No room even for the owner's record: a directory nobody could tell was left behind
      // goes again, and the temporary directory itself serves.
      Dos().RmDir(dir.view());
      break;
    }
    if (rc != pc::kDosAccessDenied) break;  // not "exists": this place will not do
  }
  Rt().IOResult();
  return {temp, false};
}

// A relative temporary directory would name another place after every change of
// directory, so it is fixed against the current directory of its drive.
ShortString Absolute(const ShortString& dir) {
  std::string_view rest = dir.view();
  char drive = Dos().CurrentDrive();
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = rest[0];
    rest.remove_prefix(2);
  }
  const ShortString prefix = ShortString(std::string(1, drive)) + ":";
  if (!rest.empty() && rest[0] == '\\') return prefix + rest;
  const ShortString cur(Dos().CurrentDir(drive));
  Rt().IOResult();
  return rest.empty() ? cur : AddSlash(cur) + rest;
}

}  // namespace

// --- start and end -----------------------------------------------------------------------

void VmmStart() {
  VmmState& st = Vmm();
  st.MemIOErrorFunc = VmmMemIOErrorFunc;
  st.prevHeapError = Heap().HeapError();
  Heap().HeapError() = VmmHeapError;

  if (int32_t(st.MinReserve) + st.ReservedMemory > VmmAvail()) {
    OutOfMemory(int32_t(st.MinReserve) + st.ReservedMemory - VmmAvail());
  } else if (st.ReservedMemory > 0) {
    st.reserve = Heap().GetMem(static_cast<std::size_t>(st.ReservedMemory));
    st.reserveSize = st.reserve ? static_cast<uint32_t>(st.ReservedMemory) : 0;
    st.reserveInUse = false;
  }

  ListCreate(st.descriptors);
  ListCreate(st.directories);
  const OwnDir own = MakeOwnDir(Absolute(TempDir()));
  st.ownDir = own.dir;
  st.ownDirMade = own.made;
  ListAddString(st.directories, st.ownDir);
  st.currentDir = 1;
  st.started = st.descriptors != nullptr;

  AddExitProcAt(VmmExitHook, 1);
}

void VmmStop() { VmmExitHook(); }

void VmmExitHook() {
  VmmState& st = Vmm();
  if (!st.started) return;
  auto failure = [](int code) { return code >= 1000 && code <= 1099; };
  bool failed = failure(Rt().ExitCode()) || failure(ErrorUnit().ExtendedError) ||
                st.VmmStatus != 0;
  if (!failed) {
    while (ListCount(st.descriptors) > 0) {
      VmmHandle h = DescriptorAtPos(1)->handle;
      const int32_t before = ListCount(st.descriptors);
      FreeVMM(h);
      if (ListCount(st.descriptors) == before) break;
    }
    if (st.ownDirMade) {
      Dos().Delete((st.ownDir + kOwnerFile).view());
      Dos().RmDir(st.ownDir);
      Rt().IOResult();
    }
  }
  // After a failure the descriptors stay behind with the blocks they describe.
  ListDispose(st.descriptors);
  ListDisposeAll(st.directories);
  st.started = false;
  if (st.reserve) Heap().FreeMem(st.reserve, st.reserveSize);
  st.reserve = nullptr;
  st.reserveSize = 0;
  st.reserveInUse = false;
  if (Heap().HeapError() == VmmHeapError) Heap().HeapError() = st.prevHeapError;
}

int VmmMemIOErrorFunc() {
  int code = Rt().IOResult();
  Vmm().VmmStatus = static_cast<int16_t>(code);
  if (code == 0) return -1;
  if (ErrorUnit().WriteLog)
    WriteErrorLog(static_cast<int16_t>(code), "", "MemIOErrorFunc from module VMM");
  return 1;
}

int VmmHeapError(std::size_t size) {
  VmmState& st = Vmm();
  // Swapping can allocate (the error log); such a nested shortage just fails.
  if (st.inHeapHook) return pc::kHeapNil;
  st.inHeapHook = true;
  const int64_t need = int64_t(st.MinReserve) + int64_t(size);
  if (MaxAvail() < need) SwapOutAll();
  int answer = pc::kHeapRetry;
  if (MaxAvail() < need) {
    OutOfMemory(static_cast<int32_t>(size));
    answer = pc::kHeapNil;
  }
  st.inHeapHook = false;
  return answer;
}

int32_t VmmAvail() {
  const VmmState& st = Vmm();
  int32_t avail = MaxAvail();
  if (st.reserve && !st.reserveInUse) avail = std::max(avail, int32_t(st.reserveSize));
  return avail;
}

// --- guarded heap blocks -----------------------------------------------------------------

void GetMemVMM(void*& p, uint32_t size) {
  VmmState& st = Vmm();
  const uint32_t n = WithGuard(size);
  p = nullptr;
  if (st.reserve && !st.reserveInUse && n <= st.reserveSize &&
      int64_t(MaxAvail()) < int64_t(st.MinReserve) + n) {
    p = st.reserve;
    st.reserveInUse = true;
  } else {
    p = Heap().GetMem(n);
  }
  if (p && Guarded(size) && Heap().IsValid(p, n)) WriteGuard(p, size);
}

void FreeMemVMM(void*& p, uint32_t size) {
  VmmState& st = Vmm();
  if (!p) return;
  if (p == st.reserve) {
    st.reserveInUse = false;
  } else {
    const uint32_t n = WithGuard(size);
    if (Heap().IsValid(p, n))
      Heap().FreeMem(p, n);
    else
      Con().WriteLn("Invalid Ptr in FreeMemVMM!");
  }
  p = nullptr;
}

// --- blocks ------------------------------------------------------------------------------

void AllocBlock(VmmHandle& h, uint16_t size, std::string_view owner) {
  VmmState& st = Vmm();
  h = 0;
  st.VmmStatus = 0;
  if (!st.started) {
    st.VmmStatus = kVmmNotStarted;
    return;
  }
  VmmDescriptor* d = NewDescriptor();
  if (!d) {
    st.VmmStatus = kVmmNil;
    return;
  }
  for (std::size_t i = 0; i < 4; ++i) d->owner[i] = i < owner.size() ? owner[i] : ' ';
  d->size = size;

  const int32_t avail = VmmAvail();
  const int32_t inMemory = avail - st.ReservedMemory;
  bool placed = false;
  switch (st.MemoryPolicy) {
    case kPolicyMemory:
      if (int32_t(size) > inMemory - 512)
        OutOfMemory(int32_t(size) - avail + st.ReservedMemory + 512);
      else
        placed = PlaceInMemory(d, size);
      break;
    case kPolicyMemDisk:
      placed = int32_t(size) <= inMemory ? PlaceInMemory(d, size) : PlaceOnDisk(d, size);
      break;
    case kPolicyDisk:
      placed = PlaceOnDisk(d, size);
      break;
    case kPolicyXms:
      placed = PlaceInXms(d, size);
      break;
    case kPolicyMemXmsDisk:
      if (int32_t(size) <= inMemory) {
        placed = PlaceInMemory(d, size);
      } else if (size < XmsLargestFree()) {
        placed = PlaceInXms(d, size);
        if (!placed && st.VmmStatus == kVmmXmsError) {
          placed = PlaceOnDisk(d, size);
          // The block found a place after all.
          if (placed && st.VmmStatus == kVmmXmsError) st.VmmStatus = 0;
        }
      } else {
        placed = PlaceOnDisk(d, size);
      }
      break;
    default:
      break;
  }
  if (!placed) {
    ReleaseDescriptor(d);
    return;
  }
  d->next = 0;
  d->flags = kVmmSwappable;
  ListAdd(st.descriptors, d, 0);
  if (st.descriptors->error != 0) {
    UndoPlacement(d);
    ReleaseDescriptor(d);
    return;
  }
  h = d->handle;
}

void AllocVMM(VmmHandle& h, uint32_t size, std::string_view owner) {
  VmmState& st = Vmm();
  h = 0;
  VmmHandle first = 0, last = 0;
  uint32_t rest = size;
  // Pieces already made are given back when a later one fails, so nothing is lost.
  auto giveUp = [&] {
    int16_t status = st.VmmStatus;
    if (first) FreeVMM(first);
    st.VmmStatus = status;
  };
  do {
    int64_t piece = std::min<uint32_t>(rest, kVmmMaxBlock);
    const int64_t room = int64_t(VmmAvail()) - st.MinReserve;
    if (room < piece) piece = room;
    if (piece < 0 || (piece == 0 && rest > 0)) {
      OutOfMemory(static_cast<int32_t>(piece < 0 ? -piece : rest));
      return giveUp();
    }
    VmmHandle ph = 0;
    AllocBlock(ph, static_cast<uint16_t>(piece), owner);
    if (ph == 0) return giveUp();
    if (first == 0)
      first = ph;
    else
      DescriptorOf(last)->next = ph;
    last = ph;
    rest -= static_cast<uint32_t>(piece);
  } while (rest > 0);
  h = first;
}

void LoadVMM(VmmHandle h) {
  VmmState& st = Vmm();
  VmmDescriptor* d = DescriptorOf(h);
  if (!d) {
    st.VmmStatus = kVmmNil;
    return;
  }
  // A block on its way (asked for from inside the I/O hook) has no place to give yet.
  if (d->state == kVmmNowhere || (d->flags & kVmmMoving)) {
    st.VmmStatus = kVmmBadState;
    return;
  }
  st.VmmStatus = 0;
  if (d->state != kVmmXms && d->state != kVmmDisk) return;

  const int32_t size = d->size;
  if (size > VmmAvail() - int32_t(st.MinReserve)) {
    SwapOutAll();
    d = DescriptorOf(h);
    if (!d) {
      st.VmmStatus = kVmmNil;
      return;
    }
    st.VmmStatus = 0;  // another block's failed swap-out is not this load's
  }
  if (size > VmmAvail() - 512) {
    OutOfMemory(size + 512 - VmmAvail());
    return;
  }
  void* p = nullptr;
  GetMemVMM(p, d->size);
  if (!p) {
    Con().WriteLn("Can't unload 2 load!");
    return;
  }
  if (d->state == kVmmXms) {
    const auto xh = static_cast<uint16_t>(d->location);
    if (!MoveFromXms(d->size, p, xh, 0)) {
      st.VmmStatus = kVmmXmsError;
      Rt().RunError(kVmmXmsError);
    }
    // An odd length moves one byte more, over the first guard byte.
    if (Guarded(d->size) && Heap().IsValid(p, WithGuard(d->size))) WriteGuard(p, d->size);
    if (!XmsFree(xh)) st.VmmStatus = kVmmXmsError;
  } else {
    // A failed or short read gives no block: the memory goes back and the block stays on
    // disk. The block is marked as moving meanwhile, and may be freed from inside the hook.
    d->flags |= kVmmMoving;
    int err = 0;
    {
      BusyCursor busy;
      SwapFile f;
      f.name = SwapFileName(static_cast<uint32_t>(d->location), h);
      const uint16_t bytes = d->size;
      err = IoSequence(h, f, [&] { OpenForReading(f); }, [&] { ReadAll(f, p, bytes); });
    }
    d = DescriptorOf(h);
    if (d) d->flags &= static_cast<uint8_t>(~kVmmMoving);
    if (err != 0 || !d) {
      FreeMemVMM(p, static_cast<uint32_t>(size));
      st.VmmStatus = static_cast<int16_t>(d ? err : kVmmNoRecord);
      return;
    }
    d->flags &= static_cast<uint8_t>(~kVmmChanged);  // the disk copy is what it holds
    st.VmmStatus = 0;
  }
  d->state = kVmmMemory;
  d->location = reinterpret_cast<uintptr_t>(p);
  ++d->loads;
}

namespace {
VmmDescriptor* LoadedDescriptor(VmmHandle h) {
  if (h == 0) return nullptr;
  LoadVMM(h);
  VmmDescriptor* d = DescriptorOf(h);
  return d && (d->state == kVmmMemory || d->state == kVmmMemoryCol) ? d : nullptr;
}
}  // namespace

void GetPtrVMM(VmmHandle h, void*& p) {
  VmmDescriptor* d = LoadedDescriptor(h);
  p = d ? d->Address() : nullptr;
  if (d) d->flags |= kVmmChanged;
}

void GetPtrVMM(VmmHandle h, const void*& p) {
  const VmmDescriptor* d = LoadedDescriptor(h);
  p = d ? d->Address() : nullptr;
}

void SwapOutVMM(VmmHandle h) {
  VmmState& st = Vmm();
  VmmDescriptor* d = DescriptorOf(h);
  if (!d || d->state == kVmmNowhere || d->size == 0 || d->location == 0) {
    st.VmmStatus = kVmmError;
    return;
  }
  st.VmmStatus = 0;
  // A block on its way is left to the move that is under way.
  if (!(d->flags & kVmmSwappable) || (d->flags & kVmmMoving) || d->state != kVmmMemory) return;
  if (st.MemoryPolicy == kPolicyMemXmsDisk && d->size < XmsLargestFree()) {
    if (ToXms(d)) return;
    if (st.VmmStatus != kVmmXmsError) return;
  }
  ToDisk(h);
}

void SwapOutAll() {
  VmmState& st = Vmm();
  const int32_t count = ListCount(st.descriptors);
  for (int32_t pos = 1; pos <= count; ++pos)
    if (VmmDescriptor* d = DescriptorAtPos(pos)) SwapOutVMM(d->handle);
}

void FreeBlock(VmmHandle& h) {
  VmmState& st = Vmm();
  const int32_t pos = PositionOf(h);
  if (pos == 0) {
    st.VmmStatus = kVmmNoRecord;
    return;
  }
  VmmDescriptor* d = DescriptorAtPos(pos);
  int16_t status = 0;
  switch (d->state) {
    case kVmmMemory: {
      void* p = d->Address();
      FreeMemVMM(p, d->size);
      if (d->copy) DeleteSwapFile(d->copy, d->handle);
      break;
    }
    case kVmmXms:
      if (!XmsFree(static_cast<uint16_t>(d->location))) status = kVmmXmsError;
      // A block that went to XMS after a disk visit still has its old copy there.
      if (d->copy) DeleteSwapFile(d->copy, d->handle);
      break;
    case kVmmDisk:
      DeleteSwapFile(static_cast<uint32_t>(d->location), d->handle);
      break;
    default:
      break;
  }
  ListDelete(st.descriptors, pos);
  ReleaseDescriptor(d);
  h = 0;
  st.VmmStatus = status;
}

void FreeVMM(VmmHandle& h) {
  VmmHandle cur = h;
  for (;;) {
    VmmDescriptor* d = DescriptorOf(cur);
    VmmHandle next = d ? d->next : 0;
    VmmHandle freed = cur;
    FreeBlock(cur);
    if (next == 0 || next == freed || !DescriptorOf(next)) break;
    cur = next;
  }
  h = 0;
}

int16_t PinVMM(VmmHandle h) {
  const VmmState& st = Vmm();
  VmmDescriptor* d = DescriptorOf(h);
  if (!d) return kVmmNoRecord;
  // The reserve must stay free to be given back; its block may not be held.
  if (d->state == kVmmMemory && st.reserve && d->Address() == st.reserve) return kVmmNoRecord;
  d->flags &= static_cast<uint8_t>(~kVmmSwappable);
  return 0;
}

void UnpinVMM(VmmHandle h) {
  if (VmmDescriptor* d = DescriptorOf(h)) d->flags |= kVmmSwappable;
}

bool IsSwappable(VmmHandle h) {
  VmmDescriptor* d = DescriptorOf(h);
  return d && (d->flags & kVmmSwappable);
}

void LinkVMM(VmmHandle chain, VmmHandle other) {
  VmmDescriptor* d = DescriptorOf(chain);
  if (!d) return;
  // A chain that runs in a circle ends after as many steps as there are blocks.
  int32_t steps = ListCount(Vmm().descriptors);
  while (d->next != 0 && steps-- > 0) {
    VmmDescriptor* n = DescriptorOf(d->next);
    if (!n || n == d) break;
    d = n;
  }
  d->next = other;
}

int16_t CheckVMM(VmmHandle h) {
  const VmmState& st = Vmm();
  if (!st.started || !st.descriptors) return kVmmNotStarted;
  if (!ListHeap().IsValid(st.descriptors, sizeof(List))) return kVmmBadPointer;
  if (h == 0 || h > st.handleCounter) return kVmmBadHandle;
  VmmDescriptor* d = DescriptorOf(h);
  if (!d) return kVmmNoRecord;
  if (!Heap().IsValid(d, sizeof(VmmDescriptor))) return kVmmBadPointer;
  if (d->handle == 0 || d->handle > st.handleCounter) return kVmmBadHandle;
  if (d->location == 0) return kVmmNoBuffer;
  switch (d->state) {
    case kVmmMemory: {
      // Blocks above the guard limit carry no guard bytes.
      if (!Heap().IsValid(d->Address(), WithGuard(d->size))) return kVmmBadPointer;
      if (Guarded(d->size)) {
        const auto* b = static_cast<const uint8_t*>(d->Address());
        if (b[d->size] != 'V' || b[d->size + 1] != 'R') return kVmmGuardBytes;
      }
      return 0;
    }
    case kVmmDisk: {
      int64_t len = SwapFileLength(static_cast<uint32_t>(d->location), d->handle);
      if (len < 0) return kVmmOpenError;
      if (len != d->size) return kVmmFileSize;
      return 0;
    }
    case kVmmXms:
    case kVmmMemoryCol:
    case kVmmDiskCol:
      return 0;
    default:
      return kVmmBadState;
  }
}

VmmDescriptor* DescriptorOf(VmmHandle h) { return DescriptorAtPos(PositionOf(h)); }

VmmHandle HandleAt(int32_t n) {
  const VmmDescriptor* d = DescriptorAtPos(n);
  return d ? d->handle : 0;
}

int32_t DescriptorCount() {
  return Vmm().descriptors ? ListCount(Vmm().descriptors) : 0;
}

void OutOfMemory(int32_t missing) {
  VmmState& st = Vmm();
  st.VmmStatus = kVmmOutOfMemory;
  if (!st.MsgOnMemError) return;
  Con().WriteLn();
  Con().WriteLn(Kit(KitText::VmmNoMemory));
  if (missing != 0) Con().WriteLn(Kit(KitText::VmmStillNeeded) + NumToStr(missing, 2) + Kit(KitText::VmmBytes));
  if (ErrorUnit().WriteLog) WriteErrorLog(0, "OutOfMemory", "reported from module VMM");
  Con().WriteLn(Kit(KitText::PressEnter));
  Con().ReadLn();
  // The end a shortage forces is a failed one: its own code, never the normal end's 0.
  if (st.HaltOnMemError) Rt().Halt(kVmmOutOfMemory);
}

ShortString SwapFileName(uint32_t dirIndex, VmmHandle h) {
  List* dirs = Vmm().directories;
  if (!dirs || dirIndex < 1 || dirIndex > uint32_t(dirs->count)) return {};
  return AddSlash(ListString(dirs, static_cast<int32_t>(dirIndex))) + NumToStr(h, 1) + ".mem";
}

int64_t SwapFileLength(uint32_t dirIndex, VmmHandle h) {
  ShortString name = SwapFileName(dirIndex, h);
  int fh = -1;
  if (name.empty() || Dos().Open(name, pc::OpenAccess::Read, fh) != 0) {
    Rt().IOResult();
    return -1;
  }
  int64_t len = 0;
  if (Dos().Seek(fh, 0, 2, len) != 0) len = -1;
  Dos().Close(fh);
  Rt().IOResult();
  return len;
}

std::string_view VmmMemoryTypeName(int code) {
  return code >= 0 && code <= 13 ? kMemoryTypeNames[code] : std::string_view();
}
