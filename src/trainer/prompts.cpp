/*
 * Asks the student for choices, numbers and costs and words the verdicts on an exercise. Plain
 * boxes go through the function pointers in PromptsState, which start out as the dialog unit's
 * boxes wrapped to restore the mouse pointer. Numbers and costs share one window routine,
 * RunEntryPrompt: it opens the window, runs the line editor and hands each edited text to a judge,
 * which accepts it or sends back a text to start again from. The parsing and the rules for what an
 * answer means are kept in functions that draw nothing, and the on-screen part calls them.
 */
#include "trainer/prompts.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "graphics/grlayer.h"
#include "dialogs/gredstr.h"
#include "dialogs/setbox.h"
#include "graphics/windowsl.h"
#include "graphics/winsman.h"
#include "input/mouse.h"
#include "shell/settings.h"

#include "services/strnum.h"
#include "trainer/advice.h"
#include "trainer/session.h"
#include "trainer/texts.h"

ShortString CutPromptText(std::string_view s) { return ShortString(s.substr(0, std::min(s.size(), kPromptTextMax))); }

ShortString ChoiceText(std::string_view question, bool emptyLine, const TextRef* items, int count) {
  ShortString s(question);
  if (emptyLine) s += '\r';
  for (int i = 0; i < count; ++i) {
    s += kItemMark;
    s += items[i];
  }
  return s;
}

// Takes leading spaces, one sign and then digits to the end. "  -12" gives -12; an empty line, a
// lone sign or "12 " gives neither a value nor the out-of-range flag; "40000" gives no value but
// sets the flag.
NumberEntry ParseNumberEntry(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return {};
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return {};
    // v stops growing once it is above 32768, so it stays below 330000 however long the text is.
    // The loop still runs on, because a later character that is no digit makes the text no number
    // at all. The bound is 32768 and not 32767 since -32768 is allowed.
    if (v <= 32768) v = v * 10 + (text[i] - '0');  // beyond that it is too large anyway
  }
  if (negative) v = -v;
  if (v < -32768 || v > 32767) return {std::nullopt, true};
  return {static_cast<int32_t>(v), false};
}

std::optional<transport::Cost> ParseCostEntry(std::string_view text) { return transport::ParseCost(text); }

bool StartsCostKey(KeyCode key) {
  return (key >= '0' && key <= '9') || key == '-' || key == 'M' || key == 'm' || key == 0x8C || key == 0xAC;
}

// Text that is no number is asked for again even if Esc ended the edit; the Esc is dropped. With a
// valid number Esc is reported along with the value.
NumberEntryOutcome AfterNumberEdit(std::string_view text, bool escaped) {
  const NumberEntry e = ParseNumberEntry(text);
  if (!e.value) return {true, 0, false, e.outOfRange};
  return {false, *e.value, escaped};
}

PromptRect NumberPromptRect(int maxX, int maxY, int outerX, int outerY) {
  // The window is never smaller than the standard prompt, except where the screen itself is
  // smaller.
  const int width = std::min(std::max(outerX, kNumberPromptRight - kNumberPromptLeft), maxX);
  const int height = std::min(std::max(outerY, kNumberPromptBottom - kNumberPromptTop), maxY);
  const int left = (maxX + 1 - width) / 2;
  // On screens taller than 480 lines the top moves down in proportion: with maxY 959 it is twice
  // the standard one.
  int top = maxY > 479 ? kNumberPromptTop * (maxY + 1) / 480 : kNumberPromptTop;
  // Height is at most maxY, so this bound is never negative and the bottom edge stays on the
  // screen.
  top = std::min(top, maxY - height);
  return {left, top, left + width, top + height};
}

ShortString QuantityMenuText(int row, int column) {
  ShortString question = ShortString(Text(TextId::QuantityQuestionFrom)) + NumberText(row).view() +
                         Text(TextId::QuantityQuestionTo) + NumberText(column).view() + " ?";
  return ChoiceText(question, false, kQuantityItems, 8);
}

// The case numbers are the places of the buttons in kQuantityItems, counted from 1, and 0 is a box
// left without a choice. A change to that list must be made here too. The quantity is -1 wherever
// the button itself names none.
QuantityItem QuantityForItem(int returned) {
  switch (returned) {
    case 0: return {QuantityItemKind::GaveUp, -1};
    case 1:
    case 2:
    case 3: return {QuantityItemKind::Teasing, -1};
    case 4: return {QuantityItemKind::Quantity, 50};
    case 5: return {QuantityItemKind::Quantity, 100};
    case 6: return {QuantityItemKind::Quantity, 150};
    case 7: return {QuantityItemKind::Quantity, 200};
    case 8: return {QuantityItemKind::AskOther, -1};
    default: return {QuantityItemKind::Teasing, -1};  // no such button: no quantity either
  }
}

// nothingDone matters only without errors; once there are errors they are reported in either case.
ShortString AbortVerdictText(int16_t errors, bool nothingDone) {
  if (errors == 0 && nothingDone) return ShortString(kNothingDoneText);
  if (errors == 0) return ShortString(Text(TextId::StoppedWithoutErrors));
  return ShortString(Text(TextId::StoppedErrorsHead)) + NumberText(errors).view() + "~\r" +
         Text(TextId::StoppedErrorsTail);
}

ShortString FinishVerdictText(int16_t errors) {
  return ShortString(Text(TextId::FinishedErrorsHead)) + NumberText(errors).view() + "~";
}

// The line with the plan's cost is always there; the notes on prohibited routes and degeneracy get
// a line only when their text is not empty.
ShortString PlanVerdictText(int16_t errors, const TransportProblem& p) {
  ShortString s = FinishVerdictText(errors) + "\r" + PlanCostText(p).view();
  const ShortString prohibited = ProhibitedRouteText(p);
  if (!prohibited.empty()) s += "\r" + prohibited;
  const ShortString degenerate = DegeneracyText(p);
  if (!degenerate.empty()) s += "\r" + degenerate;
  return s;
}

// ---- on screen ----

namespace {

// A box puts the pointer on its button; once it closes the pointer goes back to where it was,
// so that it does not stay over a number of the table.
class PointerKept {
 public:
  PointerKept() : present_(MouseUnit().MousePresent), at_(present_ ? GetMouseState() : MouseState{}) {}
  ~PointerKept() {
    // The mouse is checked again, as its state may have changed while the box was open.
    if (present_ && MouseUnit().MousePresent) SetMousePos(at_.x, at_.y);
  }
  // A copy would move the pointer a second time when it is destroyed.
  PointerKept(const PointerKept&) = delete;
  PointerKept& operator=(const PointerKept&) = delete;

 private:
  // Must stay declared before at_, whose initializer reads it: members are initialized in order of
  // declaration.
  bool present_;
  MouseState at_;
};

// The dialog unit's boxes behind the hooks.
void BoxInfo(std::string_view title, std::string_view text) {
  const PointerKept kept;
  InfoBox(title, text);
}
void BoxMessage(std::string_view title, std::string_view text) {
  const PointerKept kept;
  MessageBox(title, text);
}
int BoxChoice(std::string_view title, std::string_view text, int defaultButton) {
  // The guard is destroyed after the box has returned its answer, so the pointer moves back once
  // the box is closed.
  const PointerKept kept;
  return ChoiceBox(title, text, static_cast<uint8_t>(defaultButton));
}
int BoxConfirm(std::string_view title, std::string_view text, int defaultButton) {
  const PointerKept kept;
  return ConfirmBox(title, text, static_cast<uint8_t>(defaultButton));
}

// The window that holds the prompt and the editor's characters beside it on this screen.
PromptRect PlaceNumberPrompt(std::string_view prompt, int entryMax, std::string_view status) {
  const int promptWidth = grTextWidth(prompt);
  const int promptHeight = static_cast<int>(std::lround(grTextHeight(prompt)));
  // The prompt above is measured in the current text style, the field in the editor's own. The
  // style is saved around the second measurement so that the caller's drawing is not affected.
  GraphicsState* saved = nullptr;
  grSaveState(saved);
  grSetTextStyle(GrEdStrUnit().EditorFont, HorizDir, GrEdStrUnit().EditorFontSize);
  // The field is given room for entryMax zeros.
  const int fieldWidth = grTextWidth(std::string(static_cast<std::size_t>(entryMax), '0'));
  const int fieldHeight = static_cast<int>(std::lround(grTextHeight("0")));
  grDropState(saved);
  // The status line says the one or the other; the window is as wide as the longer needs.
  const int statusWidth = std::max(StatusTextWidth(status), StatusTextWidth(kNumberOutOfRangeStatus)) + 12;
  int outerX = 0, outerY = 0;
  OuterExtentFor(std::max(promptWidth + kNumberEditGap + fieldWidth + 6, statusWidth),
                 kNumberPromptTextY + std::max(promptHeight, fieldHeight) + 4, true, outerX, outerY);
  return NumberPromptRect(GetMaxX(), GetMaxY(), outerX, outerY);
}

void PaintNumberPromptText(std::string_view prompt) {
  SetColor(kNumberPromptColor);
  grOutTextXY(kNumberPromptTextX, kNumberPromptTextY, prompt);
}

void PaintNumberPrompt(RegionBlock& region, int16_t, int16_t, int16_t, int16_t) {
  const uint8_t slot = FindPainterSlot(region, PaintNumberPrompt);
  // Slots count from 1 and 0 means the painter is not registered here. The kind is checked before
  // the data pointer is cast, since the cast itself cannot tell what it points to.
  if (slot == 0 || region.painterKind[slot - 1] != kPainterDataText) return;
  RedrawFrame(region);
  grClearView();
  if (const auto* s = static_cast<const ShortString*>(region.painterData[slot - 1])) PaintNumberPromptText(s->view());
}

// A note in the prompt's status line, drawn at once.
void ShowNumberPromptStatus(WindowHandle window, std::string_view text) {
  // The window is looked up by its handle each time; if it is no longer there, nothing is drawn.
  WindowRecord* w = FindWindow(window);
  if (w == nullptr) return;
  SetWindowStatus(*w, text);
  RedrawFrame(w->region);
}

}  // namespace

// The prompts below call their boxes through these members, so replacing one redirects each prompt
// that uses it.
PromptsState::PromptsState()
    : InfoBox(BoxInfo), MessageBox(BoxMessage), ChoiceBox(BoxChoice), ConfirmBox(BoxConfirm) {}

PromptsState& Prompts() { return Current<Session>().prompts; }

namespace {

// One edit of the prompt's line: whether to ask again (and from what), the answer's Esc, and
// whether the status line says the number was too large.
struct EntryStep {
  bool again = false;
  ShortString restart;
  bool aborted = false;
  bool outOfRange = false;
};

// The prompt's window and its line editor from the text first until an edit gives an
// answer; the close button gives it up as Esc does.
template <typename Judge>
void RunEntryPrompt(std::string_view title, std::string_view prompt, std::string_view status, int entryMax,
                    ShortString text, bool typed, bool& aborted, Judge judge) {
  const ShortString t = CutPromptText(title);
  ShortString p = CutPromptText(prompt);  // the painter's data while the window is open
  WindowHandle window = 0;
  const PromptRect r = PlaceNumberPrompt(p.view(), entryMax, status);
  CreateWindow(r.left, r.top, r.right, r.bottom, t.view(), status, kNumberPromptStyle, window);
  // The prompt paints itself, so that a window redrawn under a hot key's dialog keeps it.
  SetPainterData(window, AddPainter(window, PaintNumberPrompt, nullptr), &p, kPainterDataText);
  OpenWindow(window);
  SelectWindow(window);
  PaintNumberPromptText(p.view());
  bool caretAfter = typed;
  for (;;) {
    bool escaped = false;
    uint32_t event = 0;
    GrEdStrUnit().CaretAfterText = caretAfter;
    // The caret is set after the text for the first edit only; a text put back after a rejected
    // entry starts without it.
    caretAfter = false;
    GrEdStrUnit().LineEditHook(static_cast<int16_t>(grTextWidth(p.view()) + kNumberEditGap), kNumberPromptTextY,
                               static_cast<uint8_t>(entryMax), text, escaped, kEvClose, event, window);
    GrEdStrUnit().CaretAfterText = false;  // a hook of its own may not have taken it
    // The judge does not see the text when the window is closed. What the caller holds is then its
    // initial value or what a rejected entry left, which for a number is 0 in both cases.
    if (event & kEvClose) {
      aborted = true;
      break;
    }
    // Every pass starts with the flag clear: only the last one's Esc counts.
    const EntryStep step = judge(text.view(), escaped);
    if (!step.again) {
      aborted = step.aborted;
      break;
    }
    // The rejected text is replaced before the next pass. For "40000" the field shows 0 and the
    // status line says that the number was out of range.
    text = step.restart;
    if (step.outOfRange) ShowNumberPromptStatus(window, kNumberOutOfRangeStatus);
  }
  CloseWindow(window);
}

NumberAnswer AskNumberFrom(std::string_view title, std::string_view prompt, ShortString first, bool typed) {
  bool aborted = false;
  int32_t value = 0;
  RunEntryPrompt(title, prompt, kNumberPromptStatus, kNumberEntryMax, std::move(first), typed, aborted,
                 [&](std::string_view text, bool escaped) {
                   const NumberEntryOutcome out = AfterNumberEdit(text, escaped);
                   value = out.value;
                   // The restart text is used only when asking again, and the value is 0 then, so
                   // the field starts from "0".
                   return EntryStep{out.again, NumberText(out.value), out.aborted, out.outOfRange};
                 });
  return {value, aborted};
}

}  // namespace

NumberAnswer AskNumber(std::string_view title, std::string_view prompt, int32_t start, bool typed) {
  return AskNumberFrom(title, prompt, NumberText(start), typed);
}

NumberAnswer AskNumberTyped(std::string_view title, std::string_view prompt, std::string_view typed) {
  // The typed characters go in as text and not as a number, because a lone "-" has no value yet
  // and would be lost.
  return AskNumberFrom(title, prompt, ShortString(typed), true);
}

CostAnswer AskCost(std::string_view title, std::string_view prompt, std::string_view typed) {
  bool aborted = false;
  transport::Cost value;
  RunEntryPrompt(title, prompt, kCostPromptStatus, kCostEntryMax, ShortString(typed), true, aborted,
                 [&](std::string_view text, bool escaped) {
                   const std::optional<transport::Cost> c = ParseCostEntry(text);
                   // As with numbers, an entry that cannot be read starts again from "0" and its
                   // Esc is dropped. value is set only from an entry that was read.
                   if (!c) return EntryStep{true, ShortString("0"), false, false};
                   value = *c;
                   return EntryStep{false, {}, escaped, false};
                 });
  return {value, aborted};
}

// Both ways of giving up, leaving the menu and leaving the number prompt, show the same message
// and set the aborted flag. The teasing buttons show their message and return the default answer.
QuantityAnswer AskQuantity(std::string_view title, int row, int column) {
  const int item = Prompts().ChoiceBox(title, QuantityMenuText(row, column).view(), 1);
  const QuantityItem q = QuantityForItem(item);
  switch (q.kind) {
    case QuantityItemKind::Teasing: Prompts().MessageBox("", kNuNuText); return {};
    case QuantityItemKind::GaveUp: Prompts().MessageBox(title, kGaveUpText); return {-1, true};
    case QuantityItemKind::Quantity: return {q.quantity, false};
    case QuantityItemKind::AskOther: {
      const NumberAnswer a = AskNumber(title, kQuantityPrompt, 0);
      if (a.aborted) Prompts().MessageBox(title, kGaveUpText);
      // The cast loses nothing, as ParseNumberEntry lets through only -32768..32767. After Esc the
      // typed number is still in the answer, so the aborted flag has to be looked at first.
      return {static_cast<int16_t>(a.value), a.aborted};
    }
  }
  return {};
}

void ShowAbortVerdict(std::string_view title, int16_t errors, bool nothingDone) {
  Prompts().MessageBox(title, AbortVerdictText(errors, nothingDone).view());
}

void ShowFinishVerdict(std::string_view title, int16_t errors) {
  Prompts().MessageBox(title, FinishVerdictText(errors).view());
}

// Unlike the overload above, this one reads the plan too, so it must be called while p still holds
// the finished plan.
void ShowFinishVerdict(std::string_view title, int16_t errors, const TransportProblem& p) {
  Prompts().MessageBox(title, PlanVerdictText(errors, p).view());
}

