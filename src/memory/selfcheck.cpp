#include "memory/selfcheck.h"

#include "memory/memorypart.h"
#include "memory/vmm.h"
#include "services/files.h"
#include "services/shortstr.h"
#include "services/strnum.h"
#include "services/toolkittexts.h"

namespace {

constexpr std::size_t kRuleWidth = 51;

struct CodeText {
  int code;
  KitText text;
};

constexpr CodeText kVmmTexts[] = {
    {0, KitText::CheckNoError},
    {1000, KitText::CheckVmmError},
    {1001, KitText::CheckReadError},
    {1002, KitText::CheckWriteError},
    {1003, KitText::CheckNoMemFile},
    {1010, KitText::CheckSizeMismatch},
    {1020, KitText::CheckNoMemory},
    {1021, KitText::CheckVmmNotStarted},
    {1022, KitText::CheckNilBuffer},
    {1023, KitText::CheckNilDescriptor},
    {1024, KitText::CheckNilPointer},
    {1025, KitText::CheckNoTempDirs},
    {1030, KitText::CheckBadHandle},
    {1031, KitText::CheckBadType},
    {1032, KitText::CheckCodePointer},
    {1033, KitText::CheckMemoryViolation},
    {1043, KitText::CheckBlockViolation},
    {1050, KitText::CheckXmsError},
};

constexpr int kWinsManNotStarted = 1101;  // the window manager's own code

constexpr CodeText kWinsManTexts[] = {
    {1101, KitText::CheckWinsManNotStarted},
    {1102, KitText::CheckBadWindow},
    {1103, KitText::CheckNilWindow},
    {1104, KitText::CheckWindowNotRemoved},
};

// "Bиртуальная": the first letter is the Latin B, as the program has always shown it.
constexpr KitText kVmmHealthy = KitText::CheckVmmHealthy;

// The list is passed by reference, so one created here becomes the caller's and later lines go to
// the same list.
void Add(List*& list, std::string_view line) {
  if (list == nullptr) ListCreate(list);
  ListAddString(list, line);
}

ShortString Rule(char c) { return ShortString(kRuleWidth, c); }

ShortString Fault(std::string_view text) { return ShortString(text) + " !"; }

// The pair of lines a swap file of the wrong length gets.
ShortString SizeMismatchLine(const VmmDescriptor* d) {
  const int64_t len = SwapFileLength(static_cast<uint32_t>(d->location), d->handle);
  return Kit(KitText::CheckShouldBe) + NumToStr(d->size, 1) + Kit(KitText::CheckButIs) +
         NumToStr(static_cast<double>(len), 1) + " !";
}

// Without this test a missing list would count as zero descriptors, and the reports would call the
// memory healthy.
bool VmmListExists() { return Vmm().started && Vmm().descriptors != nullptr; }

}  // namespace

SelfCheckState& SelfCheck() { return Current<MemoryPart>().selfCheck; }

void SelfCheckStart() { SelfCheck().started = true; }

std::string_view VmmCheckText(int code) {
  for (const CodeText& t : kVmmTexts)
    if (t.code == code) return Kit(t.text);
  return {};
}

std::string_view WinsManCheckText(int code) {
  for (const CodeText& t : kWinsManTexts)
    if (t.code == code) return Kit(t.text);
  return VmmCheckText(code);
}

std::string_view MemoryTypeName(int state) { return VmmMemoryTypeName(state); }

bool CheckVmmReport(List*& list) {
  Add(list, Kit(KitText::CheckVmmHead));
  if (!VmmListExists()) {
    Add(list, Fault(VmmCheckText(kVmmNotStarted)));
    return false;
  }
  bool healthy = true;
  const int32_t count = DescriptorCount();
  for (int32_t i = 1; i <= count; ++i) {
    const VmmHandle h = HandleAt(i);
    const int16_t c = CheckVMM(h);
    if (c == 0) continue;
    healthy = false;
    Add(list, Kit(KitText::CheckDescriptor) + NumToStr(h, 1) + " : " + Fault(VmmCheckText(c)));
    if (c == kVmmFileSize)
      if (const VmmDescriptor* d = DescriptorOf(h)) Add(list, SizeMismatchLine(d));
  }
  if (healthy) Add(list, Kit(kVmmHealthy));
  return healthy;
}

bool CheckWindowsReport(List*& list) {
  Add(list, Kit(KitText::CheckWindowsHead));
  const WindowsCheckFunc check = SelfCheck().checkWindows;
  const std::optional<std::vector<WindowFinding>> found =
      check != nullptr ? check() : std::nullopt;
  if (!found) {
    Add(list, Fault(WinsManCheckText(kWinsManNotStarted)));
    return false;
  }
  bool healthy = true;
  for (const WindowFinding& w : *found) {
    if (w.code == 0) continue;
    healthy = false;
    Add(list, Kit(KitText::CheckWindow) + NumToStr(w.handle, 1) + " : " + Fault(WinsManCheckText(w.code)));
  }
  if (healthy) Add(list, Kit(KitText::CheckWindowsHealthy));
  return healthy;
}

void VmmTableReport(List*& list) {
  Add(list, Kit(KitText::CheckVirtualHead));
  Add(list, Rule('='));
  Add(list, "Hndl| size |   Type  |Owner|");
  Add(list, Rule('='));
  if (!VmmListExists()) {
    Add(list, Fault(VmmCheckText(kVmmNotStarted)));
    return;
  }
  bool healthy = true;
  const int32_t count = DescriptorCount();
  for (int32_t i = 1; i <= count; ++i) {
    const VmmHandle h = HandleAt(i);
    const VmmDescriptor* d = DescriptorOf(h);
    const int16_t c = CheckVMM(h);
    ShortString row = NumToStr(h, 3) + " | ";
    if (d != nullptr)
      row += FormatReal(d->size, 6) + " " + MemoryTypeName(d->state) + d->Owner();
    else
      row += ShortString(12, ' ');
    if (c != 0) {
      healthy = false;
      row += " " + Fault(VmmCheckText(c));
    }
    Add(list, row);
    if (c == kVmmFileSize && d != nullptr) Add(list, SizeMismatchLine(d));
    Add(list, Rule('-'));
  }
  if (healthy) Add(list, Kit(kVmmHealthy));
}

void FileTableReport(List*& list) {
  Add(list, Kit(KitText::CheckFilesHead));
  Add(list, Rule('='));
  Add(list, Kit(KitText::CheckFilesColumns));
  Add(list, Rule('='));
  if (!FileRegistryExists()) {
    Add(list, Kit(KitText::CheckFilesBroken));
    return;
  }
  const int32_t count = OpenFileCount();
  for (int32_t i = 1; i <= count; ++i) {
    const OpenFileRecord* rec = OpenFileAt(i);
    ShortString row = NumToStr(rec ? rec->handle : 0, 3) + " | " + ShortString(11, ' ');
    row += rec ? rec->Name() : ShortString(Kit(KitText::CheckFileError));
    Add(list, row);
    Add(list, Rule('-'));
  }
  Add(list, Kit(KitText::CheckFilesHealthy));
}
