#pragma once
// Every text the trainer and the class features show, looked up by its id in the table of
// the run's language: Russian (CP866), the default, or English (Language=en, /LANG=EN).
#include <string_view>

#include "services/toolkittexts.h"

// Adding a language: a value of Language (services/toolkittexts.h, with the toolkit's
// column), its table in texts.cpp (every id, in order: the build checks it), and where a
// run chooses it.

enum class TextId : int {
  // exercise
  StopTitle,
  StopQuestion,
  TooMuchText,
  TooLittleText,
  AlreadyShippedText,
  NotYetText,
  CongratulationText,
  NoStockQuestion,
  WhereToQuestion,
  NotMinimumText,
  NotLeastEstimateText,
  // demo.h (the demonstration)
  DemoSolveItem,
  DemoShowItem,
  DemoStatus,
  DemoStatusShort,
  DemoNorthWestStart,
  DemoDoublePreferenceStart,
  DemoMinimalElementStart,
  DemoRussellStart,
  DemoVogelStart,
  DemoPlaceWords,
  DemoRussellWhy,
  DemoVogelWhy,
  DemoPlanDone,
  DemoPotentialsStart,
  DemoBasicZero,
  DemoFirstPotential,
  DemoPotentialThrough,
  DemoEstimates,
  DemoEntering,
  DemoOptimal,
  DemoCycleCell,
  DemoTheta,
  DemoShifted,
  DemoSteppingStoneStart,
  DemoLoopOf,
  DemoEnd,
  // prompts
  QuantityPrompt,
  GaveUpText,
  NuNuText,
  NumberPromptStatus,
  NumberOutOfRangeStatus,
  NothingDoneText,
  // summary
  SummaryTitle,
  UnfinishedMark,
  NotRunMark,
  // northwest
  NorthWestTitle,
  NorthWestGreeting,
  // doublepref
  DoublePreferenceTitle,
  DoublePreferenceGreeting,
  // minelement
  MinimalElementTitle,
  MinimalElementGreeting,
  // optimize
  OptimizeTitle,
  OptimizeGreeting,
  BasicZerosText,
  PotentialsFoundText,
  CannotYetText,
  AlreadyKnownText,
  WrongPotentialText,
  PotentialsFirstText,
  BasicCellText,
  NotNegativeText,
  NotOptimalText,
  MarkCycleText,
  NotOnCycleText,
  OutOfOrderText,
  AlreadyMarkedText,
  ThetaPrompt,
  WrongThetaText,
  ChooseLeavingText,
  WrongLeavingText,
  // trainer
  MainWindowStatus,
  ExerciseStatusKey,
  TrainerYesText,
  TrainerNoText,
  UntypableLockCodeText,
  GreetingTitle,
  GreetingText,
  ClosingMakerLine,
  ClosingLine1,
  ClosingLine2,
  // journal
  NamePrompt,
  NamePromptStatus,
  JournalFailedText,
  StateFinished,
  StateStopped,
  StateEnded,
  StateSummary,
  StateShown,
  // journalview
  JournalViewTitle,
  JournalLeftOutTitle,
  JournalLeftOutWhy,
  JournalViewStatus,
  ClassFileWrittenTitle,
  ClassFileWritten,
  ClassFileFailed,
  NoJournalText,
  SkippedLinesText,
  SkippedLoginText,
  SkippedOwnerText,
  SkippedFilesText,
  SkippedFullText,
  SharedNameNote,
  SkippedLinkedText,
  StatesNote,
  JournalHistoryStatus,
  JournalChartStatus,
  JournalAllDays,
  JournalHistoryTitle,
  JournalChartErrorsTitle,
  JournalChartMarksTitle,
  // advice
  HintTitle,
  // methods
  BadMethodsSetting,
  // variant
  VariantLabel,
  BadVariantSetting,
  // teacherini
  IniUnknownKey,
  IniUnknownSection,
  IniRepeatedKey,
  IniNotKeyLine,
  IniKeyOutsideSection,
  IniBadValue,
  IniFileCut,
  IniNotRead,
  IniMissing,
  IniReadError,
  IniLineWord,
  IniMoreWord,
  IniCheckClean,
  IniCheckNone,
  // tableview
  TextPoints,
  TextDispatch,
  TextDestinations,
  TextStocks,
  TextDemands,
  // advice.cpp
  PlanCostWords,
  FilledCellOneOf,
  FilledCellsFewOf,
  FilledCellsManyOf,
  DegeneratePlanWords,
  StockLeftWords,
  DemandLeftWords,
  AndDemandWords,
  AndMoreLine,
  ShipWords,
  RightWords,
  AndMoreWords,
  // doublepref.cpp
  DoublePreferenceHintHead,
  DoublePreferenceWhy,
  // exercise.cpp
  RaisedWords,
  RaisedWhy,
  // journalview.cpp
  ViewStudentHead,
  ViewLoginHead,
  ViewVariantHead,
  ViewHintsHead,
  ViewStateHead,
  ViewTimeHead,
  ViewCostHead,
  ClassStudentHead,
  ClassLoginHead,
  ClassVariantHead,
  ClassErrorsHead,
  ClassHintsHead,
  ClassStateHead,
  ClassSecondsHead,
  ClassCostHead,
  // methods.cpp
  NorthWestLabel,
  DoublePreferenceLabel,
  MinimalElementLabel,
  PotentialsLabel,
  // minelement.cpp
  MinimalElementHintHead,
  MinimalElementWhy,
  // northwest.cpp
  StocksWords,
  UsedUpWords,
  DemandWords,
  MetWords,
  AndWords,
  TableCornerWords,
  NorthWestHintHead,
  NorthWestHintShip,
  // optimize.cpp
  OptimalHead,
  IterationsWords,
  ImprovedHead,
  PotentialUPrompt,
  PotentialVPrompt,
  // prompts.cpp
  QuantityQuestionFrom,
  QuantityQuestionTo,
  StoppedWithoutErrors,
  StoppedErrorsHead,
  StoppedErrorsTail,
  FinishedErrorsHead,
  // summary.cpp
  SummaryHead,
  SummaryMethodHead,
  SummaryErrorsHead,
  SummaryCostHead,
  HintsWords,
  SummaryErrorsWords,
  SummaryCostWords,
  // exercise.h (the choices)
  NoStockFromPocket,
  NoStockWillFind,
  NoStockWillSteal,
  NoStockWillBorrow,
  WhereToLeft,
  WhereToRight,
  WhereToOverHill,
  WhereToMoon,
  // prompts.h (the quantity menu)
  QuantityMany,
  QuantityFew,
  QuantityMedium,
  Quantity50,
  Quantity100,
  Quantity150,
  Quantity200,
  QuantityOther,
  // journal.h (the journal's header and words)
  JournalDate,
  JournalTime,
  JournalStudent,
  JournalStation,
  JournalVariant,
  JournalProblem,
  JournalMethod,
  JournalErrors,
  JournalWrongCells,
  JournalWrongQuantities,
  JournalState,
  JournalSeconds,
  JournalPlanCost,
  JournalMethodPlanCost,
  JournalSamePlan,
  JournalHints,
  JournalLogin,
  Yes,
  No,
  // trainer.h (shorter status lines)
  MainWindowStatusShorter,
  MainWindowStatusShortest,
  NoText,
  // teacherini.cpp (what a value must be)
  WantedLockCode,
  WantedVariant,
  WantedVariantRange,
  WantedYesNo,
  WantedMethods,
  WantedTaskFile,
  WantedLogin,
  WantedMarks,
  WantedCsvSeparator,
  WantedDemo,
  // trainer.h (without the class network)
  NoNetworkTitle,
  NoNetworkText,
  NoNetworkAfterText,
  NoNetworkStatus,
  // teacherini.cpp (the language)
  WantedLanguage,
  // journal.h (the summary's record)
  JournalSummaryMethod,
  // journalview.cpp (the view's columns, the history, the chart, the class table)
  ViewErrorsAbbr,
  ViewMarkAbbr,
  ViewStateAbbr,
  ViewCostAbbr,
  ViewHintsAbbr,
  ViewRunMarkHead,
  StateFinishedLetter,
  StateStoppedLetter,
  StateEndedLetter,
  HistoryStampHead,
  HistoryProblemHead,
  ChartByMarks,
  ChartByErrors,
  ClassDayHead,
  ClassMarkHead,
  ClassRunMarkHead,
  // steppingstone.cpp, methods.cpp, teacherini.cpp (the stepping stone and Improve=)
  StoneTitle,
  StoneGreeting,
  StoneLabel,
  StoneChangePrompt,
  StoneWrongChangeText,
  StoneNegativeText,
  StoneNotNegativeText,
  StoneNotAllText,
  StoneNotOptimalText,
  StoneChangeWords,
  StoneAnyEmptyWords,
  StoneOrWords,
  StoneThetaWhy,
  StoneOptimalWords,
  StoneNotEvaluatedWords,
  StoneHintEnter,
  StoneHintEvaluate,
  StoneHintNext,
  StoneHintChange,
  StoneHintTheta,
  StoneHintLeaving,
  StoneHintOptimal,
  StoneBasicCellText,
  StoneAlreadyMarkedText,
  StoneNotOnLoopText,
  StoneOutOfOrderText,
  StoneWrongLeavingText,
  StoneOptimalHead,
  WantedImprove,
  BadImproveSetting,
  Count
};

// A text of the table by its id, or (what a test brings along) a fixed one. It becomes the
// text of the run's language wherever a text is taken.
class TextRef {
 public:
  constexpr TextRef(TextId id) : id_(id) {}  // NOLINT(google-explicit-constructor)
  constexpr TextRef(std::string_view fixed) : id_(TextId::Count), fixed_(fixed) {}  // NOLINT
  operator std::string_view() const;  // NOLINT(google-explicit-constructor)
  std::string_view In(Language language) const;
  std::string_view view() const { return *this; }
  std::size_t size() const { return view().size(); }
  const char* data() const { return view().data(); }

 private:
  TextId id_;
  std::string_view fixed_{};
};

// The one place a run's language is chosen.
struct TextsState {
  Language language = Language::Russian;
};

TextsState& Texts();

// The text in the run's language (Russian where no session runs).
std::string_view Text(TextId id);
std::string_view Text(Language language, TextId id);
// Whether a word is the text in one of the languages: what another station wrote.
bool IsTextInAnyLanguage(TextId id, std::string_view s);
