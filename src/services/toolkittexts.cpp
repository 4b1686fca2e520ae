/*
 * Turns a text's id and a language into the text itself, by two array lookups in one constant
 * table. The table is laid out so that an id's number is also its row, and the compiler proves
 * this before any lookup can run, so nothing is searched for at run time. The language is the only
 * state that changes: it sits in the current session's services part, is written through the
 * reference ToolkitTexts() gives, and is read again for each lookup that names no language. Such
 * lookups also work with no session running.
 */
#include "services/toolkittexts.h"

#include "services/servicespart.h"
#include "services/shortstr.h"

namespace {

// One row of the table. It is an aggregate of an enum and string views, which lets the whole table
// be a compile-time constant that needs no start-up code and can be read at any moment of the run.
struct KitLine {
  // Read only by the compile-time check. Kit() goes by the row's position and doesn't look at this
  // field, so the id is there to prove that the row stands where it should.
  KitText id;
  // Indexed by the number of the Language value, so the Russian text comes first and the English
  // one second. Both have the same type, so the compiler would accept them swapped. With one text
  // left out the other would be an empty view, and that compiles too.
  LanguageTexts texts;
};

// Every id has its line, in the order of KitText.
template <std::size_t N>
constexpr bool InIdOrder(const KitLine (&table)[N]) {
  // N is deduced from the array itself, so a forgotten or surplus row shows here at once. Count
  // serves as the number of ids only because it is the last enumerator and the numbering runs from
  // 0 without gaps; a new id goes before it, and none may be given a value of its own.
  if (N != static_cast<std::size_t>(KitText::Count)) return false;
  // With the lengths equal, comparing each row with its own index finds both swapped and repeated
  // ids. If the rows of BreakEnd (3) and ErrorEndHead (4) changed places, i = 3 would meet id 4
  // and the answer would be false. A repeated id fails the same way, since it can match at one
  // index only.
  for (std::size_t i = 0; i < N; ++i)
    if (table[i].id != static_cast<KitText>(i)) return false;
  return true;
}

// Many texts are pieces that callers join as they stand, so the spaces at their ends, the \r and
// the ~ marks belong to the text. ShowKeyInStatusLine, for one, puts the key's name straight after
// KeyPressed, and the two blanks at its end are the gap seen on the screen. A changed translation
// has to keep these edges. As the table is constexpr, its views can only point to static storage,
// so they stay valid for the whole run.
constexpr KitLine kKitTexts[] = {
    // error unit: the run's end on the console
    {KitText::UnknownError, {"Ошибка #"_cp, "Error #"}},
    {KitText::RunErrorHead, {"ОШИБКА "_cp, "ERROR "}},
    {KitText::AtAddress, {" по адресу "_cp, " at address "}},
    {KitText::BreakEnd, {"Программа прервана по <Ctrl-Break> !"_cp, "Program broken off by <Ctrl-Break> !"}},
    {KitText::ErrorEndHead, {"Программа завершена из-за ошибки "_cp, "The program ended because of error "}},
    {KitText::ErrorEndCode, {"\". Код завершения : "_cp, "\". Exit code : "}},
    {KitText::NormalEnd, {"Программа завершена нормально. Код завершения : "_cp, "The program ended normally. Exit code : "}},
    {KitText::PleaseReport, {"Пожалуйста, сообщите об ошибке автору программы!"_cp, "Please tell the program's author about the error!"}},
    {KitText::PressEnterToExit, {"ERROR! Press <Enter> to exit...", "ERROR! Press <Enter> to exit..."}},
    // text buffers
    {KitText::SavingFile, {" при сохранении файла "_cp, " while saving file "}},
    // network messages
    {KitText::NetHoldTimeout, {"Сеть: 10 минут без сообщения .37! - работа продолжается"_cp, "Network: 10 minutes without message .37! - work goes on"}},
    {KitText::NetCodeInAnswer, {"Коды .36! и .37! в ответе недопустимы!\r"_cp, "An answer may not hold .36! or .37!\r"}},
    {KitText::NetMessageTitle, {"Сетевое сообщение"_cp, "Network message"}},
    {KitText::NetAnswerTitle, {"Ответ на сетевое сообщение"_cp, "Answer to a network message"}},
    {KitText::NetAnswerWho, {"Имя пользователя (кому?) :"_cp, "User name (to whom?) :"}},
    {KitText::NetAnswerText, {"Сообщение :"_cp, "Message :"}},
    {KitText::ErrorTitle, {"~Ошибка!~"_cp, "~Error!~"}},
    {KitText::NetNoSuchUser, {"Нет такого пользователя!\r"_cp, "No such user!\r"}},
    {KitText::NetNotSent, {"Сообщение ~не~ послано...\r"_cp, "Message ~not~ sent...\r"}},
    {KitText::NetSentTitle, {"Отлично!"_cp, "Fine!"}},
    {KitText::NetSent, {"Сообщение послано...\r"_cp, "The message is sent...\r"}},
    {KitText::NetFrom, {"От : ~"_cp, "From : ~"}},
    {KitText::NetContinue, {"~П~родолжить работу"_cp, "~C~ontinue working"}},
    {KitText::NetAnswer, {"~О~тветить"_cp, "~A~nswer"}},
    // system dialogs
    {KitText::KbWord, {" Кб"_cp, " KB"}},
    {KitText::FreeLow, {"Свободно нижней : "_cp, "Free low memory : "}},
    {KitText::MaxLowBlock, {"\rMax блок нижней : "_cp, "\rLargest low block : "}},
    {KitText::FreeXms, {"\rСвободно XMS : "_cp, "\rFree XMS : "}},
    {KitText::MaxXmsBlock, {"\rMax блок XMS : "_cp, "\rLargest XMS block : "}},
    {KitText::FreeXmsHandles, {"\rFree XMS handles : ", "\rFree XMS handles : "}},
    {KitText::ProgramCheckClean, {"\rОшибок\r- в виртуальной памяти\r- в менеджере окон    \rне обнаружено\rОткрытых файлов :"_cp, "\rNo errors found\r- in the virtual memory\r- in the window manager\r\rOpen files :"}},
    {KitText::MakerDate, {"Декабрь 2026 г.\r"_cp, "December 2026\r"}},
    {KitText::MemoryTitle, {"Память"_cp, "Memory"}},
    {KitText::ProgramCheckTitle, {"Проверка программы"_cp, "Program check"}},
    {KitText::ProgramCheckViewTitle, {"~Проверка программы~"_cp, "~Program check~"}},
    {KitText::VmmStateTitle, {"~Состояние VMM~"_cp, "~VMM state~"}},
    // the shell's boxes and status lines
    {KitText::SoundItem, {"~З~вук"_cp, "~S~ound"}},
    {KitText::ColourItem, {"~Ц~вет"_cp, "~C~olour"}},
    {KitText::MemoryItem, {"~П~амять"_cp, "~M~emory"}},
    {KitText::NoDemoFile, {"\rФайл демонстрации\rне найден!\r"_cp, "\rThe demonstration file\ris not found!\r"}},
    {KitText::KeyPressed, {"Нажата клавиша :  "_cp, "Key pressed :  "}},
    {KitText::IoErrorHead, {"~Произошла ошибка ввода/вывода :~\r"_cp, "~An input/output error occurred :~\r"}},
    {KitText::IgnoreItem, {"~И~гнорировать"_cp, "~I~gnore"}},
    {KitText::RetryItem, {"~П~овторить"_cp, "~R~etry"}},
    {KitText::StopOperationItem, {"прекратить ~О~перацию~"_cp, "abandon the ~O~peration~"}},
    {KitText::StopProgramItem, {"прекратить п~Р~ограмму"_cp, "abandon the ~P~rogram"}},
    {KitText::DiskErrorTitle, {"Ошибка на диске!"_cp, "Disk error!"}},
    {KitText::SavingSettings, {"Сохраняю файл инициализации..."_cp, "Saving the settings file..."}},
    // key names
    {KitText::RightArrow, {"Стрелка вправо"_cp, "Right arrow"}},
    {KitText::LeftArrow, {"Стрелка влево"_cp, "Left arrow"}},
    {KitText::UpArrow, {"Стрелка вверх"_cp, "Up arrow"}},
    {KitText::DownArrow, {"Стрелка вниз"_cp, "Down arrow"}},
    {KitText::SpaceKey, {"Пробел"_cp, "Space"}},
    {KitText::LetterKey, {"Буква "_cp, "Letter "}},
    {KitText::DigitKey, {"Цифра "_cp, "Digit "}},
    {KitText::CodeKey, {"Код "_cp, "Code "}},
    // help
    {KitText::HelpTitle, {"Помогите !!!"_cp, "Help !!!"}},
    {KitText::NoHelpText, {"Помощи\rпо данному пункту\rне обнаружено...\r"_cp, "No help\rfor this item\rwas found...\r"}},
    {KitText::NoHelpButton, {"Осознал`/а/и/о`!"_cp, "I see!"}},
    {KitText::NoHelpTitle, {"Неудача!"_cp, "No luck!"}},
    {KitText::HelpStatus, {"Используйте стрелки для просмотра. ~Esc~ - возврат"_cp, "Use the arrows to scroll. ~Esc~ - back"}},
    // graphics
    {KitText::GraphOk, {"Нет ошибки"_cp, "No error"}},
    {KitText::GraphNoInitGraph, {"Графика не включена"_cp, "Graphics not started"}},
    {KitText::GraphNotDetected, {"Графический адаптер не найден"_cp, "No graphics adapter found"}},
    {KitText::GraphFileNotFound, {"Не найден файл драйвера"_cp, "Driver file not found"}},
    {KitText::GraphInvalidDriver, {"Негодный файл драйвера"_cp, "Bad driver file"}},
    {KitText::GraphNoLoadMem, {"Мало памяти для драйвера"_cp, "No memory for the driver"}},
    {KitText::GraphNoScanMem, {"Мало памяти для закраски"_cp, "No memory to scan-fill"}},
    {KitText::GraphNoFloodMem, {"Мало памяти для заливки"_cp, "No memory to flood-fill"}},
    {KitText::GraphFontNotFound, {"Не найден файл шрифта"_cp, "Font file not found"}},
    {KitText::GraphNoFontMem, {"Мало памяти для шрифта"_cp, "No memory for the font"}},
    {KitText::GraphInvalidMode, {"Режим не поддерживается драйвером"_cp, "Mode not served by the driver"}},
    {KitText::GraphError, {"Ошибка графики"_cp, "Graphics error"}},
    {KitText::GraphIoError, {"Ошибка чтения графического файла"_cp, "Error reading a graphics file"}},
    {KitText::GraphInvalidFont, {"Негодный файл шрифта"_cp, "Bad font file"}},
    {KitText::GraphInvalidFontNum, {"Неверный номер шрифта"_cp, "Wrong font number"}},
    {KitText::GraphErrorNumber, {"Ошибка графики номер "_cp, "Graphics error number "}},
    {KitText::GraphErrorLine, {"Ошибка графики : "_cp, "Graphics error : "}},
    // the memory manager
    {KitText::VmmNoMemory, {"Недостаточно памяти для работы модуля VMM!"_cp, "Not enough memory for the VMM module!"}},
    {KitText::VmmStillNeeded, {"Требуется еще "_cp, "Still needed: "}},
    {KitText::VmmBytes, {" байт"_cp, " bytes"}},
    {KitText::PressEnter, {"Нажмите <ВВОД> ..."_cp, "Press <ENTER> ..."}},
    // the self-check
    {KitText::CheckNoError, {"Нет ошибки"_cp, "No error"}},
    {KitText::CheckVmmError, {"Ошибка работы модуля VMM"_cp, "VMM module error"}},
    {KitText::CheckReadError, {"Ошибка чтения"_cp, "Read error"}},
    {KitText::CheckWriteError, {"Ошибка записи"_cp, "Write error"}},
    {KitText::CheckNoMemFile, {"Файл памяти не найден"_cp, "Memory file not found"}},
    {KitText::CheckSizeMismatch, {"Несоответствие размера файла"_cp, "File size mismatch"}},
    {KitText::CheckNoMemory, {"Недостаточно памяти"_cp, "Not enough memory"}},
    {KitText::CheckVmmNotStarted, {"Не инициализирован модуль VMM"_cp, "VMM module not started"}},
    {KitText::CheckNilBuffer, {"Нулевой(NIL) буфер"_cp, "Null (NIL) buffer"}},
    {KitText::CheckNilDescriptor, {"Нулевая(NIL) системная запись дескриптора"_cp, "Null (NIL) descriptor record"}},
    {KitText::CheckNilPointer, {"Нулевой(NIL) указатель"_cp, "Null (NIL) pointer"}},
    {KitText::CheckNoTempDirs, {"Нет списка временных каталогов"_cp, "No list of temporary directories"}},
    {KitText::CheckBadHandle, {"Неверный дескриптор памяти"_cp, "Wrong memory handle"}},
    {KitText::CheckBadType, {"Неверный тип памяти"_cp, "Wrong memory type"}},
    {KitText::CheckCodePointer, {"Указатель ссылается на код программы"_cp, "Pointer points into the program's code"}},
    {KitText::CheckMemoryViolation, {"Нарушение использования памяти"_cp, "Memory use violated"}},
    {KitText::CheckBlockViolation, {"Нарушение использования блока"_cp, "Block use violated"}},
    {KitText::CheckXmsError, {"Ошибка при работе с XMS"_cp, "XMS error"}},
    {KitText::CheckWinsManNotStarted, {"Не инициализирован модуль WinsMan"_cp, "WinsMan module not started"}},
    {KitText::CheckBadWindow, {"Неверный дескриптор окна"_cp, "Wrong window handle"}},
    {KitText::CheckNilWindow, {"Нулевая системная запись окна"_cp, "Null window record"}},
    {KitText::CheckWindowNotRemoved, {"Окно закрыто, но не удалено"_cp, "Window closed but not removed"}},
    {KitText::CheckVmmHealthy, {"Bиртуальная память в порядке !"_cp, "Virtual memory is in order !"}},
    {KitText::CheckShouldBe, {"Должно быть "_cp, "Should be "}},
    {KitText::CheckButIs, {" , а есть "_cp, " , but is "}},
    {KitText::CheckVmmHead, {"          Проверка виртуальной памяти :"_cp, "          Virtual memory check :"}},
    {KitText::CheckDescriptor, {"Дескриптор "_cp, "Descriptor "}},
    {KitText::CheckWindowsHead, {"         Проверка менеджера окон :"_cp, "         Window manager check :"}},
    {KitText::CheckWindow, {"Окно "_cp, "Window "}},
    {KitText::CheckWindowsHealthy, {"Менеджер окон в порядке !"_cp, "Window manager in order !"}},
    {KitText::CheckVirtualHead, {"              Виртуальная память "_cp, "              Virtual memory "}},
    {KitText::CheckFilesHead, {"                       Файлы"_cp, "                       Files"}},
    {KitText::CheckFilesColumns, {"Hndl|   size   |   Имя файла"_cp, "Hndl|   size   |   File name"}},
    {KitText::CheckFilesBroken, {"Испорчена системная переменная списка файлов !"_cp, "The file list's system variable is damaged !"}},
    {KitText::CheckFileError, {"ошибка"_cp, "error"}},
    {KitText::CheckFilesHealthy, {"Файлы в порядке !"_cp, "Files in order !"}},
};
// A new text therefore needs an enumerator and a row at the same place in both lists, or the build
// stops here. The check covers ids alone: an empty text, or languages in the wrong order, pass it
// and have to be watched for by eye.
static_assert(InIdOrder(kKitTexts), "a line for every id, in the order of KitText");

}  // namespace

// The reference leads into the part of the session current at the call, so writing language
// through it switches the texts of that session. Code that may run without a session goes through
// ToolkitLanguage() instead.
ToolkitTextsState& ToolkitTexts() { return Current<ServicesPart>().toolkitTexts; }

// HasSession() is asked first, so the session's state is not touched when there is none. The
// fallback equals the initial value in ToolkitTextsState, so texts asked for before a session
// starts and those of a session whose language was not set come out alike.
Language ToolkitLanguage() { return HasSession() ? ToolkitTexts().language : Language::Russian; }

// Neither index is checked, so id must be a real text and not Count, which is one past the last
// row. For English and AtAddress the row is 2 and the column 1, which gives " at address ".
// Nothing is copied or allocated: the caller gets a view into the table's constant text.
std::string_view Kit(Language language, KitText id) {
  return kKitTexts[static_cast<std::size_t>(id)].texts[static_cast<std::size_t>(language)];
}

// The language is looked up at every call, so a switch shows in the next text asked for. A view
// fetched earlier keeps its old language; code that holds texts over a switch has to fetch them
// again.
std::string_view Kit(KitText id) { return Kit(ToolkitLanguage(), id); }
