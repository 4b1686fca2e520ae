/*
 * Holds the program's wording in two languages and finds a text by its id. The ids and texts sit
 * in two constant tables, one per language, which are checked at compile time so that an id's
 * number can serve directly as an index. A request passes through a language, taken from the
 * caller or from the current session, then to that language's table, then to the line at the id's
 * position. A text reference either goes the same way or carries a fixed text that skips the
 * tables. The language lives in the session, and Russian is used while there is no session.
 */
#include "trainer/texts.h"

#include <cstddef>
#include <iterator>

#include "services/shortstr.h"
#include "trainer/session.h"

namespace {

// A text of a language's table, with its id so that the order can be checked.
struct LanguageText {
  // Serves only the compile-time order check: the lookup in Text goes by position and does not
  // read it. Without it, two swapped lines would still compile and each id would quietly show the
  // other's words. It has to be the id whose number equals the line's index, so a new line goes at
  // the place its id has in TextId, which need not be the end of the table.
  TextId id;
  // A view, not a copy. The tables are constexpr at namespace scope, so the characters behind it
  // must have static storage, and a view handed out by Text stays valid for the whole run. The
  // text is returned exactly as written, with its \r and ~ marks and its outer blanks. Those
  // blanks matter in entries that are pieces of a longer line, such as " met" or ", line ", and
  // OptimalHead ends with a ~ that has no partner inside the entry, so such an end is not to be
  // tidied away.
  std::string_view text;
};

// Every id has its line, in the order of TextId.
template <std::size_t N>
constexpr bool InIdOrder(const LanguageText (&table)[N]) {
  // N is deduced from the array, so the table's real length is compared with the number of ids.
  // The loop below cannot find this out by itself: with four ids, a table holding just the first
  // three in order would pass each of its comparisons, and a lookup of the fourth would read past
  // the end. A table that is too long is refused as well, even if its extra line carries the id
  // Count and so would look in order. This relies on Count standing after the last real id in
  // TextId.
  if (N != static_cast<std::size_t>(TextId::Count)) return false;
  // The position is turned into an id and compared with the one written in the line, so the ids
  // must be numbered from 0 without gaps. For ids 0, 1, 2 a table written as 0, 2, 1 fails at i =
  // 1, where 2 is found. A repeated line fails too: 0, 1, 1 passes i = 0 and i = 1 and stops at i
  // = 2, where 1 is found. Hence no separate search for duplicates is needed.
  for (std::size_t i = 0; i < N; ++i)
    if (table[i].id != static_cast<TextId>(i)) return false;
  // Reached only when the length is right and no position disagreed, which together mean that each
  // id below Count has exactly one line and that table[id].id is id. Text depends on precisely
  // this when it indexes without looking at the id. As the function is constexpr and is called
  // here in static assertions, a failure stops the build and the check costs nothing at run time.
  return true;
}

// The Russian texts.
constexpr LanguageText kRussian[] = {
    // exercise
    {TextId::StopTitle, "Внимание!"_cp},
    {TextId::StopQuestion, "\rПрекратить ?\r"_cp},
    {TextId::TooMuchText, "~МНОГО~вато будет!"_cp},
    {TextId::TooLittleText, "~МАЛО~вато будет!"_cp},
    {TextId::AlreadyShippedText, "Перевозки для\rэтих пунктов\rВы уже осуществили..."_cp},
    {TextId::NotYetText, "Вы еще не распределили\rпредыдущие перевозки !"_cp},
    {TextId::CongratulationText, "Поздравляю !\rВы совершили\rнастоящий подвиг , расставив\rперевозки в\r\r~ТАКОЙ СЛОЖНОЙ~\r\rтранспортной задаче!\r"_cp},
    {TextId::NoStockQuestion, "Откуда возьмете запасы ?"_cp},
    {TextId::WhereToQuestion, "Куда будете перевозить ?"_cp},
    {TextId::NotMinimumText, "Это не минимум\rстоимости!"_cp},
    {TextId::NotLeastEstimateText, "Оценка этой клетки\rне наименьшая!"_cp},
    // demo.h (the demonstration)
    {TextId::DemoSolveItem, "~Р~ешать"_cp},
    {TextId::DemoShowItem, "~П~оказать решение"_cp},
    {TextId::DemoStatus, "Пробел, -> - дальше, <- - назад, Home, End - начало, конец, Esc - выход"_cp},
    {TextId::DemoStatusShort, "Пробел - дальше, <- - назад, Esc - выход"_cp},
    {TextId::DemoNorthWestStart,
     "Метод северо-западного угла: каждый раз заполняется северо-западный угол той части таблицы, "
     "где остались запасы и заявки. Стоимости не важны."_cp},
    {TextId::DemoDoublePreferenceStart,
     "Метод двойного предпочтения: каждый раз заполняется открытая клетка, самая дешевая и в своей "
     "строке, и в своем столбце."_cp},
    {TextId::DemoMinimalElementStart,
     "Метод минимального элемента: каждый раз заполняется самая дешевая из открытых клеток всей таблицы."_cp},
    {TextId::DemoRussellStart,
     "Метод Рассела: u строки и v столбца - наибольшие стоимости их открытых клеток; заполняется "
     "открытая клетка с наименьшей оценкой c-u-v."_cp},
    {TextId::DemoVogelStart,
     "Метод Фогеля: штраф строки и столбца - разность двух наименьших стоимостей открытых клеток; "
     "в линии с наибольшим штрафом заполняется самая дешевая клетка."_cp},
    {TextId::DemoPlaceWords, ". Ставим наибольшее возможное: "_cp},
    {TextId::DemoRussellWhy, "наименьшая оценка "_cp},
    {TextId::DemoVogelWhy, "самая дешевая клетка в линии с наибольшим штрафом "_cp},
    {TextId::DemoPlanDone, "Опорный план построен. "_cp},
    {TextId::DemoPotentialsStart,
     "Метод потенциалов: план улучшается, пока у свободных клеток есть отрицательные оценки c-u-v."_cp},
    {TextId::DemoBasicZero, ": базисный нуль. План вырожденный, и эта самая дешевая клетка связывает его части."_cp},
    {TextId::DemoFirstPotential, "Потенциалы: u1 = 0, а в каждой заполненной клетке u + v = c."_cp},
    {TextId::DemoPotentialThrough, ": в заполненной клетке "_cp},
    {TextId::DemoEstimates, "Оценки свободных клеток c-u-v. "_cp},
    {TextId::DemoEntering, "Наименьшая из них отрицательна, клетка входит в план со знаком +: "_cp},
    {TextId::DemoOptimal, "Отрицательных нет: план оптимален. "_cp},
    {TextId::DemoCycleCell, " - следующая вершина цикла, знак "_cp},
    {TextId::DemoTheta, "Тета - наименьшее количество в клетках со знаком -: "_cp},
    {TextId::DemoShifted, "Тета перенесена по циклу: в клетках + прибавлена, в клетках - отнята. "_cp},
    {TextId::DemoSteppingStoneStart,
     "Метод распределительный: каждая свободная клетка оценивается по своему циклу; клетка с "
     "отрицательной оценкой входит в план."_cp},
    {TextId::DemoLoopOf, ": цикл клетки, изменение стоимости "_cp},
    {TextId::DemoEnd, " Показ окончен: Esc - выход, <- - назад."_cp},
    // prompts
    {TextId::QuantityPrompt, "Сколько будете перевозить"_cp},
    {TextId::GaveUpText, "Не подумал-не нажимай!"_cp},
    {TextId::NuNuText, "Ну-Ну !!!"_cp},
    {TextId::NumberPromptStatus, "VRL: Введите целое число"_cp},
    {TextId::NumberOutOfRangeStatus, "Число вне -32768..32767, взят 0"_cp},
    {TextId::NothingDoneText, "Вы ничего не сделали."_cp},
    // summary
    {TextId::SummaryTitle, "~Ну-ка,ну-ка...~"_cp},
    {TextId::UnfinishedMark, " не закончен!"_cp},
    {TextId::NotRunMark, "  не выполнялся"_cp},
    // northwest
    {TextId::NorthWestTitle, "~СЕВЕРО-ЗАПАД~"_cp},
    {TextId::NorthWestGreeting, "ДАЮ УСТАНОВКУ...\rВы абсолютно спокойны...\rСейчас Вы будете\rрасставлять перевозки\r" "(находить опорный план)\rв транспортной задаче методом\r~северо-западного угла~"_cp},
    // doublepref
    {TextId::DoublePreferenceTitle, "~ДВОЙНОЕ ПРЕДПОЧТЕНИЕ~"_cp},
    {TextId::DoublePreferenceGreeting, "Мы продолжаем наш\rсеанс релаксации...\rВы абсолютно спокойны...\rСейчас Вы будете\r" "расставлять перевозки\r(находить опорный план)\rв транспортной задаче методом\r" "~двойного предпочтения~"_cp},
    // minelement
    {TextId::MinimalElementTitle, "~МИНИМАЛЬНЫЙ ЭЛЕМЕНТ~"_cp},
    {TextId::MinimalElementGreeting, "Сеанс релаксации\rпродолжается...\rВы абсолютно спокойны...\rСейчас Вы будете\r" "расставлять перевозки\r(находить опорный план)\rв транспортной задаче методом\r" "~минимального элемента~"_cp},
    // optimize
    {TextId::OptimizeTitle, "~ПОТЕНЦИАЛЫ~"_cp},
    {TextId::OptimizeGreeting, "Теперь Вы будете улучшать\rопорный план до оптимального\rметодом ~потенциалов~.\r\r" "u1 = 0. Найдите остальные\rпотенциалы: выберите заголовок\rстроки или столбца\rи введите число."_cp},
    {TextId::BasicZerosText, "План вырожденный:\rзанятых клеток меньше,\rчем строк + столбцов - 1.\r\r" "Программа поставила\rбазисные нули \"0\",\rчтобы занятые клетки\rобразовали дерево."_cp},
    {TextId::PotentialsFoundText, "Все потенциалы найдены.\rВыберите свободную клетку\rс отрицательной оценкой\rc - u - v\r" "или нажмите F9,\rесли план оптимален."_cp},
    {TextId::CannotYetText, "Этот потенциал пока\rнельзя вычислить:\rнет занятой клетки,\rсвязывающей его\rс известными."_cp},
    {TextId::AlreadyKnownText, "Этот потенциал\rуже известен."_cp},
    {TextId::WrongPotentialText, "Неверно!\rВ занятых клетках\ru + v = c."_cp},
    {TextId::PotentialsFirstText, "Сначала найдите\rвсе потенциалы."_cp},
    {TextId::BasicCellText, "Это занятая клетка!"_cp},
    {TextId::NotNegativeText, "Оценка этой клетки\rне отрицательна!"_cp},
    {TextId::NotOptimalText, "План еще не оптимален:\rесть клетки\rс отрицательной оценкой!"_cp},
    {TextId::MarkCycleText, "Отметьте клетки цикла\rпо порядку, начиная\rс соседней по строке\rили по столбцу."_cp},
    {TextId::NotOnCycleText, "Эта клетка\rне входит в цикл!"_cp},
    {TextId::OutOfOrderText, "Это не следующая\rклетка цикла!"_cp},
    {TextId::AlreadyMarkedText, "Эта клетка\rуже отмечена."_cp},
    {TextId::ThetaPrompt, "Тета (наименьшее в клетках \"-\")"_cp},
    {TextId::WrongThetaText, "Неверно!\rТета - наименьшая перевозка\rв клетках \"-\"."_cp},
    {TextId::ChooseLeavingText, "Несколько клеток \"-\"\rобратились в 0.\rВыберите ту, которая\rвыйдет из базиса."_cp},
    {TextId::WrongLeavingText, "Эта клетка не может\rвыйти из базиса!"_cp},
    // trainer
    {TextId::MainWindowStatus, "Используй клавиши курсора для перемещения, Enter - Ввод числа"_cp},
    {TextId::ExerciseStatusKey, "F2 - совет"_cp},
    {TextId::TrainerYesText, "~Д~а"_cp},
    {TextId::TrainerNoText, "~Н~ет"_cp},
    {TextId::UntypableLockCodeText, "Код блокировки экрана в OPORPLAN.INI содержит знаки, которых нет на клавиатуре: код не принят, действует прежний"_cp},
    {TextId::GreetingTitle, "ПРИВЕТ"_cp},
    {TextId::GreetingText, "Контрольно-обучающая программа\r" "по выработке опорных планов\r" "для транспортной задачи\r" "\r" "~Oporplan~\r" "\r" "Написали разработчики Oporplan\r" "в декабре 2026 года\r" "\r" "Желаем спокойной работы!"_cp},
    {TextId::ClosingMakerLine, "Oporplan, декабрь 2026 года"_cp},
    {TextId::ClosingLine1, "Контрольно-обучающая программа"_cp},
    {TextId::ClosingLine2, "по выработке опорных планов для транспортной задачи"_cp},
    // journal
    {TextId::NamePrompt, "Фамилия и имя :"_cp},
    {TextId::NamePromptStatus, "Введите фамилию и имя, Enter - Ввод"_cp},
    {TextId::JournalFailedText, "Журнал не записан: "_cp},
    {TextId::StateFinished, "закончен"_cp},
    {TextId::StateStopped, "прекращен"_cp},
    {TextId::StateEnded, "прерван"_cp},
    {TextId::StateSummary, "итог"_cp},
    {TextId::StateShown, "показ"_cp},
    // journalview
    {TextId::JournalViewTitle, "~Журнал класса~  пропущено: "_cp},
    {TextId::JournalLeftOutTitle, ", не вошло файлов: "_cp},
    {TextId::JournalLeftOutWhy, " (взяты первые 10000 по имени)"_cp},
    {TextId::JournalViewStatus, "F2 файл F3/F4 день F6 все дни Enter история F7 диаграмма ~Esc~ выход"_cp},
    {TextId::ClassFileWrittenTitle, "Журнал класса"_cp},
    {TextId::ClassFileWritten, "Записан файл "_cp},
    {TextId::ClassFileFailed, "Не записан файл "_cp},
    {TextId::NoJournalText, "Журнал пуст"_cp},
    {TextId::SkippedLinesText, "Пропущено строк, которые не читаются как записи: "_cp},
    {TextId::SkippedLoginText, "Пропущено записей чужого логина: "_cp},
    {TextId::SkippedOwnerText, "Пропущено файлов, владелец которых не их логин: "_cp},
    {TextId::SkippedFilesText, "Пропущено ссылок, папок и файлов, которые не читаются: "_cp},
    {TextId::SkippedFullText, "Пропущено записей сверх 100000 строк таблицы: "_cp},
    {TextId::SharedNameNote, "= - это имя есть у другого логина, + - у логина разные имена"_cp},
    {TextId::SkippedLinkedText, "Пропущено файлов с несколькими жесткими ссылками: "_cp},
    {TextId::StatesNote, "Состояние: з - закончен, с - прекращен, п - прерван; оц - оценка"_cp},
    {TextId::JournalHistoryStatus, "История ученика, ~Esc~ - назад"_cp},
    {TextId::JournalChartStatus, "F2 - записать картинку, Tab - ошибки/оценки, ~Esc~ - назад"_cp},
    {TextId::JournalAllDays, "все дни"_cp},
    {TextId::JournalHistoryTitle, "~История~ "_cp},
    {TextId::JournalChartErrorsTitle, "~Ошибки класса~ "_cp},
    {TextId::JournalChartMarksTitle, "~Оценки класса~ "_cp},
    // advice
    {TextId::HintTitle, "Подсказка"_cp},
    // methods
    {TextId::BadMethodsSetting, "Неверный список методов в OPORPLAN.INI: "_cp},
    // variant
    {TextId::VariantLabel, "Вариант "_cp},
    {TextId::BadVariantSetting, "Неверный вариант в OPORPLAN.INI: "_cp},
    // teacherini
    {TextId::IniUnknownKey, "неизвестный ключ"_cp},
    {TextId::IniUnknownSection, "неизвестный раздел"_cp},
    {TextId::IniRepeatedKey, "ключ повторён: действует первый"_cp},
    {TextId::IniNotKeyLine, "строка не вида Ключ=Значение"_cp},
    {TextId::IniKeyOutsideSection, "ключ вне раздела"_cp},
    {TextId::IniBadValue, "неверное значение: нужно "_cp},
    {TextId::IniFileCut, "файл длиннее 64 КБ: дальше не прочитан"_cp},
    {TextId::IniNotRead, "файл не прочитан: ссылка, каталог или особый файл"_cp},
    {TextId::IniMissing, "файл не прочитан: нет такого файла"_cp},
    {TextId::IniReadError, "файл не прочитан: ошибка DOS "_cp},
    {TextId::IniLineWord, ", строка "_cp},
    {TextId::IniMoreWord, " (всего ошибок: "_cp},
    {TextId::IniCheckClean, "Ошибок нет в "_cp},
    {TextId::IniCheckNone, "Нет файлов OPORPLAN.INI"_cp},
    // tableview
    {TextId::TextPoints, "~ПУНКТЫ~"_cp},
    {TextId::TextDispatch, "~ОТПРАВЛЕНИЯ~"_cp},
    {TextId::TextDestinations, "~ПУНКТЫ НАЗНАЧЕНИЯ~"_cp},
    {TextId::TextStocks, "~ЗАПАСЫ~"_cp},
    {TextId::TextDemands, "~ЗАЯВКИ~"_cp},
    // advice.cpp
    {TextId::PlanCostWords, "Стоимость плана: "_cp},
    {TextId::FilledCellOneOf, " заполненная клетка из "_cp},
    {TextId::FilledCellsFewOf, " заполненные клетки из "_cp},
    {TextId::FilledCellsManyOf, " заполненных клеток из "_cp},
    {TextId::DegeneratePlanWords, "План вырожденный: "_cp},
    {TextId::StockLeftWords, "остаток запасов "_cp},
    {TextId::DemandLeftWords, "остаток заявки "_cp},
    {TextId::AndDemandWords, " и заявки "_cp},
    {TextId::AndMoreLine, "\rи еще "_cp},
    {TextId::ShipWords, " - перевезти "_cp},
    {TextId::RightWords, "Верно: "_cp},
    {TextId::AndMoreWords, " (и еще "_cp},
    // doublepref.cpp
    {TextId::DoublePreferenceHintHead, "Дешевле всех и в строке,\rи в столбце:"_cp},
    {TextId::DoublePreferenceWhy, "минимум строки и столбца"_cp},
    // exercise.cpp
    {TextId::RaisedWords, "Поставлено "_cp},
    {TextId::RaisedWhy, " - наибольшее возможное"_cp},
    // journalview.cpp
    {TextId::ViewStudentHead, "УЧЕНИК"_cp},
    {TextId::ViewLoginHead, "ЛОГИН"_cp},
    {TextId::ViewVariantHead, "ВАР."_cp},
    {TextId::ViewHintsHead, "ПОДСК"_cp},
    {TextId::ViewStateHead, "СОСТОЯНИЕ"_cp},
    {TextId::ViewTimeHead, "ВРЕМЯ"_cp},
    {TextId::ViewCostHead, "СТОИМОСТЬ"_cp},
    {TextId::ClassStudentHead, "Ученик"_cp},
    {TextId::ClassLoginHead, "Логин"_cp},
    {TextId::ClassVariantHead, "Вариант"_cp},
    {TextId::ClassErrorsHead, "Ошибок "_cp},
    {TextId::ClassHintsHead, "Подсказок "_cp},
    {TextId::ClassStateHead, "Состояние"_cp},
    {TextId::ClassSecondsHead, "Секунд"_cp},
    {TextId::ClassCostHead, "Стоимость плана "_cp},
    // methods.cpp
    {TextId::NorthWestLabel, "СЗ"_cp},
    {TextId::DoublePreferenceLabel, "ДП"_cp},
    {TextId::MinimalElementLabel, "МЭ"_cp},
    {TextId::PotentialsLabel, "ПТ"_cp},
    // minelement.cpp
    {TextId::MinimalElementHintHead, "Наименьшая стоимость\rсреди открытых клеток: "_cp},
    {TextId::MinimalElementWhy, "наименьшая стоимость "_cp},
    // northwest.cpp
    {TextId::StocksWords, "запасы "_cp},
    {TextId::UsedUpWords, " исчерпаны"_cp},
    {TextId::DemandWords, "заявка "_cp},
    {TextId::MetWords, " выполнена"_cp},
    {TextId::AndWords, " и "_cp},
    {TextId::TableCornerWords, "угол таблицы"_cp},
    {TextId::NorthWestHintHead, "Северо-западный угол\rтого, что осталось: "_cp},
    {TextId::NorthWestHintShip, ")\rПеревезти: "_cp},
    // optimize.cpp
    {TextId::OptimalHead, "План оптимален!\r\rСтоимость : ~"_cp},
    {TextId::IterationsWords, "Итераций : "_cp},
    {TextId::ImprovedHead, "План улучшен.\rНовая стоимость : ~"_cp},
    {TextId::PotentialUPrompt, "Потенциал u"_cp},
    {TextId::PotentialVPrompt, "Потенциал v"_cp},
    // prompts.cpp
    {TextId::QuantityQuestionFrom, "Сколько будете перевозить\rиз пункта "_cp},
    {TextId::QuantityQuestionTo, " в пункт "_cp},
    {TextId::StoppedWithoutErrors, "Вы отвечали правильно -\rможете спать спокойно!"_cp},
    {TextId::StoppedErrorsHead, "Еще не закончив,\rВы совершили\r~ошибок : "_cp},
    {TextId::StoppedErrorsTail, "А что было бы дальше ???\r\rТуда Вам и дорога."_cp},
    {TextId::FinishedErrorsHead, "Вы совершили\r~ошибок : "_cp},
    // summary.cpp
    {TextId::SummaryHead, "ТВОЯ РАБОТА:"_cp},
    {TextId::SummaryMethodHead, "МЕТОД"_cp},
    {TextId::SummaryErrorsHead, "ОШИБОК"_cp},
    {TextId::SummaryCostHead, "  СТОИМОСТЬ"_cp},
    {TextId::HintsWords, "Подсказок: "_cp},
    {TextId::SummaryErrorsWords, "ошибок: "_cp},
    {TextId::SummaryCostWords, "  стоимость: "_cp},
    // exercise.h (the choices)
    {TextId::NoStockFromPocket, "~И~з кармана"_cp},
    {TextId::NoStockWillFind, "~Н~айду"_cp},
    {TextId::NoStockWillSteal, "~У~краду"_cp},
    {TextId::NoStockWillBorrow, "~З~айму"_cp},
    {TextId::WhereToLeft, "на~л~ево"_cp},
    {TextId::WhereToRight, "на~п~раво"_cp},
    {TextId::WhereToOverHill, "за ~б~угор"_cp},
    {TextId::WhereToMoon, "на ~Л~уну"_cp},
    // prompts.h (the quantity menu)
    {TextId::QuantityMany, "~М~ного"_cp},
    {TextId::QuantityFew, "Ма~л~о"_cp},
    {TextId::QuantityMedium, "~С~редне"_cp},
    {TextId::Quantity50, "~5~0"_cp},
    {TextId::Quantity100, "~1~00"_cp},
    {TextId::Quantity150, "15~0~"_cp},
    {TextId::Quantity200, "~2~00"_cp},
    {TextId::QuantityOther, "~П~о-другому"_cp},
    // journal.h (the journal's header and words)
    {TextId::JournalDate, "Дата"_cp},
    {TextId::JournalTime, "Время"_cp},
    {TextId::JournalStudent, "Ученик"_cp},
    {TextId::JournalStation, "Станция"_cp},
    {TextId::JournalVariant, "Вариант"_cp},
    {TextId::JournalProblem, "Задача"_cp},
    {TextId::JournalMethod, "Метод"_cp},
    {TextId::JournalErrors, "Ошибок"_cp},
    {TextId::JournalWrongCells, "Неверных клеток"_cp},
    {TextId::JournalWrongQuantities, "Неверных количеств"_cp},
    {TextId::JournalState, "Состояние"_cp},
    {TextId::JournalSeconds, "Секунд"_cp},
    {TextId::JournalPlanCost, "Стоимость плана"_cp},
    {TextId::JournalMethodPlanCost, "Стоимость плана метода"_cp},
    {TextId::JournalSamePlan, "План метода"_cp},
    {TextId::JournalHints, "Подсказок"_cp},
    {TextId::JournalLogin, "Логин"_cp},
    {TextId::Yes, "да"_cp},
    {TextId::No, "нет"_cp},
    // trainer.h (shorter status lines)
    {TextId::MainWindowStatusShorter, "Стрелки - перемещение, Enter - ввод числа"_cp},
    {TextId::MainWindowStatusShortest, "Enter - ввод числа"_cp},
    {TextId::NoText, ""_cp},
    // teacherini.cpp (what a value must be)
    {TextId::WantedLockCode, "не более 45 знаков, которые можно набрать"_cp},
    {TextId::WantedVariant, "число от 1 до 99999"_cp},
    {TextId::WantedVariantRange, "два числа от 1 до 99999 через минус, вроде 1-30"_cp},
    {TextId::WantedYesNo, "Yes или No (Да или Нет)"_cp},
    {TextId::WantedMethods, "номера методов через запятую"_cp},
    {TextId::WantedTaskFile, "имя файла задачи"_cp},
    {TextId::WantedLogin, "имя входа без пробелов, точек и знаков \\/:;,*?\"<>|[]=+~"_cp},
    {TextId::WantedMarks, "оценки 3-5 с наибольшим числом ошибок, вроде 5:0,4:2,3:5"_cp},
    {TextId::WantedCsvSeparator, "запятая или точка с запятой"_cp},
    {TextId::WantedDemo, "Yes, No или Only (Да, Нет или Только)"_cp},
    // trainer.h (without the class network)
    {TextId::NoNetworkTitle, "~Нет сети!~"_cp},
    {TextId::NoNetworkText, "Станция не подключилась к сети класса:\r"_cp},
    {TextId::NoNetworkAfterText, "Работа идёт без сети, журнал пишется на этой станции."_cp},
    {TextId::NoNetworkStatus, "Нет сети"_cp},
    // teacherini.cpp (the language)
    {TextId::WantedLanguage, "ru или en"_cp},
    // journal.h (the summary's record)
    {TextId::JournalSummaryMethod, "ИТОГ"_cp},
    // journalview.cpp (the view's columns, the history, the chart, the class table)
    {TextId::ViewErrorsAbbr, "ош"_cp},
    {TextId::ViewMarkAbbr, "оц"_cp},
    {TextId::ViewStateAbbr, " с"_cp},
    {TextId::ViewCostAbbr, "стоим."_cp},
    {TextId::ViewHintsAbbr, "пд"_cp},
    {TextId::ViewRunMarkHead, "ОЦ"_cp},
    {TextId::StateFinishedLetter, "з"_cp},
    {TextId::StateStoppedLetter, "с"_cp},
    {TextId::StateEndedLetter, "п"_cp},
    {TextId::HistoryStampHead, "ДАТА       ВРЕМЯ"_cp},
    {TextId::HistoryProblemHead, "ЗАДАЧА"_cp},
    {TextId::ChartByMarks, "учеников по оценкам"_cp},
    {TextId::ChartByErrors, "учеников по числу ошибок"_cp},
    {TextId::ClassDayHead, "День"_cp},
    {TextId::ClassMarkHead, "Оценка "_cp},
    {TextId::ClassRunMarkHead, "Оценка за работу"_cp},
};
// A new TextId needs a line in this table at the matching position, or the build stops here. The
// check covers ids and their count only: it does not compare the wording, the number of \r lines
// or the ~ marks with the other table. In the texts above that are written as several adjacent
// literals, the _cp on the last piece applies to the whole joined text, because the language joins
// the pieces first and then applies the suffix. A piece can therefore be added in front without a
// suffix of its own.
static_assert(InIdOrder(kRussian), "a Russian text for every id, in the order of TextId");

// The English texts: the same boxes, so no longer than the Russian ones.
constexpr LanguageText kEnglish[] = {
    // exercise
    {TextId::StopTitle, "Attention!"},
    {TextId::StopQuestion, "\rStop now ?\r"},
    {TextId::TooMuchText, "That is too ~MUCH~!"},
    {TextId::TooLittleText, "That is too ~LITTLE~!"},
    {TextId::AlreadyShippedText, "You have already\rshipped between\rthese points..."},
    {TextId::NotYetText, "You have not yet placed\rthe previous shipments !"},
    {TextId::CongratulationText, "Congratulations !\rYou have accomplished\ra true feat , placing\rthe shipments in\r\r~SUCH A HARD~\r\rtransportation problem!\r"},
    {TextId::NoStockQuestion, "Stock from where ?"},
    {TextId::WhereToQuestion, "Where will you ship it ?"},
    {TextId::NotMinimumText, "This is not the\rleast cost!"},
    {TextId::NotLeastEstimateText, "This estimate\ris not the least!"},
    // demo.h (the demonstration)
    {TextId::DemoSolveItem, "~S~olve"},
    {TextId::DemoShowItem, "~W~atch the solution"},
    {TextId::DemoStatus, "Space, -> - next, <- - back, Home, End - start, end, Esc - quit"},
    {TextId::DemoStatusShort, "Space - next, <- - back, Esc - quit"},
    {TextId::DemoNorthWestStart,
     "North-west corner method: each step fills the north-west corner of the part of the table where "
     "stocks and demands are left. Costs do not matter."},
    {TextId::DemoDoublePreferenceStart,
     "Double preference method: each step fills an open cell that is the cheapest both in its row and "
     "in its column."},
    {TextId::DemoMinimalElementStart, "Minimal element method: each step fills the cheapest open cell of the whole table."},
    {TextId::DemoRussellStart,
     "Russell's method: u of a row and v of a column are the largest costs of their open cells; the open "
     "cell of the least estimate c-u-v is filled."},
    {TextId::DemoVogelStart,
     "Vogel's method: the penalty of a row or column is the difference of its two least open costs; the "
     "cheapest cell of the line with the largest penalty is filled."},
    {TextId::DemoPlaceWords, ". Ship the largest possible: "},
    {TextId::DemoRussellWhy, "the least estimate "},
    {TextId::DemoVogelWhy, "the cheapest cell of the line with the largest penalty "},
    {TextId::DemoPlanDone, "The initial plan is built. "},
    {TextId::DemoPotentialsStart,
     "Method of potentials: the plan is improved while free cells have negative estimates c-u-v."},
    {TextId::DemoBasicZero, ": a basic zero. The plan is degenerate, and this cheapest cell joins its parts."},
    {TextId::DemoFirstPotential, "Potentials: u1 = 0, and u + v = c in every filled cell."},
    {TextId::DemoPotentialThrough, ": in the filled cell "},
    {TextId::DemoEstimates, "Estimates of the free cells c-u-v. "},
    {TextId::DemoEntering, "The least one is negative, the cell enters the plan with the sign +: "},
    {TextId::DemoOptimal, "None is negative: the plan is optimal. "},
    {TextId::DemoCycleCell, " - the next corner of the cycle, sign "},
    {TextId::DemoTheta, "Theta is the least quantity in the cells marked -: "},
    {TextId::DemoShifted, "Theta moved round the cycle: added in the + cells, taken in the - cells. "},
    {TextId::DemoSteppingStoneStart,
     "Stepping-stone method: each free cell is evaluated by its loop; a cell with a negative change "
     "enters the plan."},
    {TextId::DemoLoopOf, ": the cell's loop, cost change "},
    {TextId::DemoEnd, " The end: Esc - quit, <- - back."},
    // prompts
    {TextId::QuantityPrompt, "How much will you ship"},
    {TextId::GaveUpText, "Think first, then press!"},
    {TextId::NuNuText, "Well, well !!!"},
    {TextId::NumberPromptStatus, "VRL: Type a whole number"},
    {TextId::NumberOutOfRangeStatus, "Not in -32768..32767, 0 taken"},
    {TextId::NothingDoneText, "You have done nothing."},
    // summary
    {TextId::SummaryTitle, "~Let us see...~"},
    {TextId::UnfinishedMark, " not finished!"},
    {TextId::NotRunMark, "  not run"},
    // northwest
    {TextId::NorthWestTitle, "~NORTH-WEST~"},
    {TextId::NorthWestGreeting, "SETTING THE MOOD...\rYou are perfectly calm...\rNow you will\rplace the shipments\r" "(find a basic plan)\rof a transportation problem by the\r~north-west corner~ method"},
    // doublepref
    {TextId::DoublePreferenceTitle, "~DOUBLE PREFERENCE~"},
    {TextId::DoublePreferenceGreeting, "We go on with our\rrelaxation session...\rYou are perfectly calm...\rNow you will\r" "place the shipments\r(find a basic plan)\rof a transportation problem by the\r" "~double preference~ method"},
    // minelement
    {TextId::MinimalElementTitle, "~MINIMAL ELEMENT~"},
    {TextId::MinimalElementGreeting, "The relaxation session\rgoes on...\rYou are perfectly calm...\rNow you will\r" "place the shipments\r(find a basic plan)\rof a transportation problem by the\r" "~minimal element~ method"},
    // optimize
    {TextId::OptimizeTitle, "~POTENTIALS~"},
    {TextId::OptimizeGreeting, "Now you will improve\rthe basic plan to the optimum\rby the method of ~potentials~.\r\r" "u1 = 0. Find the other\rpotentials: choose the header\rof a row or a column\rand type a number."},
    {TextId::BasicZerosText, "The plan is degenerate:\rfewer filled cells\rthan rows + columns - 1.\r\r" "The program has put\rbasic zeros \"0\"\rso that the filled cells\rmake a tree."},
    {TextId::PotentialsFoundText, "All potentials are found.\rChoose an empty cell\rwith a negative estimate\rc - u - v\r" "or press F9\rif the plan is optimal."},
    {TextId::CannotYetText, "This potential cannot\rbe found yet:\rno filled cell\rlinks it\rwith known ones."},
    {TextId::AlreadyKnownText, "This potential\ris known already."},
    {TextId::WrongPotentialText, "Wrong!\rIn filled cells\ru + v = c."},
    {TextId::PotentialsFirstText, "First find\rall the potentials."},
    {TextId::BasicCellText, "This cell is filled!"},
    {TextId::NotNegativeText, "This estimate\ris not negative!"},
    {TextId::NotOptimalText, "The plan is not optimal yet:\rsome cells have\ra negative estimate!"},
    {TextId::MarkCycleText, "Mark the loop's cells\rin order, from the\rnext in its row\ror in its column."},
    {TextId::NotOnCycleText, "This cell\ris not on the loop!"},
    {TextId::OutOfOrderText, "This is not the next\rcell of the loop!"},
    {TextId::AlreadyMarkedText, "This cell\ris marked already."},
    {TextId::ThetaPrompt, "Theta (least in the \"-\" cells)"},
    {TextId::WrongThetaText, "Wrong!\rTheta is the least shipment\rin the \"-\" cells."},
    {TextId::ChooseLeavingText, "Several \"-\" cells\rhave become 0.\rChoose the one that\rleaves the basis."},
    {TextId::WrongLeavingText, "This cell cannot\rleave the basis!"},
    // trainer
    {TextId::MainWindowStatus, "Move with the cursor keys, Enter - type a number"},
    {TextId::ExerciseStatusKey, "F2 - hint"},
    {TextId::TrainerYesText, "~Y~es"},
    {TextId::TrainerNoText, "~N~o"},
    {TextId::UntypableLockCodeText, "The screen lock code in OPORPLAN.INI has characters the keyboard cannot type: not taken, the old one stands"},
    {TextId::GreetingTitle, "HELLO"},
    {TextId::GreetingText, "A teaching and testing program\r" "for finding basic plans\r" "of the transportation problem\r" "\r" "~Oporplan~\r" "\r" "Written by the makers of Oporplan\r" "in December 2026\r" "\r" "Have a calm and quiet work!"},
    {TextId::ClosingMakerLine, "Oporplan, December 2026"},
    {TextId::ClosingLine1, "A teaching and testing program"},
    {TextId::ClosingLine2, "for finding basic plans of the transportation problem"},
    // journal
    {TextId::NamePrompt, "Surname and name :"},
    {TextId::NamePromptStatus, "Type surname and name, Enter - done"},
    {TextId::JournalFailedText, "Journal not written: "},
    {TextId::StateFinished, "finished"},
    {TextId::StateStopped, "stopped"},
    {TextId::StateEnded, "ended"},
    {TextId::StateSummary, "summary"},
    {TextId::StateShown, "shown"},
    // journalview
    {TextId::JournalViewTitle, "~Class journal~  skipped: "},
    {TextId::JournalLeftOutTitle, ", files left out: "},
    {TextId::JournalLeftOutWhy, " (the first 10000 by name taken)"},
    {TextId::JournalViewStatus, "F2 file F3/F4 day F6 all days Enter history F7 chart ~Esc~ exit"},
    {TextId::ClassFileWrittenTitle, "Class journal"},
    {TextId::ClassFileWritten, "Written: file "},
    {TextId::ClassFileFailed, "Not written: file "},
    {TextId::NoJournalText, "The journal is empty"},
    {TextId::SkippedLinesText, "Lines skipped that do not read as records: "},
    {TextId::SkippedLoginText, "Records of another login skipped: "},
    {TextId::SkippedOwnerText, "Files skipped whose owner is not their login: "},
    {TextId::SkippedFilesText, "Links, folders and unreadable files skipped: "},
    {TextId::SkippedFullText, "Records skipped beyond 100000 table lines: "},
    {TextId::SharedNameNote, "= - another login has this name, + - the login has several names"},
    {TextId::SkippedLinkedText, "Files skipped with several hard links: "},
    {TextId::StatesNote, "State: f - finished, s - stopped, e - ended; mk - mark"},
    {TextId::JournalHistoryStatus, "The student's history, ~Esc~ - back"},
    {TextId::JournalChartStatus, "F2 - save the picture, Tab - errors/marks, ~Esc~ - back"},
    {TextId::JournalAllDays, "all days"},
    {TextId::JournalHistoryTitle, "~History~ "},
    {TextId::JournalChartErrorsTitle, "~Class errors~ "},
    {TextId::JournalChartMarksTitle, "~Class marks~ "},
    // advice
    {TextId::HintTitle, "Hint"},
    // methods
    {TextId::BadMethodsSetting, "Wrong list of methods in OPORPLAN.INI: "},
    // variant
    {TextId::VariantLabel, "Variant "},
    {TextId::BadVariantSetting, "Wrong variant in OPORPLAN.INI: "},
    // teacherini
    {TextId::IniUnknownKey, "unknown key"},
    {TextId::IniUnknownSection, "unknown section"},
    {TextId::IniRepeatedKey, "key repeated: the first stands"},
    {TextId::IniNotKeyLine, "line not of the form Key=Value"},
    {TextId::IniKeyOutsideSection, "key outside a section"},
    {TextId::IniBadValue, "wrong value: wanted "},
    {TextId::IniFileCut, "file longer than 64 KB: the rest not read"},
    {TextId::IniNotRead, "file not read: a link, a directory or a special file"},
    {TextId::IniMissing, "file not read: no such file"},
    {TextId::IniReadError, "file not read: DOS error "},
    {TextId::IniLineWord, ", line "},
    {TextId::IniMoreWord, " (errors in all: "},
    {TextId::IniCheckClean, "No errors in "},
    {TextId::IniCheckNone, "No OPORPLAN.INI files"},
    // tableview
    {TextId::TextPoints, "~POINTS~"},
    {TextId::TextDispatch, "~OF ORIGIN~"},
    {TextId::TextDestinations, "~DESTINATIONS~"},
    {TextId::TextStocks, "~STOCKS~"},
    {TextId::TextDemands, "~DEMANDS~"},
    // advice.cpp
    {TextId::PlanCostWords, "Cost of the plan: "},
    {TextId::FilledCellOneOf, " filled cell of "},
    {TextId::FilledCellsFewOf, " filled cells of "},
    {TextId::FilledCellsManyOf, " filled cells of "},
    {TextId::DegeneratePlanWords, "Degenerate plan: "},
    {TextId::StockLeftWords, "stock left "},
    {TextId::DemandLeftWords, "demand left "},
    {TextId::AndDemandWords, " and demand "},
    {TextId::AndMoreLine, "\rand "},
    {TextId::ShipWords, " - ship "},
    {TextId::RightWords, "Right: "},
    {TextId::AndMoreWords, " (and "},
    // doublepref.cpp
    {TextId::DoublePreferenceHintHead, "Cheapest both in its row\rand in its column:"},
    {TextId::DoublePreferenceWhy, "least of row and column"},
    // exercise.cpp
    {TextId::RaisedWords, "Placed "},
    {TextId::RaisedWhy, " - the most possible"},
    // journalview.cpp
    {TextId::ViewStudentHead, "STUDENT"},
    {TextId::ViewLoginHead, "LOGIN"},
    {TextId::ViewVariantHead, "VAR."},
    {TextId::ViewHintsHead, "HINTS"},
    {TextId::ViewStateHead, "STATE"},
    {TextId::ViewTimeHead, "TIME"},
    {TextId::ViewCostHead, "COST"},
    {TextId::ClassStudentHead, "Student"},
    {TextId::ClassLoginHead, "Login"},
    {TextId::ClassVariantHead, "Variant"},
    {TextId::ClassErrorsHead, "Errors "},
    {TextId::ClassHintsHead, "Hints "},
    {TextId::ClassStateHead, "State"},
    {TextId::ClassSecondsHead, "Seconds"},
    {TextId::ClassCostHead, "Plan cost "},
    // methods.cpp
    {TextId::NorthWestLabel, "NW"},
    {TextId::DoublePreferenceLabel, "DP"},
    {TextId::MinimalElementLabel, "ME"},
    {TextId::PotentialsLabel, "PT"},
    // minelement.cpp
    {TextId::MinimalElementHintHead, "Least cost\ramong the open cells: "},
    {TextId::MinimalElementWhy, "least cost "},
    // northwest.cpp
    {TextId::StocksWords, "stock "},
    {TextId::UsedUpWords, " used up"},
    {TextId::DemandWords, "demand "},
    {TextId::MetWords, " met"},
    {TextId::AndWords, " and "},
    {TextId::TableCornerWords, "corner of the table"},
    {TextId::NorthWestHintHead, "North-west corner\rof what is left: "},
    {TextId::NorthWestHintShip, ")\rShip: "},
    // optimize.cpp
    {TextId::OptimalHead, "The plan is optimal!\r\rCost : ~"},
    {TextId::IterationsWords, "Iterations : "},
    {TextId::ImprovedHead, "The plan is improved.\rNew cost : ~"},
    {TextId::PotentialUPrompt, "Potential u"},
    {TextId::PotentialVPrompt, "Potential v"},
    // prompts.cpp
    {TextId::QuantityQuestionFrom, "How much will you ship\rfrom point "},
    {TextId::QuantityQuestionTo, " to point "},
    {TextId::StoppedWithoutErrors, "You answered right -\rsleep in peace!"},
    {TextId::StoppedErrorsHead, "Before finishing\ryou have made\r~errors : "},
    {TextId::StoppedErrorsTail, "And what next, then ???\r\rServes you right."},
    {TextId::FinishedErrorsHead, "You have made\r~errors : "},
    // summary.cpp
    {TextId::SummaryHead, "YOUR WORK:"},
    {TextId::SummaryMethodHead, "METHOD"},
    {TextId::SummaryErrorsHead, "ERRORS"},
    {TextId::SummaryCostHead, "       COST"},
    {TextId::HintsWords, "Hints: "},
    {TextId::SummaryErrorsWords, "errors: "},
    {TextId::SummaryCostWords, "  cost: "},
    // exercise.h (the choices)
    {TextId::NoStockFromPocket, "From my ~p~ocket"},
    {TextId::NoStockWillFind, "I'll ~f~ind it"},
    {TextId::NoStockWillSteal, "I'll ~s~teal it"},
    {TextId::NoStockWillBorrow, "I'll ~b~orrow it"},
    {TextId::WhereToLeft, "to the ~l~eft"},
    {TextId::WhereToRight, "to the ~r~ight"},
    {TextId::WhereToOverHill, "over the ~h~ill"},
    {TextId::WhereToMoon, "to the ~M~oon"},
    // prompts.h (the quantity menu)
    {TextId::QuantityMany, "~M~uch"},
    {TextId::QuantityFew, "~L~ittle"},
    {TextId::QuantityMedium, "~S~o-so"},
    {TextId::Quantity50, "~5~0"},
    {TextId::Quantity100, "~1~00"},
    {TextId::Quantity150, "15~0~"},
    {TextId::Quantity200, "~2~00"},
    {TextId::QuantityOther, "~O~therwise"},
    // journal.h (the journal's header and words)
    {TextId::JournalDate, "Date"},
    {TextId::JournalTime, "Time"},
    {TextId::JournalStudent, "Student"},
    {TextId::JournalStation, "Station"},
    {TextId::JournalVariant, "Variant"},
    {TextId::JournalProblem, "Problem"},
    {TextId::JournalMethod, "Method"},
    {TextId::JournalErrors, "Errors"},
    {TextId::JournalWrongCells, "Wrong cells"},
    {TextId::JournalWrongQuantities, "Wrong quantities"},
    {TextId::JournalState, "State"},
    {TextId::JournalSeconds, "Seconds"},
    {TextId::JournalPlanCost, "Plan cost"},
    {TextId::JournalMethodPlanCost, "Method's plan cost"},
    {TextId::JournalSamePlan, "Method's plan"},
    {TextId::JournalHints, "Hints"},
    {TextId::JournalLogin, "Login"},
    {TextId::Yes, "yes"},
    {TextId::No, "no"},
    // trainer.h (shorter status lines)
    {TextId::MainWindowStatusShorter, "Arrows - move, Enter - type a number"},
    {TextId::MainWindowStatusShortest, "Enter - a number"},
    {TextId::NoText, ""},
    // teacherini.cpp (what a value must be)
    {TextId::WantedLockCode, "at most 45 characters the keyboard can type"},
    {TextId::WantedVariant, "a number 1 to 99999"},
    {TextId::WantedVariantRange, "two numbers 1 to 99999 with a minus, as 1-30"},
    {TextId::WantedYesNo, "Yes or No"},
    {TextId::WantedMethods, "method numbers with commas"},
    {TextId::WantedTaskFile, "a problem's file"},
    {TextId::WantedLogin, "a login without blanks, dots and \\/:;,*?\"<>|[]=+~"},
    {TextId::WantedMarks, "marks 3-5 with the most errors each, such as 5:0,4:2,3:5"},
    {TextId::WantedCsvSeparator, "a comma or a semicolon"},
    {TextId::WantedDemo, "Yes, No or Only"},
    // trainer.h (without the class network)
    {TextId::NoNetworkTitle, "~No network!~"},
    {TextId::NoNetworkText, "The station has not joined the class network:\r"},
    {TextId::NoNetworkAfterText, "Working without the network, the journal is kept on this station."},
    {TextId::NoNetworkStatus, "No network"},
    // teacherini.cpp (the language)
    {TextId::WantedLanguage, "ru or en"},
    // journal.h (the summary's record)
    {TextId::JournalSummaryMethod, "SUMMARY"},
    // journalview.cpp (the view's columns, the history, the chart, the class table)
    {TextId::ViewErrorsAbbr, "er"},
    {TextId::ViewMarkAbbr, "mk"},
    {TextId::ViewStateAbbr, " s"},
    {TextId::ViewCostAbbr, "cost"},
    {TextId::ViewHintsAbbr, "ht"},
    {TextId::ViewRunMarkHead, "MK"},
    {TextId::StateFinishedLetter, "f"},
    {TextId::StateStoppedLetter, "s"},
    {TextId::StateEndedLetter, "e"},
    {TextId::HistoryStampHead, "DATE       TIME"},
    {TextId::HistoryProblemHead, "TASK"},
    {TextId::ChartByMarks, "students by mark"},
    {TextId::ChartByErrors, "students by number of errors"},
    {TextId::ClassDayHead, "Day"},
    {TextId::ClassMarkHead, "Mark "},
    {TextId::ClassRunMarkHead, "Mark for the work"},
};
// With both tables passing the same check, one index means the same id in either, so switching the
// language changes only which table is read. Two ids may share a text in one language and still
// have to stay apart: FilledCellsFewOf and FilledCellsManyOf both read " filled cells of " here,
// while the Russian table has different word forms for them. Removing one as a duplicate would
// break the Russian sentence, and this assertion would fail unless the id went from TextId and
// from both tables.
static_assert(InIdOrder(kEnglish), "an English text for every id, in the order of TextId");

// In the order of Language.
constexpr const LanguageText* kTables[] = {kRussian, kEnglish};
// Ties the number of tables to kLanguageCount, which bounds the loop in IsTextInAnyLanguage, so
// that the loop cannot run past kTables. Only the number is compared, not which table stands
// where: exchanging the two pointers would still compile and give each language the other's words.
// The elements are plain pointers and carry no length, so the two order checks above are what
// guarantee that a table is long enough. A further language needs its own table and order check, a
// pointer at its place in Language, and a larger kLanguageCount.
static_assert(std::size(kTables) == kLanguageCount);

}  // namespace

// TextId::Count names no text, so it serves here as the mark that the reference holds a fixed text
// instead of an id. The test has to come before the lookup, since Count as an index would point
// one past the last line of a table. With a real id the text is looked up at each conversion, not
// when the reference was made, so a reference kept across a change of language gives the new
// wording the next time it is converted. A view already taken keeps the old wording. For a fixed
// text, the characters behind fixed_ must live as long as the view is used.
TextRef::operator std::string_view() const { return id_ == TextId::Count ? fixed_ : Text(id_); }

// Differs from the conversion in that the caller names the language, so the session is not
// consulted and the result does not depend on its setting. A reference to StopTitle gives
// "Внимание!" or "Attention!" according to the argument. A fixed text has no translations, and the
// argument is then ignored: it comes back the same for each language. The same Count test keeps
// the mark out of the table lookup.
std::string_view TextRef::In(Language language) const { return id_ == TextId::Count ? fixed_ : Text(language, id_); }

// The state is part of the current Session, so the chosen language belongs to that session and not
// to the whole process. A reference is returned, not a copy: setting the language through it is
// seen by the next Text(TextId) call in the same session. The reference points into the Session
// object and must not be kept beyond its life. Text(TextId) asks HasSession() before it comes
// here, and code that may run without a session should keep to the same order.
TextsState& Texts() { return Current<Session>().texts; }

// The basis of the other lookups: Text(TextId), both ways of reading a TextRef and
// IsTextInAnyLanguage end here. It takes two indexing steps with no search, so its cost does not
// grow with the number of texts, and it needs no session. The id must be a real one, below Count,
// and the language must have a table. The view refers to static characters, so a caller may keep
// it without copying, but it stays in the language asked for. Its length is to be taken from the
// view, not from a terminating zero.
std::string_view Text(Language language, TextId id) {
  // The first index picks the language's table and the second the line in it. For
  // Language::Russian and StopQuestion the table is kRussian and the index 1, which gives
  // "\rПрекратить ?\r". Neither index is checked at run time, and a plain pointer cannot tell
  // where its table ends. The assertions prove that real ids and languages fit, but they say
  // nothing about a number cast to one of these types from elsewhere, so such a number has to be
  // checked before the call.
  return kTables[static_cast<std::size_t>(language)][static_cast<std::size_t>(id)].text;
}

// The language is read afresh on each call, so a change made through Texts() takes effect at once
// without anything to reload. The conditional evaluates just one of its branches: without a
// session Texts() is not called, and texts can still be asked for before a session exists or after
// it has gone, in Russian. The outer call has two arguments and so goes to the overload above, not
// back to this function.
std::string_view Text(TextId id) { return Text(HasSession() ? Texts().language : Language::Russian, id); }

// Tells whether s is the text of this id in one of the languages, whichever is current. Comparing
// with Text(id) alone would miss a text made under another language. The match is exact, with
// case, blanks and marks: for the id Yes, "yes" fails against "да", then matches the English line
// and gives true, while "YES" gives false. s must be in the same encoding as the table's text,
// since characters are compared as stored. The id must be below Count, as it goes straight to the
// lookup.
bool IsTextInAnyLanguage(TextId id, std::string_view s) {
  // Counts through the languages by number, so Language must run from 0 to kLanguageCount - 1
  // without gaps. The assertion on kTables makes each of these numbers a valid table index, and a
  // language added there is covered here without a change. The loop stops at the first match, and
  // the order of the tables does not affect the answer. It goes through the two-argument Text, so
  // it works without a session and leaves the session's language alone.
  for (int l = 0; l < kLanguageCount; ++l)
    if (Text(static_cast<Language>(l), id) == s) return true;
  // Reached when no table matched under this id, even if s is the text of some other id: "stopped"
  // asked for with StateFinished gives false. The reverse holds too, since a true result does not
  // show which id s came from. "Student" is the English text of both ClassStudentHead and
  // JournalStudent, so the caller must already know which id it expects.
  return false;
}
