/*
 * Turns numeric error codes into text, appends error entries to a log beside the program, and
 * prints the closing report when the program ends. ErrorStart resets the shared ErrorState, swaps
 * in three interrupt handlers and registers ErrorDone in the exit chain, so the chain must exist
 * first. At exit ErrorDone reads the run time's error address and exit code, logs a run-time error
 * through WriteErrorLog, shows the report and puts the saved handlers back. The log and the report
 * both take their wording from ErrorText, which adds the XMS driver's message for one memory
 * manager code.
 */
#include "services/error.h"

#include <algorithm>

#include "platform/machine.h"
#include "services/exitchain.h"
#include "services/files.h"
#include "services/servicespart.h"
#include "services/strnum.h"
#include "services/toolkittexts.h"

namespace {

// The code is 16 bits wide because the table goes beyond a byte, up to 1107.
struct CodeText {
  int16_t code;
  LanguageTexts text;
};

// ErrorText scans this from the top and takes the first match, so rows may stand in any order but
// a repeated code would hide the later row. There is no row for 0.
constexpr CodeText kErrorTexts[] = {
    {1, {"Неверный номер функции"_cp, "Invalid function number"}},
    {2, {"Файл не найден"_cp, "File not found"}},
    {3, {"Путь не найден"_cp, "Path not found"}},
    {4, {"Слишком много открытых файлов"_cp, "Too many open files"}},
    {5, {"Отказано в доступе к файлу"_cp, "File access denied"}},
    {6, {"Неверный хэндл файла"_cp, "Invalid file handle"}},
    {12, {"Неверный код доступа к файлу"_cp, "Invalid file access code"}},
    {15, {"Неверный номер дисковода"_cp, "Invalid drive number"}},
    {16, {"Невозможно удалить текущий каталог"_cp, "Cannot remove current directory"}},
    {17, {"Невозможно переименовать на другой диск"_cp, "Cannot rename across drives"}},
    {18, {"Больше нет файлов"_cp, "No more files"}},
    {100, {"Ошибка чтения с диска"_cp, "Disk read error"}},
    {101, {"Нет места на диске"_cp, "Disk full"}},
    {102, {"Файлу не присвоено имя"_cp, "File not assigned"}},
    {103, {"Файл не открыт"_cp, "File not open"}},
    {104, {"Файл не открыт для чтения"_cp, "File not open for input"}},
    {105, {"Файл не открыт для записи"_cp, "File not open for output"}},
    {106, {"Неверный формат данных в файле"_cp, "Invalid numeric format"}},
    {150, {"Диск защищен от записи"_cp, "Disk is write-protected"}},
    {152, {"Дисковод не готов"_cp, "Drive not ready"}},
    {154, {"Ошибка CRC в данных"_cp, "CRC error in data"}},
    {156, {"Ошибка позиционирования на диске"_cp, "Disk seek error"}},
    {157, {"Неизвестный тип носителя"_cp, "Unknown media type"}},
    {158, {"Сектор не найден"_cp, "Sector not found"}},
    {159, {"На принтере нет бумаги"_cp, "Printer out of paper"}},
    {160, {"Ошибка записи на устройство"_cp, "Device write fault"}},
    {161, {"Ошибка чиения с устройства"_cp, "Device read fault"}},
    {162, {"Сбой аппаратуры или SHARE violation"_cp, "Hardware failure or SHARE violation"}},
    {200, {"Деление на ноль"_cp, "Division by zero"}},
    {201, {"Ошибка диапазона"_cp, "Range check error"}},
    {202, {"Переполнение стека"_cp, "Stack overflow"}},
    {203, {"Недостаточно памяти при вызове GetMem"_cp, "Not enough memory for GetMem"}},
    {204, {"Неверный указатель в FreeMem"_cp, "Invalid pointer in FreeMem"}},
    {205, {"Переполнение при операции с плавающей точкой"_cp, "Floating point overflow"}},
    {207, {"Недопустимая операция с плавающей точкой"_cp, "Invalid floating point operation"}},
    {208, {"Оверлей не инициализирован"_cp, "Overlay manager not installed"}},
    {209, {"Ошибка чтения оверлея"_cp, "Overlay file read error"}},
    {210, {"Объект не инициализирован"_cp, "Object not initialized"}},
    {211, {"Вызов абстрактного метода"_cp, "Call to abstract method"}},
    {212, {"Ошибка регистрации потока"_cp, "Stream registration error"}},
    {213, {"Индекс коллекции вне диапазона"_cp, "Collection index out of range"}},
    {214, {"Переполнение коллекции"_cp, "Collection overflow"}},
    {215, {"Ошибка арифметического переполнения"_cp, "Arithmetic overflow error"}},
    {216, {"Ошибка защищенного режима(\"Exception 13\")"_cp, "General protection fault (\"Exception 13\")"}},
    {1000, {"Ошибка в VMM"_cp, "Error in VMM"}},
    {1001, {"Ошибка чтения VMM файла"_cp, "VMM file read error"}},
    {1002, {"Ошибка записи VMM файла"_cp, "VMM file write error"}},
    {1003, {"Ошибка открытия VMM файла"_cp, "VMM file open error"}},
    {1010, {"Неверный размер VMM файла"_cp, "Wrong VMM file size"}},
    {1020, {"Недостаточно памяти при работе VMM"_cp, "Not enough memory for VMM"}},
    {1021, {"Указатель=NIL в VMM"_cp, "Pointer=NIL in VMM"}},
    {1022, {"Буфер=NIL в VMM"_cp, "Buffer=NIL in VMM"}},
    {1023, {"Внутренняя структура=NIL в VMM"_cp, "Internal structure=NIL in VMM"}},
    {1024, {"NIL в VMM"_cp, "NIL in VMM"}},
    {1025, {"Список путей=NIL в VMM"_cp, "Path list=NIL in VMM"}},
    {1030, {"Неверный дескриптор в VMM"_cp, "Invalid handle in VMM"}},
    {1031, {"Неверный тип памяти в VMM"_cp, "Invalid memory type in VMM"}},
    {1032, {"Неверный указатель в VMM"_cp, "Invalid pointer in VMM"}},
    {1033, {"Испорченный указатель в VMM"_cp, "Damaged pointer in VMM"}},
    {1043, {"Испорченный буфер в VMM"_cp, "Damaged buffer in VMM"}},
    {1050, {"Ошибка XMS в VMM"_cp, "XMS error in VMM"}},
    {1101, {"NIL в модуле WinsMan"_cp, "NIL in module WinsMan"}},
    {1102, {"Неверный дескриптор в WinsMan"_cp, "Invalid handle in WinsMan"}},
    {1103, {"Указатель окна=NIL в WinsMan"_cp, "Window pointer=NIL in WinsMan"}},
    {1104, {"Неверный тип окна в WinsMan"_cp, "Invalid window type in WinsMan"}},
    {1107, {"Неверный дескриптор в WinsMan"_cp, "Invalid handle in WinsMan"}},
};

// These texts exist in English alone, so the XMS detail reads the same in either toolkit language.
struct XmsText {
  uint8_t code;
  std::string_view text;
};

// Covers more codes than the enum in platform/xms.h, for example 0x82 and 0xB0, which that enum
// does not define.
constexpr XmsText kXmsTexts[] = {
    {0x80, "Function not implemented"},     {0x81, "VDISK device detected"},
    {0x82, "A20 Error occurred"},            {0x8E, "General driver error"},
    {0x8F, "Fatal driver error"},           {0x90, "HMA does not exist"},
    {0x91, "HMA is already in use"},        {0x92, "Size is < /HMAMIN= parameter"},
    {0x93, "HMA not allocated"},            {0x94, "A20 line still enabled"},
    {0xA0, "No more free extended memory"}, {0xA1, "No more XMS handles"},
    {0xA2, "Invalid handle"},               {0xA3, "Invalid source handle"},
    {0xA4, "Invalid source offset"},        {0xA5, "Invalid destination handle"},
    {0xA6, "Invalid destination offset"},   {0xA7, "Invalid length"},
    {0xA8, "Move resulted in overlap"},     {0xA9, "Parity error"},
    {0xAA, "Block not locked"},             {0xAB, "Block locked"},
    {0xAC, "Block lock count overflow"},    {0xAD, "Lock failure"},
    {0xB0, "Smaller UMB available"},        {0xB1, "No UMBs available"},
    {0xB2, "Invalid UMB segment number"},
};

// Limit for the caller's message and place in a log entry; table texts are not cut by it.
constexpr std::size_t kLogField = 80;
// Limit for the whole run-time error report, with its line break and extended line counted in.
constexpr std::size_t kReportMax = 90;

// Keeps the first n characters; a shorter string comes back whole, so an empty message is fine.
ShortString Cut(std::string_view s, std::size_t n) { return ShortString(s.substr(0, std::min(s.size(), n))); }

// Segment and offset in hexadecimal with a colon, such as 1234:0010.
ShortString Address(const pc::ErrorAddress& a) { return HexWord(a.segment) + ":" + HexWord(a.offset).view(); }

// "Extended ERROR code # " line of the log and the report.
ShortString ExtendedLine(int16_t ext) {
  // The text comes from ErrorText, so an extended code of 1050 also carries the XMS detail, and an
  // unlisted code still gives a usable line.
  return "Extended ERROR code # " + NumToStr(ext, 3) + " : \"" + ErrorText(ext).view() + "\"";
}

// The same counting as the exit chain's Ctrl-Break counter.
void CountBreak(uint16_t& count, uint16_t limit) {
  // The count goes up before the test: with a limit of 9, eight presses return and the ninth ends
  // the program. A limit of 0 or 1 ends it on the first press.
  ++count;
  if (count < limit) return;
  // Has to precede Halt, which leaves through the exit sequence instead of returning from the
  // interrupt; the keyboard would otherwise still be waiting for its acknowledgement.
  AcknowledgeKeyboard();
  pc::PC().runtime.Halt(0);
}

}  // namespace

// The state belongs to the current ServicesPart and is not a global of this unit, so it is looked
// up again in each function that needs it.
ErrorState& ErrorUnit() { return Current<ServicesPart>().error; }

// Call it once per run: a second call before ErrorDone would save this unit's own handlers as the
// old ones and lose the real ones.
void ErrorStart() {
  auto& st = ErrorUnit();
  auto& rt = pc::PC().runtime;
  // Puts flags, codes and the break counter back to their defaults. It must come before the
  // vectors are saved, or it would wipe them.
  st = ErrorState{};
  st.savedDivide = rt.GetVector(pc::kIntDivide);
  st.savedOverflow = rt.GetVector(pc::kIntOverflow);
  st.savedBreak = rt.GetVector(pc::kIntCtrlBreak);
  rt.SetVector(pc::kIntDivide, ErrorDivideHandler);
  rt.SetVector(pc::kIntOverflow, ErrorOverflowHandler);
  rt.SetVector(pc::kIntCtrlBreak, ErrorBreakHandler);
  // Tells ErrorDone that the saved vectors are valid and must be put back.
  st.started = true;
  // Position 1 is the front, which runs last, so exit procedures appended with AddExitProc finish
  // before the report is printed.
  AddExitProcAt(ErrorDone, 1);
}

// The division cannot be resumed: run-time error 200 at the faulting instruction when the
// machine knows it, else here.
void ErrorDivideHandler() {
  auto& rt = pc::PC().runtime;
  rt.RunError(200, rt.FaultAddress());
}

// The empty body is deliberate in effect: while it is installed, interrupt 4 simply returns and
// the program carries on.
void ErrorOverflowHandler() {}

void ErrorBreakHandler() {
  auto& st = ErrorUnit();
  auto& m = pc::PC();
  // The beep comes before the counting, so the press that ends the program is heard too.
  m.speaker.Sound(360);
  m.Delay(90);
  m.speaker.NoSound();
  CountBreak(st.breakCount, st.breakLimit);
}

// Looks the code up in the toolkit's current language. A code without a row, including 0 and
// negative ones, gives the unknown-error text followed by the number, so the result can go
// straight into a message.
ShortString ErrorText(int16_t code) {
  for (const auto& e : kErrorTexts) {
    if (e.code != code) continue;
    ShortString r(InToolkitLanguage(e.text));
    // With 1050 and a driver byte of 0xA0, the English result is "XMS error in VMM (No more free
    // extended memory)". A byte of 0 means there is no driver error to add.
    if (code == 1050 && ErrorUnit().XmsLastError != 0) r += " (" + XmsErrorText() + ")";
    return r;
  }
  return Kit(KitText::UnknownError) + NumToStr(code, 0);
}

// A byte without a row, 0 among them, gives the fallback text; ErrorText therefore tests for 0
// before calling.
ShortString XmsErrorText() {
  const uint8_t code = ErrorUnit().XmsLastError;
  std::string_view found;
  for (const auto& e : kXmsTexts)
    if (e.code == code) found = e.text;  // the last matching row wins
  return found.empty() ? ShortString("Unknown XMS error") : ShortString(found);
}

// Builds the heading first, then opens the log, writes and closes it. Failures are absorbed at
// each stage by reading IOResult, which clears the pending error that would make later file
// operations do nothing.
void WriteErrorLog(int16_t code, std::string_view message, std::string_view place,
                   const pc::ErrorAddress* address) {
  auto& m = pc::PC();
  const auto& st = ErrorUnit();
  // The figures describe the program, not the log's own file record.
  const std::size_t freeMem = m.heap.MemAvail();
  const std::size_t maxBlock = m.heap.MaxAvail();
  const pc::DosDateTime t = m.clock.Now();

  // Day, month, year, then the time. Integer division rounds seconds down to even: 37 / 2 is 18,
  // and 18 * 2 gives 36.
  ShortString head = ZeroPadNum(t.day, 2) + "-" + ZeroPadNum(t.month, 2).view() + "-" +
                     ZeroPadNum(t.year, 4).view() + " " + ZeroPadNum(t.hour, 2).view() + ":" +
                     ZeroPadNum(t.minute, 2).view() + ":" +
                     ZeroPadNum(t.second / 2 * 2, 2).view();  // the packed form keeps 2-s steps
  // Code 0 marks a plain message and gets no number. A positive code takes its text from ErrorText
  // and ignores the message; a negative one shows its number together with the caller's message.
  if (code != 0) head += ", ERROR # " + NumToStr(code, 3);
  head += " : \"";
  head += code > 0 ? ErrorText(code).view() : Cut(message, kLogField).view();
  head += "\"";
  if (address != nullptr) head += " at " + Address(*address);

  FileVar f;
  const ShortString name = ChangeExt(m.dos.ProgramPath(), ".err");
  // Any result other than 0 or kNoRegistryRecord skips the entry silently, as a log failure must
  // not become the caller's error.
  int opened = OpenFile(f, 0, name, kOpenText | kOpenAppend);
  if (opened == kNoRegistryRecord) {
    // No memory for the registry record at a heap shortage, when an entry matters most:
    // the log is written past the registry, and created only when it is not there.
    m.runtime.IOResult();
    // The failed open may have left an I/O error pending, and Append would then do nothing, hence
    // the IOResult read before this.
    f.Assign(name, true);
    f.Append();
    uint8_t attr = 0;
    // Rewrite empties an existing file, so a failed Append alone is not enough: GetAttr must also
    // fail. Reading IOResult here also clears the error so that Rewrite can act.
    if (m.runtime.IOResult() != 0 && m.dos.GetAttr(name, attr) != 0) f.Rewrite();
    opened = m.runtime.IOResult();
  }
  if (opened == 0) {
    // If one of these writes fails, the ones after it do nothing until IOResult is read below.
    f.WriteLn(head);
    if (st.ExtendedError != 0) f.WriteLn(ExtendedLine(st.ExtendedError));
    f.WriteLn("WHERE: " + Cut(place, kLogField));
    f.WriteLn("FreeMem = " + NumToStr(static_cast<double>(freeMem), 0) + "  MaxMemBlock = " +
              NumToStr(static_cast<double>(maxBlock), 0).view());
    f.WriteLn(std::string(80, '-'));
    // A failed write costs the entry, not the file: close it whatever happened.
    m.runtime.IOResult();
    CloseFile(f);
    m.runtime.IOResult();
    // Needs the IOResult read just above, since Close too is ignored while an error is pending.
    if (f.IsOpen()) f.Close();  // the one written past the registry
  }
  m.runtime.IOResult();
}

// Takes the exit code and the error address at the start, because the code may be replaced further
// down and the address cleared at the end.
void ErrorDone() {
  auto& st = ErrorUnit();
  auto& m = pc::PC();
  auto& rt = m.runtime;
  const bool runError = rt.HasErrorAddr();
  const int code = rt.ExitCode();

  ShortString report;
  if (runError) {
    const pc::ErrorAddress addr = rt.ErrorAddr();
    // The message is left empty because a positive code supplies its own text. Logging comes
    // before the screen work, so the entry is written even if the user never answers the prompt.
    if (st.WriteLog) WriteErrorLog(static_cast<int16_t>(code), "", "reported by ErrorDone from module Error", &addr);
    report = Kit(KitText::RunErrorHead) + NumToStr(code, 0) + ": \"" + ErrorText(static_cast<int16_t>(code)).view() +
             "\"" + Kit(KitText::AtAddress) + Address(addr).view() + " !";
    if (st.ExtendedError != 0) report += "\r\n" + ExtendedLine(st.ExtendedError);
    // The cut applies to both lines together, so a long first line shortens the extended one.
    report = Cut(report.view(), kReportMax);
  } else if (code == 255) {
    report = Kit(KitText::BreakEnd);
  } else if (code >= 1000 && code <= 1099) {
    // A memory manager's failure ended the run: never reported as a normal end.
    report = Kit(KitText::ErrorEndHead) + NumToStr(code, 0) + ": \"" + ErrorText(static_cast<int16_t>(code)).view() +
             Kit(KitText::ErrorEndCode) + NumToStr(234, 0) + ".";
  } else {
    report = Kit(KitText::NormalEnd) + NumToStr(code, 0) + ".";
  }

  if (st.ShowReport) {
    auto& con = m.console;
    con.WriteLn();
    if (runError) {
      // The program may have stopped in a graphics mode or inside a small window, so text mode and
      // the full 80 by 25 screen are set before anything is printed.
      m.display.SetTextMode();
      con.Window(1, 1, 80, 25);
      con.TextAttr() = 7;
      con.ClrScr();
      con.WriteLn(report);
      con.TextAttr() = 4;
      con.WriteLn(Kit(KitText::PleaseReport));
      con.TextAttr() = 15;
      con.WriteLn(Kit(KitText::PressEnterToExit));
      con.TextAttr() = 7;
      // Brings the report and the prompt out before ReadLn blocks waiting for Enter.
      con.Flush();
      con.ReadLn();
    } else {
      con.WriteLn(report);
    }
    con.Flush();
  }

  // Without this, 1024 would lose its high byte and arrive as 0, which looks like success. The
  // report above still shows the full number, as it uses the copy taken at the start.
  if (rt.ExitCode() > 255) rt.ExitCode() = 234;  // DOS passes on one byte

  // Skipped when ErrorStart never ran, since the saved vectors are then null; clearing the flag
  // keeps a second call from restoring them again.
  if (st.started) {
    rt.SetVector(pc::kIntDivide, st.savedDivide);
    rt.SetVector(pc::kIntOverflow, st.savedOverflow);
    rt.SetVector(pc::kIntCtrlBreak, st.savedBreak);
    st.started = false;
  }
  // Left to the end because the log entry and the report both need the address.
  if (st.ClearErrorAddr) rt.ClearErrorAddr();
}
