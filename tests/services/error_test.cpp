/*
 * Checks the error unit from a code to its text, from a text to a log entry, and from a failed run
 * to its report and exit code. The text tests call ErrorText directly; the log tests call
 * WriteErrorLog and compare the host file behind the program's .err path. The ErrorDone tests call
 * ErrorStart first, fill in the runtime's exit state by hand and inspect what is left in this
 * process. The last group lets a child process really end, and reads its output and exit code.
 * XmsLastError and ExtendedError are shared state of the unit that changes both texts and entries.
 * Screen cells and log are compared with _cp literals, captured output with plain ones.
 */
#include <string>

#include "svc_fixture.h"

namespace {

using svctest::ReadHostFile;
using svctest::ServicesTest;
namespace fs = std::filesystem;

// Makes an owning string, since a string_view cannot be joined to a literal or a std::string with
// +.
std::string S(std::string_view v) { return std::string(v); }

class ErrorTest : public ServicesTest {
 protected:
  // ErrorStart is not called here: the text and log tests run without it, and each test of
  // ErrorDone or of a whole end calls it itself.
  void SetUp() override {
    ServicesTest::SetUp();
    ExitChainStart();
  }

  // The log has the program's path with the extension changed to .err, translated to a host path.
  // If that translation fails the path is empty.
  fs::path LogPath() {
    auto host = M().dos.ToHost(ChangeExt(M().dos.ProgramPath(), ".err").view());
    return host ? fs::path(*host) : fs::path();
  }
  std::string Log() { return ReadHostFile(LogPath()); }

  // The heap figures line as it must read now.
  std::string HeapLine() {
    // Both figures are read at the moment of the call, so the line matches an entry only if the
    // heap is the same when that entry is written.
    return "FreeMem = " + std::to_string(M().heap.MemAvail()) +
           "  MaxMemBlock = " + std::to_string(M().heap.MaxAvail()) + "\r\n";
  }
  // Closes each entry, after the heap line.
  static std::string Rule() { return std::string(80, '-') + "\r\n"; }

  // Text of console row y (1-based), trailing blanks removed, and its first attribute.
  std::string Row(int y) {
    // Cells lie row after row, 80 to a row: y = 1 starts at cell 0, y = 2 at cell 80.
    const auto& cells = M().console.State().cells;
    std::string s;
    for (int x = 0; x < 80; ++x) s += static_cast<char>(cells[(y - 1) * 80 + x].ch);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // A row of blanks comes back as "", and an expected text must not end in a blank.
    return s;
  }
  // Looks at column 1 alone, so a change of colour further along the row goes unnoticed.
  int RowAttr(int y) { return M().console.State().cells[(y - 1) * 80].attr; }

  // Has to be queued before the report is shown, because ErrorDone then reads a key and no one
  // types in a test.
  void PushEnter() { M().keyboard.Push({13, 0x1C}); }
};

// ---------------------------------------------------------------------------------------
// Texts

TEST_F(ErrorTest, EveryTableTextIsReturnedExactly) {
  // Codes in the gaps of this table, such as 7 and 206, take the number form checked in the next
  // test.
  const struct {
    int16_t code;
    std::string_view text;
  } table[] = {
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
  for (const auto& row : table) EXPECT_EQ(ErrorText(row.code), row.text) << row.code;
}

TEST_F(ErrorTest, OtherCodesGetTheNumberForm) {
  const struct {
    int16_t code;
    // 7, 206 and 1105 lie in gaps between listed codes, and 999 just below the VMM block. -32768
    // has no positive counterpart in int16_t, so turning the sign around within 16 bits would
    // break its digits.
    const char* digits;
  } cases[] = {{0, "0"}, {7, "7"}, {206, "206"}, {999, "999"}, {1105, "1105"}, {-1, "-1"}, {-32768, "-32768"}};
  for (const auto& c : cases) EXPECT_EQ(ErrorText(c.code).str(), S("Ошибка #"_cp) + c.digits) << c.code;
}

TEST_F(ErrorTest, XmsErrorTextAndTheXmsFailureText) {
  auto& st = ErrorUnit();
  const struct {
    uint8_t code;
    const char* text;
  } cases[] = {{0x80, "Function not implemented"},   {0x82, "A20 Error occurred"},
               {0x92, "Size is < /HMAMIN= parameter"}, {0xA2, "Invalid handle"},
               {0xB2, "Invalid UMB segment number"}, {0x83, "Unknown XMS error"},
               {0x00, "Unknown XMS error"},          {0xFF, "Unknown XMS error"}};
  for (const auto& c : cases) {
    // XmsErrorText takes no argument; it reads this byte from the unit's state.
    st.XmsLastError = c.code;
    EXPECT_EQ(XmsErrorText(), c.text) << int(c.code);
  }
  st.XmsLastError = 0xA2;
  EXPECT_EQ(ErrorText(1050).str(), S("Ошибка XMS в VMM"_cp) + " (Invalid handle)");
  // A byte without a text of its own still adds the parentheses, with the unknown-error wording.
  st.XmsLastError = 0x55;
  EXPECT_EQ(ErrorText(1050).str(), S("Ошибка XMS в VMM"_cp) + " (Unknown XMS error)");
  // Zero drops the parentheses altogether, although XmsErrorText itself would answer "Unknown XMS
  // error" for it.
  st.XmsLastError = 0;
  EXPECT_EQ(ErrorText(1050), "Ошибка XMS в VMM"_cp);
}

// ---------------------------------------------------------------------------------------
// The log

TEST_F(ErrorTest, FirstEntryCreatesTheLogAndLaterOnesAppend) {
  ASSERT_FALSE(fs::exists(LogPath()));
  // With code 0 the entry has no ERROR number, just the quoted message after the time.
  std::string want = "21-12-1995 14:03:08 : \"OutOfMemory\"\r\nWHERE: reported from module VMM\r\n" + HeapLine() + Rule();
  WriteErrorLog(0, "OutOfMemory", "reported from module VMM");
  EXPECT_EQ(Log(), want);

  // Printed as segment and offset, four upper-case hex digits each: 0A2F:0013.
  const pc::ErrorAddress addr{0x0A2F, 0x0013};
  // Added to the first entry, so the comparison also proves that the second call kept what was
  // there. The message passed is empty: a positive code brings its table text.
  want += "21-12-1995 14:03:08, ERROR # 203 : \"" + S("Недостаточно памяти при вызове GetMem"_cp) +
          "\" at 0A2F:0013\r\nWHERE: reported by ErrorDone from module Error\r\n" + HeapLine() + Rule();
  WriteErrorLog(203, "", "reported by ErrorDone from module Error", &addr);
  EXPECT_EQ(Log(), want);
  EXPECT_EQ(OpenFileCount(), 0);
  EXPECT_EQ(M().runtime.PeekIOResult(), 0);
}

TEST_F(ErrorTest, ALogThatCannotBeOpenedKeepsItsEntries) {
  WriteErrorLog(0, "first", "here");
  const std::string before = Log();
  ASSERT_FALSE(before.empty());
  // The log exists at this point. If a refused open were taken for a missing file and the log
  // created anew, the first entry would be lost.
  M().dos.InjectFault({"OPORPLAN.err", pc::DosOp::Open, 1, pc::kDosAccessDenied});
  WriteErrorLog(0, "second", "here");
  M().runtime.IOResult();
  EXPECT_EQ(Log(), before);
  M().dos.ClearFaults();
  WriteErrorLog(0, "third", "here");
  EXPECT_EQ(Log().substr(0, before.size()), before);
  EXPECT_NE(Log().find("third"), std::string::npos);
}

TEST_F(ErrorTest, EntriesForEachKindOfCode) {
  auto& st = ErrorUnit();
  // The number is right-aligned to three characters after "# ": -5 gives "#  -5", 7 gives "#   7",
  // and 1050 is wider and printed whole. An extended error adds a second line ahead of WHERE, its
  // text taken from the same table.
  const struct {
    const char* what;
    int16_t code;
    const char* message;
    uint8_t xms;
    int16_t extended;
    bool withAddress;
    std::string head;
  } cases[] = {
      {"negative code quotes the message", -5, "custom", 0, 0, false,
       "21-12-1995 14:03:08, ERROR #  -5 : \"custom\""},
      {"positive code takes the table text", 7, "ignored", 0, 0, false,
       "21-12-1995 14:03:08, ERROR #   7 : \"" + S("Ошибка #7"_cp) + "\""},
      {"1050 with the XMS byte", 1050, "", 0xA2, 0, false,
       "21-12-1995 14:03:08, ERROR # 1050 : \"" + S("Ошибка XMS в VMM"_cp) + " (Invalid handle)\""},
      {"1050 without it", 1050, "", 0, 0, false,
       "21-12-1995 14:03:08, ERROR # 1050 : \"" + S("Ошибка XMS в VMM"_cp) + "\""},
      {"extended error", 101, "", 0, 2, true,
       "21-12-1995 14:03:08, ERROR # 101 : \"" + S("Нет места на диске"_cp) + "\" at FFFF:0000\r\n" +
           "Extended ERROR code #   2 : \"" + S("Файл не найден"_cp) + "\""},
  };
  const pc::ErrorAddress addr{0xFFFF, 0x0000};
  for (const auto& c : cases) {
    // Each case starts without a log, so the whole file can be compared with a single entry.
    fs::remove(LogPath());
    // Both fields are set on every pass; otherwise the 0xA2 of one 1050 case would carry over into
    // the next.
    st.XmsLastError = c.xms;
    st.ExtendedError = c.extended;
    // A null address leaves out the " at ssss:oooo" part.
    WriteErrorLog(c.code, c.message, "in test", c.withAddress ? &addr : nullptr);
    EXPECT_EQ(Log(), c.head + "\r\nWHERE: in test\r\n" + HeapLine() + Rule()) << c.what;
  }
}

TEST_F(ErrorTest, LongMessageAndPlaceAreCutTo80) {
  // Each text is cut on its own, 100 and 90 characters both to 80. The quotes and "WHERE: " are
  // not counted.
  const std::string longText(100, 'm'), longPlace(90, 'p');
  WriteErrorLog(0, longText, longPlace);
  EXPECT_EQ(Log(), "21-12-1995 14:03:08 : \"" + std::string(80, 'm') + "\"\r\nWHERE: " + std::string(80, 'p') +
                       "\r\n" + HeapLine() + Rule());
}

TEST_F(ErrorTest, SecondsAreTakenInTwoSecondSteps) {
  // The second is rounded down to an even number: 59 / 2 = 29, 29 * 2 = 58. The 99 hundredths do
  // not push it up.
  M().clock.Set({2001, 2, 3, 6, 4, 5, 59, 99});
  WriteErrorLog(0, "x", "y");
  EXPECT_EQ(Log().substr(0, 19), "03-02-2001 04:05:58");
}

TEST_F(ErrorTest, ALogThatCannotBeWrittenCostsOnlyTheEntry) {
  fs::create_directories(LogPath());  // a directory in the log's place
  // Starts from a known zero, so the check after the call shows that the failure inside
  // WriteErrorLog left no pending I/O result for the program.
  M().runtime.SetIOResult(0);
  WriteErrorLog(0, "lost", "nowhere");
  EXPECT_EQ(M().runtime.PeekIOResult(), 0);
  EXPECT_EQ(OpenFileCount(), 0);
  EXPECT_TRUE(fs::is_directory(LogPath()));
}

TEST_F(ErrorTest, AWriteErrorStillClosesTheLog) {
  WriteErrorLog(0, "first", "here");
  const std::string before = Log();
  // Here the open succeeds and a write fails, so there is a handle that could leak.
  M().dos.InjectFault({".err", pc::DosOp::Write, 1, pc::kIoDiskWrite});
  WriteErrorLog(0, "second", "here");
  EXPECT_EQ(OpenFileCount(), 0);
  EXPECT_EQ(M().runtime.PeekIOResult(), 0);
  WriteErrorLog(0, "third", "here");
  // The file is not compared as a whole: a part of the second entry may stand between the first
  // and the third.
  EXPECT_NE(Log().find("\"third\""), std::string::npos);
  EXPECT_EQ(Log().substr(0, before.size()), before);
}

TEST_F(ErrorTest, TheLogIsWrittenWhenNoMemoryIsLeftForItsRegistryRecord) {
  std::vector<std::pair<void*, std::size_t>> taken;
  // Takes large blocks until none is left, then smaller ones from the remains, until not even 8
  // bytes can be had. The sizes are kept because ListFreeMem needs them.
  for (std::size_t size : {4096u, 512u, 8u})
    while (void* p = ListGetMem(size)) taken.push_back({p, size});
  ASSERT_EQ(ListGetMem(8), nullptr);
  CreateEmptyFile("P:\\EXISTS.TXT");
  EXPECT_TRUE(FileExists("P:\\EXISTS.TXT"));
  WriteErrorLog(0, "OutOfMemory", "reported from module VMM");
  EXPECT_EQ(OpenFileCount(), 0);
  EXPECT_EQ(HandleProbe(), 0);  // the handles were given back
  for (auto [p, size] : taken) ListFreeMem(p, size);
  // The heap line is left out of the comparison: it was written with the heap exhausted, and the
  // blocks have been given back since.
  EXPECT_NE(Log().find("\"OutOfMemory\"\r\nWHERE: reported from module VMM\r\n"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// ErrorDone in this process: the state it leaves

TEST_F(ErrorTest, RunTimeErrorReportOnTheConsoleAndInTheLog) {
  ErrorStart();
  auto& rt = M().runtime;
  // The exit state is set by hand instead of through RunError, so that ErrorDone returns and its
  // effects can be examined here.
  rt.State().exitCode = 1020;
  rt.State().hasErrorAddr = true;
  rt.State().errorAddr = {0x0A2F, 0x0013};
  PushEnter();
  // Taken before ErrorDone, which writes the entry with the figures of that moment.
  const std::string heap = HeapLine();
  ErrorDone();
  // 1020 does not fit in a byte, and the result is not its low byte, 252, but a code of its own.
  // The report and the log still name 1020.
  EXPECT_EQ(rt.ExitCode(), 234);
  EXPECT_FALSE(rt.HasErrorAddr());
  EXPECT_TRUE(M().keyboard.State().queue.empty());  // Enter was read
  EXPECT_FALSE(M().display.InGraphics());
  EXPECT_EQ(Row(1), S("ОШИБКА 1020: \"Недостаточно памяти при работе VMM\" по адресу 0A2F:0013 !"_cp));
  // The three rows have attributes 7, 4 and 15; afterwards the console's own attribute must be 7
  // again.
  EXPECT_EQ(RowAttr(1), 7);
  EXPECT_EQ(Row(2), S("Пожалуйста, сообщите об ошибке автору программы!"_cp));
  EXPECT_EQ(RowAttr(2), 4);
  EXPECT_EQ(Row(3), "ERROR! Press <Enter> to exit...");
  EXPECT_EQ(RowAttr(3), 15);
  EXPECT_EQ(M().console.TextAttr(), 7);
  EXPECT_NE(ConsoleOut().find("ОШИБКА 1020: \"Недостаточно памяти при работе VMM\" по адресу 0A2F:0013 !"),
            std::string::npos);
  EXPECT_EQ(Log(), "21-12-1995 14:03:08, ERROR # 1020 : \"" + S("Недостаточно памяти при работе VMM"_cp) +
                       "\" at 0A2F:0013\r\nWHERE: reported by ErrorDone from module Error\r\n" + heap + Rule());
}

TEST_F(ErrorTest, ReportWithAnExtendedErrorIsCutTo90) {
  ErrorStart();
  auto& rt = M().runtime;
  ErrorUnit().ExtendedError = 1020;
  rt.State().exitCode = 203;
  rt.State().hasErrorAddr = true;
  rt.State().errorAddr = {0x0001, 0x0002};
  PushEnter();
  ErrorDone();
  // The first line has 73 characters and the line end 2, which leaves 15 of the 90 for "Extended
  // ERROR ".
  const std::string full = S("ОШИБКА 203: \"Недостаточно памяти при вызове GetMem\" по адресу 0001:0002 !"_cp) +
                           "\r\nExtended ERROR code # 1020 : \"" + S("Недостаточно памяти при работе VMM"_cp) + "\"";
  ASSERT_GT(full.size(), 90u);
  const std::string cut = full.substr(0, 90);
  ASSERT_EQ(cut.back(), ' ');  // the screen row does not show the trailing blank
  EXPECT_EQ(Row(1), cut.substr(0, cut.find('\r')));
  // Counts from behind the line feed and drops the trailing blank: 90 - 74 - 2 = 14 characters,
  // "Extended ERROR".
  EXPECT_EQ(Row(2), cut.substr(cut.find('\n') + 1, cut.size() - cut.find('\n') - 2));
  EXPECT_EQ(rt.ExitCode(), 203);
  // The cut is for the screen; the log carries the extended line past that point.
  EXPECT_NE(Log().find("\r\nExtended ERROR code # 1020 : \""), std::string::npos);
}

TEST_F(ErrorTest, ErrorDoneGivesTheThreeHandlersBack) {
  auto& rt = M().runtime;
  auto mark = [] {};
  // The unary plus turns the lambda into a plain function pointer, which can be compared later.
  pc::InterruptFunc before = +mark;
  rt.SetVector(pc::kIntDivide, before);
  // A null vector must come back as null too, not as the handler ErrorStart put there.
  rt.SetVector(pc::kIntOverflow, nullptr);
  rt.SetVector(pc::kIntCtrlBreak, before);
  ErrorStart();
  EXPECT_EQ(rt.GetVector(pc::kIntDivide), &ErrorDivideHandler);
  EXPECT_EQ(rt.GetVector(pc::kIntOverflow), &ErrorOverflowHandler);
  EXPECT_EQ(rt.GetVector(pc::kIntCtrlBreak), &ErrorBreakHandler);
  rt.Raise(pc::kIntOverflow);  // ignored
  ErrorDone();
  EXPECT_EQ(rt.GetVector(pc::kIntDivide), before);
  EXPECT_EQ(rt.GetVector(pc::kIntOverflow), nullptr);
  EXPECT_EQ(rt.GetVector(pc::kIntCtrlBreak), before);
}

TEST_F(ErrorTest, SwitchesOffLeaveNoLogNoReportAndTheAddress) {
  ErrorStart();
  auto& st = ErrorUnit();
  // With the report off nothing waits for a key, so no Enter is queued.
  st.WriteLog = false;
  st.ShowReport = false;
  st.ClearErrorAddr = false;
  auto& rt = M().runtime;
  rt.State().exitCode = 204;
  rt.State().hasErrorAddr = true;
  rt.State().errorAddr = {0x1234, 0x5678};
  // Empties the screen first, so that text in row 1 could come from ErrorDone alone.
  M().console.ClrScr();
  ErrorDone();
  EXPECT_FALSE(fs::exists(LogPath()));
  EXPECT_EQ(Row(1), "");
  EXPECT_TRUE(rt.HasErrorAddr());
  EXPECT_EQ(rt.ExitCode(), 204);
}

// ---------------------------------------------------------------------------------------
// Whole ends in a child process

TEST_F(ErrorTest, RunTimeError1020EndsWithCode234AfterItsReport) {
  auto r = RunChild([this] {
    ErrorStart();
    PushEnter();
    M().runtime.RunError(1020);
  });
  EXPECT_EQ(r.exitCode, 234);
  const std::string head = "ОШИБКА 1020: \"Недостаточно памяти при работе VMM\" по адресу ";
  const auto at = r.out.find(head);
  // Must stop the test on failure, because the position is used for the substr calls below.
  ASSERT_NE(at, std::string::npos) << r.out;
  // RunError supplies the address, which the test cannot know beforehand. Its nine characters, as
  // in 0A2F:0013, are taken from the output and looked for in the log.
  const std::string address = r.out.substr(at + head.size(), 9);
  EXPECT_EQ(r.out.substr(at + head.size() + 9, 2), " !");
  EXPECT_NE(r.out.find("Пожалуйста, сообщите об ошибке автору программы!"), std::string::npos);
  EXPECT_NE(r.out.find("ERROR! Press <Enter> to exit..."), std::string::npos);
  // The log names the same address.
  EXPECT_NE(Log().find("\" at " + address + "\r\nWHERE: reported by ErrorDone from module Error\r\n"),
            std::string::npos)
      << Log();
}

TEST_F(ErrorTest, NormalEndKeepsItsCode) {
  auto r = RunChild([this] {
    ErrorStart();
    // No Enter is queued: an end through Halt shows no report that waits for one, and a normal end
    // writes no log.
    M().runtime.Halt(3);
  });
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.out.find("\nПрограмма завершена нормально. Код завершения : 3."), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("ОШИБКА"), std::string::npos);
  EXPECT_FALSE(fs::exists(LogPath()));
}

// The memory manager ends a run it cannot go on with by its own code: a failed end, said so.
TEST_F(ErrorTest, AMemoryManagersEndIsNoNormalEnd) {
  auto r = RunChild([this] {
    ErrorStart();
    // The exit code is 234 as after RunError(1020), but the message is a single closing line
    // without an address.
    M().runtime.Halt(1020);
  });
  EXPECT_EQ(r.exitCode, 234);
  EXPECT_EQ(r.out.find("нормально"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nПрограмма завершена из-за ошибки 1020: \"Недостаточно памяти при работе VMM\". "
                       "Код завершения : 234."),
            std::string::npos)
      << r.out;
}

TEST_F(ErrorTest, CodeOf255IsReportedAsCtrlBreak) {
  auto r = RunChild([this] {
    ErrorStart();
    // The code alone decides the message; no break is raised here.
    M().runtime.Halt(255);
  });
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_NE(r.out.find("Программа прервана по <Ctrl-Break> !"), std::string::npos) << r.out;
}

TEST_F(ErrorTest, DivideErrorIsRunTimeError200) {
  auto r = RunChild([this] {
    ErrorStart();
    PushEnter();
    // Goes through the divide handler that ErrorStart installed, which turns the interrupt into
    // run-time error 200 with the full report.
    M().runtime.Raise(pc::kIntDivide);
  });
  EXPECT_EQ(r.exitCode, 200);
  EXPECT_NE(r.out.find("ОШИБКА 200: \"Деление на ноль\" по адресу "), std::string::npos) << r.out;
}

}  // namespace
