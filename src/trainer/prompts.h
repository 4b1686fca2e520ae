#pragma once
// The answer prompts and verdicts shared by the exercises: the texts of the quantity menu,
// what each of its items gives, the number prompt's conversion and the verdicts. The boxes themselves only show what is built here.
#include <cstdint>
#include <optional>
#include <string_view>

#include "input/kbdevents.h"
#include "services/shortstr.h"
#include "trainer/advice.h"
#include "trainer/problem.h"
#include "trainer/texts.h"
#include "transport/cost.h"

inline constexpr TextRef kQuantityPrompt{TextId::QuantityPrompt};
inline constexpr TextRef kGaveUpText{TextId::GaveUpText};
inline constexpr TextRef kNuNuText{TextId::NuNuText};
inline constexpr TextRef kNumberPromptStatus{TextId::NumberPromptStatus};
inline constexpr std::size_t kPromptTextMax = 45;  // title and prompt are cut to this
inline constexpr int kNumberEntryMax = 8;          // characters the line editor takes
// The number prompt's window corners and style.
inline constexpr int kNumberPromptLeft = 160, kNumberPromptTop = 96;
inline constexpr int kNumberPromptRight = 480, kNumberPromptBottom = 168;
// Title and close button (the close button gives up, as Esc), no size buttons: a full-screen
// prompt would only hide the table. Modal: a click beside it reaches no other window.
inline constexpr uint16_t kNumberPromptStyle = 8 | 4096;
inline constexpr int kNumberPromptTextX = 10, kNumberPromptTextY = 10;
inline constexpr int kNumberPromptColor = 3;
inline constexpr int kNumberEditGap = 20;  // editor x = prompt width + this

struct PromptRect {
  int left, top, right, bottom;
  bool operator==(const PromptRect&) const = default;
};
// The number prompt's window on a screen of (maxX, maxY) whose frame has outerX, outerY
// beyond a client area that holds the prompt and the editor: the corners above wherever
// they hold it (every screen 640 wide up to 480 lines), else centred across, as wide and
// as tall as needed, its top moved down in proportion on taller screens.
PromptRect NumberPromptRect(int maxX, int maxY, int outerX, int outerY);

inline constexpr TextRef kQuantityItems[8] = {TextId::QuantityMany, TextId::QuantityFew, TextId::QuantityMedium,
                                              TextId::Quantity50,   TextId::Quantity100, TextId::Quantity150,
                                              TextId::Quantity200,  TextId::QuantityOther};

ShortString CutPromptText(std::string_view s);
// A choice box text: the question, an empty line when asked for, then one button a line.
ShortString ChoiceText(std::string_view question, bool emptyLine, const TextRef* items, int count);
// The edited text as an answer: leading blanks skipped, an optional sign, then digits to the
// end. Anything else, and a number outside -32768..32767 (the exercises hold answers in 16
// bits), is not an answer: no value, and the prompt starts again from 0. outOfRange tells the
// second kind, which the prompt names.
struct NumberEntry {
  std::optional<int32_t> value;
  bool outOfRange = false;
};
NumberEntry ParseNumberEntry(std::string_view text);

// A potential or an estimate as the cost prompt takes it: a number, or a·M + b as "M+5",
// "-M+2", "2M-1" (M Latin or Cyrillic, blanks ignored); none for anything else.
std::optional<transport::Cost> ParseCostEntry(std::string_view text);
inline constexpr TextRef kCostPromptStatus{TextId::CostPromptStatus};
inline constexpr int kCostEntryMax = 12;  // "-10M+189981" and a little more
// The keys that open the cost prompt with themselves: the digits, a minus and M (Latin or
// Cyrillic, either case).
bool StartsCostKey(KeyCode key);

// Shown in the prompt's status line when a number too large became 0.
inline constexpr TextRef kNumberOutOfRangeStatus{TextId::NumberOutOfRangeStatus};

// What one pass of the number prompt's editor leads to. A text that is no answer starts the
// editor again at "0", and its Esc is forgotten with it; otherwise the value goes back, with
// Esc as the aborted flag.
struct NumberEntryOutcome {
  bool again;
  int32_t value;
  bool aborted;
  bool outOfRange = false;  // again, because the number was too large
  bool operator==(const NumberEntryOutcome&) const = default;
};
NumberEntryOutcome AfterNumberEdit(std::string_view text, bool escaped);

// The quantity menu's text for a cell: the question, then the eight items as buttons.
ShortString QuantityMenuText(int row, int column);

// What the menu's returned item asks for.
enum class QuantityItemKind {
  GaveUp,    // 0, Esc: "Не подумал-не нажимай!", aborted
  Teasing,   // 1..3: "Ну-Ну !!!" (empty title), no quantity
  Quantity,  // 4..7: a ready quantity
  AskOther,  // 8: the number prompt from 0
};
struct QuantityItem {
  QuantityItemKind kind;
  int16_t quantity;  // -1 unless kind is Quantity
  bool operator==(const QuantityItem&) const = default;
};
QuantityItem QuantityForItem(int returned);

// A stop's verdict: the errors, or, with none, praise for right answers or, when nothing
// was answered at all, that nothing was done.
inline constexpr TextRef kNothingDoneText{TextId::NothingDoneText};
ShortString AbortVerdictText(int16_t errors, bool nothingDone = false);
ShortString FinishVerdictText(int16_t errors);
// An initial plan's verdict: the errors, the plan's cost, what it ships on prohibited routes,
// and whether it is degenerate.
ShortString PlanVerdictText(int16_t errors, const TransportProblem& p);

// --- The boxes and prompts on screen -----------------------------------------------------------

// The boxes the trainer shows, as hooks so that a test can watch every text go by; the
// defaults are the dialog unit's boxes.
using TrainerInfoBoxFunc = void (*)(std::string_view title, std::string_view text);
using TrainerMessageBoxFunc = void (*)(std::string_view title, std::string_view text);
// The chosen button 1..n, 0 when left with Esc.
using TrainerChoiceBoxFunc = int (*)(std::string_view title, std::string_view text, int defaultButton);
// 1 yes, 2 no, 0 left with Esc.
using TrainerConfirmBoxFunc = int (*)(std::string_view title, std::string_view text, int defaultButton);

struct PromptsState {
  TrainerInfoBoxFunc InfoBox = nullptr;
  TrainerMessageBoxFunc MessageBox = nullptr;
  TrainerChoiceBoxFunc ChoiceBox = nullptr;
  TrainerConfirmBoxFunc ConfirmBox = nullptr;
  PromptsState();
};

PromptsState& Prompts();

// An answer of the number prompt or the quantity menu; aborted: the student gave it up.
struct NumberAnswer {
  int32_t value = 0;
  bool aborted = false;
};
struct QuantityAnswer {
  int16_t value = -1;  // -1: no quantity
  bool aborted = false;
};

// The number prompt: a small window with the prompt and the line editor; a text that is no
// number is asked again from 0. typed: the start value is the digit the student has just
// typed, so the caret stands after it. The close button gives up as Esc does.
NumberAnswer AskNumber(std::string_view title, std::string_view prompt, int32_t start, bool typed = false);
// The same starting with a text as typed so far ("" empty, "-", "5"), the caret after it.
NumberAnswer AskNumberTyped(std::string_view title, std::string_view prompt, std::string_view typed);
// The same prompt for a value that may hold M (a problem with prohibited routes), starting
// with a text as typed so far, the caret after it; a text that is no such value is asked
// again from "0".
struct CostAnswer {
  transport::Cost value;
  bool aborted = false;
};
CostAnswer AskCost(std::string_view title, std::string_view prompt, std::string_view typed);
// The quantity menu for a cell: a ready quantity, the number prompt's answer, or -1.
// The boxes below carry the title of the exercise that asks.
QuantityAnswer AskQuantity(std::string_view title, int row, int column);
void ShowAbortVerdict(std::string_view title, int16_t errors, bool nothingDone);
void ShowFinishVerdict(std::string_view title, int16_t errors);
void ShowFinishVerdict(std::string_view title, int16_t errors, const TransportProblem& p);
