#include "services/error.h"

#include <algorithm>

#include "platform/machine.h"
#include "services/exitchain.h"
#include "services/files.h"
#include "services/servicespart.h"
#include "services/strnum.h"

namespace {

struct CodeText {
  int16_t code;
  std::string_view text;
};

constexpr CodeText kErrorTexts[] = {
    {1, "Неверный номер функции"_cp},
    {2, "Файл не найден"_cp},
    {3, "Путь не найден"_cp},
    {4, "Слишком много открытых файлов"_cp},
    {5, "Отказано в доступе к файлу"_cp},
    {6, "Неверный хэндл файла"_cp},
    {12, "Неверный код доступа к файлу"_cp},
    {15, "Неверный номер дисковода"_cp},
    {16, "Невозможно удалить текущий каталог"_cp},
    {17, "Невозможно переименовать на другой диск"_cp},
    {18, "Больше нет файлов"_cp},
    {100, "Ошибка чтения с диска"_cp},
    {101, "Нет места на диске"_cp},
    {102, "Файлу не присвоено имя"_cp},
    {103, "Файл не открыт"_cp},
    {104, "Файл не открыт для чтения"_cp},
    {105, "Файл не открыт для записи"_cp},
    {106, "Неверный формат данных в файле"_cp},
    {150, "Диск защищен от записи"_cp},
    {152, "Дисковод не готов"_cp},
    {154, "Ошибка CRC в данных"_cp},
    {156, "Ошибка позиционирования на диске"_cp},
    {157, "Неизвестный тип носителя"_cp},
    {158, "Сектор не найден"_cp},
    {159, "На принтере нет бумаги"_cp},
    {160, "Ошибка записи на устройство"_cp},
    {161, "Ошибка чиения с устройства"_cp},
    {162, "Сбой аппаратуры или SHARE violation"_cp},
    {200, "Деление на ноль"_cp},
    {201, "Ошибка диапазона"_cp},
    {202, "Переполнение стека"_cp},
    {203, "Недостаточно памяти при вызове GetMem"_cp},
    {204, "Неверный указатель в FreeMem"_cp},
    {205, "Переполнение при операции с плавающей точкой"_cp},
    {207, "Недопустимая операция с плавающей точкой"_cp},
    {208, "Оверлей не инициализирован"_cp},
    {209, "Ошибка чтения оверлея"_cp},
    {210, "Объект не инициализирован"_cp},
    {211, "Вызов абстрактного метода"_cp},
    {212, "Ошибка регистрации потока"_cp},
    {213, "Индекс коллекции вне диапазона"_cp},
    {214, "Переполнение коллекции"_cp},
    {215, "Ошибка арифметического переполнения"_cp},
    {216, "Ошибка защищенного режима(\"Exception 13\")"_cp},
    {1000, "Ошибка в VMM"_cp},
    {1001, "Ошибка чтения VMM файла"_cp},
    {1002, "Ошибка записи VMM файла"_cp},
    {1003, "Ошибка открытия VMM файла"_cp},
    {1010, "Неверный размер VMM файла"_cp},
    {1020, "Недостаточно памяти при работе VMM"_cp},
    {1021, "Указатель=NIL в VMM"_cp},
    {1022, "Буфер=NIL в VMM"_cp},
    {1023, "Внутренняя структура=NIL в VMM"_cp},
    {1024, "NIL в VMM"_cp},
    {1025, "Список путей=NIL в VMM"_cp},
    {1030, "Неверный дескриптор в VMM"_cp},
    {1031, "Неверный тип памяти в VMM"_cp},
    {1032, "Неверный указатель в VMM"_cp},
    {1033, "Испорченный указатель в VMM"_cp},
    {1043, "Испорченный буфер в VMM"_cp},
    {1050, "Ошибка XMS в VMM"_cp},
    {1101, "NIL в модуле WinsMan"_cp},
    {1102, "Неверный дескриптор в WinsMan"_cp},
    {1103, "Указатель окна=NIL в WinsMan"_cp},
    {1104, "Неверный тип окна в WinsMan"_cp},
    {1107, "Неверный дескриптор в WinsMan"_cp},
};

struct XmsText {
  uint8_t code;
  std::string_view text;
};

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

constexpr std::size_t kLogField = 80;
constexpr std::size_t kReportMax = 90;

ShortString Cut(std::string_view s, std::size_t n) { return ShortString(s.substr(0, std::min(s.size(), n))); }

ShortString Address(const pc::ErrorAddress& a) { return HexWord(a.segment) + ":" + HexWord(a.offset).view(); }

// "Extended ERROR code # " line of the log and the report.
ShortString ExtendedLine(int16_t ext) {
  return "Extended ERROR code # " + NumToStr(ext, 3) + " : \"" + ErrorText(ext).view() + "\"";
}

// The same counting as the exit chain's Ctrl-Break counter.
void CountBreak(uint16_t& count, uint16_t limit) {
  ++count;
  if (count < limit) return;
  AcknowledgeKeyboard();
  pc::PC().runtime.Halt(0);
}

}  // namespace

ErrorState& ErrorUnit() { return Current<ServicesPart>().error; }

void ErrorStart() {
  auto& st = ErrorUnit();
  auto& rt = pc::PC().runtime;
  st = ErrorState{};
  st.savedDivide = rt.GetVector(pc::kIntDivide);
  st.savedOverflow = rt.GetVector(pc::kIntOverflow);
  st.savedBreak = rt.GetVector(pc::kIntCtrlBreak);
  rt.SetVector(pc::kIntDivide, ErrorDivideHandler);
  rt.SetVector(pc::kIntOverflow, ErrorOverflowHandler);
  rt.SetVector(pc::kIntCtrlBreak, ErrorBreakHandler);
  st.started = true;
  AddExitProcAt(ErrorDone, 1);
}

// The division cannot be resumed: run-time error 200 at the faulting instruction when the
// machine knows it, else here.
void ErrorDivideHandler() {
  auto& rt = pc::PC().runtime;
  rt.RunError(200, rt.FaultAddress());
}

void ErrorOverflowHandler() {}

void ErrorBreakHandler() {
  auto& st = ErrorUnit();
  auto& m = pc::PC();
  m.speaker.Sound(360);
  m.Delay(90);
  m.speaker.NoSound();
  CountBreak(st.breakCount, st.breakLimit);
}

ShortString ErrorText(int16_t code) {
  for (const auto& e : kErrorTexts) {
    if (e.code != code) continue;
    ShortString r(e.text);
    if (code == 1050 && ErrorUnit().XmsLastError != 0) r += " (" + XmsErrorText() + ")";
    return r;
  }
  return "Ошибка #"_cp + NumToStr(code, 0);
}

ShortString XmsErrorText() {
  const uint8_t code = ErrorUnit().XmsLastError;
  std::string_view found;
  for (const auto& e : kXmsTexts)
    if (e.code == code) found = e.text;  // the last matching row wins
  return found.empty() ? ShortString("Unknown XMS error") : ShortString(found);
}

void WriteErrorLog(int16_t code, std::string_view message, std::string_view place,
                   const pc::ErrorAddress* address) {
  auto& m = pc::PC();
  const auto& st = ErrorUnit();
  // The figures describe the program, not the log's own file record.
  const std::size_t freeMem = m.heap.MemAvail();
  const std::size_t maxBlock = m.heap.MaxAvail();
  const pc::DosDateTime t = m.clock.Now();

  ShortString head = ZeroPadNum(t.day, 2) + "-" + ZeroPadNum(t.month, 2).view() + "-" +
                     ZeroPadNum(t.year, 4).view() + " " + ZeroPadNum(t.hour, 2).view() + ":" +
                     ZeroPadNum(t.minute, 2).view() + ":" +
                     ZeroPadNum(t.second / 2 * 2, 2).view();  // the packed form keeps 2-s steps
  if (code != 0) head += ", ERROR # " + NumToStr(code, 3);
  head += " : \"";
  head += code > 0 ? ErrorText(code).view() : Cut(message, kLogField).view();
  head += "\"";
  if (address != nullptr) head += " at " + Address(*address);

  FileVar f;
  const ShortString name = ChangeExt(m.dos.ProgramPath(), ".err");
  int opened = OpenFile(f, 0, name, kOpenText | kOpenAppend);
  if (opened == kNoRegistryRecord) {
    // No memory for the registry record at a heap shortage, when an entry matters most:
    // the log is written past the registry, and created only when it is not there.
    m.runtime.IOResult();
    f.Assign(name, true);
    f.Append();
    uint8_t attr = 0;
    if (m.runtime.IOResult() != 0 && m.dos.GetAttr(name, attr) != 0) f.Rewrite();
    opened = m.runtime.IOResult();
  }
  if (opened == 0) {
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
    if (f.IsOpen()) f.Close();  // the one written past the registry
  }
  m.runtime.IOResult();
}

void ErrorDone() {
  auto& st = ErrorUnit();
  auto& m = pc::PC();
  auto& rt = m.runtime;
  const bool runError = rt.HasErrorAddr();
  const int code = rt.ExitCode();

  ShortString report;
  if (runError) {
    const pc::ErrorAddress addr = rt.ErrorAddr();
    if (st.WriteLog) WriteErrorLog(static_cast<int16_t>(code), "", "reported by ErrorDone from module Error", &addr);
    report = "ОШИБКА "_cp + NumToStr(code, 0) + ": \"" + ErrorText(static_cast<int16_t>(code)).view() +
             "\"" + " по адресу "_cp + Address(addr).view() + " !";
    if (st.ExtendedError != 0) report += "\r\n" + ExtendedLine(st.ExtendedError);
    report = Cut(report.view(), kReportMax);
  } else if (code == 255) {
    report = "Программа прервана по <Ctrl-Break> !"_cp;
  } else if (code >= 1000 && code <= 1099) {
    // A memory manager's failure ended the run: never reported as a normal end.
    report = "Программа завершена из-за ошибки "_cp + NumToStr(code, 0) + ": \"" +
             ErrorText(static_cast<int16_t>(code)).view() + "\". Код завершения : "_cp + NumToStr(234, 0) + ".";
  } else {
    report = "Программа завершена нормально. Код завершения : "_cp + NumToStr(code, 0) + ".";
  }

  if (st.ShowReport) {
    auto& con = m.console;
    con.WriteLn();
    if (runError) {
      m.display.SetTextMode();
      con.Window(1, 1, 80, 25);
      con.TextAttr() = 7;
      con.ClrScr();
      con.WriteLn(report);
      con.TextAttr() = 4;
      con.WriteLn("Пожалуйста, сообщите об ошибке автору программы!"_cp);
      con.TextAttr() = 15;
      con.WriteLn("ERROR! Press <Enter> to exit...");
      con.TextAttr() = 7;
      con.Flush();
      con.ReadLn();
    } else {
      con.WriteLn(report);
    }
    con.Flush();
  }

  if (rt.ExitCode() > 255) rt.ExitCode() = 234;  // DOS passes on one byte

  if (st.started) {
    rt.SetVector(pc::kIntDivide, st.savedDivide);
    rt.SetVector(pc::kIntOverflow, st.savedOverflow);
    rt.SetVector(pc::kIntCtrlBreak, st.savedBreak);
    st.started = false;
  }
  if (st.ClearErrorAddr) rt.ClearErrorAddr();
}
