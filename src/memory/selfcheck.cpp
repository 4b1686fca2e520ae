/*
 * Builds text reports on the program's own bookkeeping, adding line after line to the caller's
 * list. The memory reports walk the VMM descriptors by position and take each verdict from
 * CheckVMM, while the window report gets its findings through a function pointer in the shared
 * SelfCheckState. Fault codes become text through two tables. When the records to be examined do
 * not exist, a report adds its heading and one message, then stops.
 */
#include "memory/selfcheck.h"

#include "memory/memorypart.h"
#include "memory/vmm.h"
#include "services/files.h"
#include "services/shortstr.h"
#include "services/strnum.h"

namespace {

constexpr std::size_t kRuleWidth = 51;

struct CodeText {
  int code;
  std::string_view text;
};

constexpr CodeText kVmmTexts[] = {
    {0, "Нет ошибки"_cp},
    {1000, "Ошибка работы модуля VMM"_cp},
    {1001, "Ошибка чтения"_cp},
    {1002, "Ошибка записи"_cp},
    {1003, "Файл памяти не найден"_cp},
    {1010, "Несоответствие размера файла"_cp},
    {1020, "Недостаточно памяти"_cp},
    {1021, "Не инициализирован модуль VMM"_cp},
    {1022, "Нулевой(NIL) буфер"_cp},
    {1023, "Нулевая(NIL) системная запись дескриптора"_cp},
    {1024, "Нулевой(NIL) указатель"_cp},
    {1025, "Нет списка временных каталогов"_cp},
    {1030, "Неверный дескриптор памяти"_cp},
    {1031, "Неверный тип памяти"_cp},
    {1032, "Указатель ссылается на код программы"_cp},
    {1033, "Нарушение использования памяти"_cp},
    {1043, "Нарушение использования блока"_cp},
    {1050, "Ошибка при работе с XMS"_cp},
};

constexpr int kWinsManNotStarted = 1101;  // the window manager's own code

constexpr CodeText kWinsManTexts[] = {
    {1101, "Не инициализирован модуль WinsMan"_cp},
    {1102, "Неверный дескриптор окна"_cp},
    {1103, "Нулевая системная запись окна"_cp},
    {1104, "Окно закрыто, но не удалено"_cp},
};

// "Bиртуальная": the first letter is the Latin B, as the program has always shown it.
constexpr std::string_view kVmmHealthy = "Bиртуальная память в порядке !"_cp;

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
  // For a block on disk, location is the index of its swap directory. Callers come here only after
  // kVmmFileSize; CheckVMM gives a file that cannot be opened a different code.
  const int64_t len = SwapFileLength(static_cast<uint32_t>(d->location), d->handle);
  return "Должно быть "_cp + NumToStr(d->size, 1) + " , а есть "_cp +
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
    if (t.code == code) return t.text;
  // For a code with no entry the text is empty, and Fault then shows just the exclamation mark.
  return {};
}

std::string_view WinsManCheckText(int code) {
  for (const CodeText& t : kWinsManTexts)
    if (t.code == code) return t.text;
  // A window finding may carry a memory code: 1102 is found in the table above, while 1030 is
  // looked up among the VMM texts.
  return VmmCheckText(code);
}

std::string_view MemoryTypeName(int state) { return VmmMemoryTypeName(state); }

bool CheckVmmReport(List*& list) {
  Add(list, "          Проверка виртуальной памяти :"_cp);
  if (!VmmListExists()) {
    Add(list, Fault(VmmCheckText(kVmmNotStarted)));
    return false;
  }
  bool healthy = true;
  const int32_t count = DescriptorCount();
  for (int32_t i = 1; i <= count; ++i) {
    const VmmHandle h = HandleAt(i);
    // CheckVMM only inspects the block, by its guard bytes or file length for instance, and loads
    // nothing. The descriptor list therefore keeps its order and count during the walk.
    const int16_t c = CheckVMM(h);
    if (c == 0) continue;
    healthy = false;
    Add(list, "Дескриптор "_cp + NumToStr(h, 1) + " : " + Fault(VmmCheckText(c)));
    if (c == kVmmFileSize)
      if (const VmmDescriptor* d = DescriptorOf(h)) Add(list, SizeMismatchLine(d));
  }
  if (healthy) Add(list, kVmmHealthy);
  return healthy;
}

bool CheckWindowsReport(List*& list) {
  Add(list, "         Проверка менеджера окон :"_cp);
  const WindowsCheckFunc check = SelfCheck().checkWindows;
  const std::optional<std::vector<WindowFinding>> found =
      check != nullptr ? check() : std::nullopt;
  // No check function and a check that returns nothing are treated alike, as a window manager that
  // is not running. An empty vector is different: there are no windows, and the report ends as
  // healthy.
  if (!found) {
    Add(list, Fault(WinsManCheckText(kWinsManNotStarted)));
    return false;
  }
  bool healthy = true;
  for (const WindowFinding& w : *found) {
    if (w.code == 0) continue;
    healthy = false;
    Add(list, "Окно "_cp + NumToStr(w.handle, 1) + " : " + Fault(WinsManCheckText(w.code)));
  }
  if (healthy) Add(list, "Менеджер окон в порядке !"_cp);
  return healthy;
}

// Unlike CheckVmmReport, this gives every block a row, healthy or not, and puts any fault text at
// the end of that row. The verdict is only in the lines, as nothing is returned.
void VmmTableReport(List*& list) {
  Add(list, "              Виртуальная память "_cp);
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
    // Added between the row and its closing rule, so the two lengths stay with the block they
    // belong to.
    if (c == kVmmFileSize && d != nullptr) Add(list, SizeMismatchLine(d));
    Add(list, Rule('-'));
  }
  if (healthy) Add(list, kVmmHealthy);
}

void FileTableReport(List*& list) {
  Add(list, "                       Файлы"_cp);
  Add(list, Rule('='));
  Add(list, "Hndl|   size   |   Имя файла"_cp);
  Add(list, Rule('='));
  if (!FileRegistryExists()) {
    Add(list, "Испорчена системная переменная списка файлов !"_cp);
    return;
  }
  const int32_t count = OpenFileCount();
  for (int32_t i = 1; i <= count; ++i) {
    // A position without a record still gets a row, with handle 0 and the word for an error in
    // place of the name, so the rows match the count.
    const OpenFileRecord* rec = OpenFileAt(i);
    ShortString row = NumToStr(rec ? rec->handle : 0, 3) + " | " + ShortString(11, ' ');
    row += rec ? rec->Name() : ShortString("ошибка"_cp);
    Add(list, row);
    Add(list, Rule('-'));
  }
  Add(list, "Файлы в порядке !"_cp);
}
