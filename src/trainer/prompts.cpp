#include "trainer/prompts.h"

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/bgi.h"
#include "graphics/grlayer.h"
#include "graphics/regions.h"
#include "graphics/winsman.h"
#include "input/kbdevents.h"
#include "input/mouse.h"

#include "services/strnum.h"
#include "trainer/northwest.h"

ShortString CutPromptText(std::string_view s) { return ShortString(s.substr(0, std::min(s.size(), kPromptTextMax))); }

ShortString NumberText(int32_t value) { return ShortString(std::to_string(value)); }

bool ParseNumberEntry(std::string_view text, int32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    if (v > 32768) return false;  // the editor holds 8 characters; this is plenty
  }
  if (negative) v = -v;
  if (v < -32768 || v > 32767) return false;
  value = static_cast<int32_t>(v);
  return true;
}

NumberEntryOutcome AfterNumberEdit(std::string_view text, bool escaped) {
  int32_t value = 0;
  if (!ParseNumberEntry(text, value)) return {true, 0, false};
  return {false, value, escaped};
}

ShortString QuantityMenuText(int row, int column) {
  ShortString question = ShortString("Сколько будете перевозить\rиз пункта "_cp) + NumberText(row).view() +
                         " в пункт "_cp + NumberText(column).view() + " ?";
  return ChoiceText(question, false, kQuantityItems, 8);
}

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

ShortString AbortVerdictText(int16_t errors) {
  if (errors == 0) return ShortString("Вы отвечали правильно -\rможете спать спокойно!"_cp);
  return ShortString("Еще не закончив,\rВы совершили\r~ошибок : "_cp) + NumberText(errors).view() + "~\r" +
         "А что было бы дальше ???\r\rТуда Вам и дорога."_cp;
}

ShortString FinishVerdictText(int16_t errors) {
  return ShortString("Вы совершили\r~ошибок : "_cp) + NumberText(errors).view() + "~";
}

ShortString SummaryText(const RangeArray<MethodResultEntry, 1, 3>& results) {
  ShortString s("ТВОЯ РАБОТА:\r\r"_cp);
  s += CenterText("МЕТОД"_cp, 22, true).view();
  s += CenterText("ОШИБОК"_cp, 4, false).view();
  s += "\r\r";
  for (int m = 1; m <= 3; ++m) {
    s += CenterText(kMethodTitles[m - 1], 22, true).view();
    s += NumToStr(results[m].MethodErrors, 4).view();
    if (results[m].MethodUnfinished) s += kUnfinishedMark;
    if (m < 3) s += '\r';
  }
  return s;
}

// ---- on screen ----

namespace {

PromptsState g_prompts;

// Plain boxes drawn in the middle of the screen, until the dialog unit's boxes are here:
// lines of the text, buttons one a line, Enter takes the default, Esc gives 0, a hot
// letter picks its button.
std::vector<ShortString> SplitBoxLines(std::string_view text, std::vector<ShortString>& buttons) {
  std::vector<ShortString> lines;
  ShortString cur;
  bool inButton = false;
  auto flush = [&] {
    (inButton ? buttons : lines).push_back(cur);
    cur = ShortString();
  };
  for (char ch : text) {
    if (ch == '\r' || ch == kBoxItemMark) {
      flush();
      inButton = ch == kBoxItemMark;
    } else {
      cur += ch;
    }
  }
  if (!cur.empty() || inButton) flush();
  return lines;
}

char HotLetter(std::string_view button) {
  std::size_t first = button.find('~');
  if (first == std::string_view::npos) return 0;
  std::size_t second = button.find('~', first + 1);
  if (second == std::string_view::npos || second == 0) return 0;
  return button[second - 1];
}

int PlainBox(std::string_view title, std::string_view text, int defaultButton, bool anyKey) {
  std::vector<ShortString> buttons;
  std::vector<ShortString> lines = SplitBoxLines(text, buttons);
  VmmHandle under = 0;
  GraphicsState* settings = nullptr;
  SaveScreen(under, settings);
  grPushState();
  const int h = static_cast<int>(lines.size() + buttons.size() + 2) * 12 + 8;
  const int top = std::max(0, (GetMaxY() - h) / 2);
  grSetViewPort(120, top, 520, std::min(GetMaxY(), top + h), ClipOn);
  HideMouse();
  SetFillStyle(SolidFill, 1);
  Bar(0, 0, 400, h);
  SetColor(15);
  SetTextStyle(DefaultFont, HorizDir, 1);
  int y = 4;
  grOutTextXY(8, y, title);
  for (const ShortString& l : lines) grOutTextXY(8, y += 12, l.view());
  y += 6;
  for (std::size_t i = 0; i < buttons.size(); ++i)
    grOutTextXY(24, y += 12, (static_cast<int>(i) + 1 == defaultButton ? ShortString(">") : ShortString(" ")) +
                                 buttons[i]);
  ShowMouse();
  int result = -1;
  while (result < 0) {
    const KeyCode key = GetKey();
    if (key == kKeyNone) continue;
    if (anyKey || buttons.empty()) {
      result = 0;
    } else if (key == kKeyEsc) {
      result = 0;
    } else if (key == kKeyEnter) {
      result = defaultButton;
    } else {
      for (std::size_t i = 0; i < buttons.size(); ++i) {
        const char hot = HotLetter(buttons[i].view());
        if (hot != 0 && UpCaseChar(static_cast<uint8_t>(hot)) == UpCaseChar(static_cast<uint8_t>(key))) result = static_cast<int>(i) + 1;
      }
    }
  }
  grPopState();
  RestoreScreen(under, settings);
  return result;
}

void PlainInfoBox(std::string_view title, std::string_view text) { PlainBox(title, text, 0, true); }

void PlainMessageBox(std::string_view title, std::string_view text) {
  PlainBox(title, ShortString(text) + "\r" + ShortString(std::string(1, kBoxItemMark)) + "O'kay", 1, false);
}

int PlainChoiceBox(std::string_view title, std::string_view text, int defaultButton) {
  return PlainBox(title, text, defaultButton, false);
}

int PlainConfirmBox(std::string_view title, std::string_view text, int defaultButton) {
  const std::string mark(1, kBoxItemMark);
  return PlainBox(title, ShortString(text) + mark + "~Д~а"_cp + mark + "~Н~ет"_cp, defaultButton, false);
}

ShortString PlainEditLine(int x, int y, std::string_view start, int maxLength, bool& escaped) {
  ShortString text(start);
  escaped = false;
  for (;;) {
    HideMouse();
    SetFillStyle(SolidFill, 0);
    Bar(x, y, x + 8 * (maxLength + 1), y + 10);
    SetColor(15);
    OutTextXY(x, y, text.view());
    ShowMouse();
    const KeyCode key = GetKey();
    if (key == kKeyEnter) return text;
    if (key == kKeyEsc) {
      escaped = true;
      return text;
    }
    if (key == kKeyBackspace && !text.empty()) {
      text = ShortString(text.view().substr(0, text.size() - 1));
    } else if (key > 32 && key < 256 && static_cast<int>(text.size()) < maxLength) {
      text += static_cast<char>(key);
    }
  }
}

}  // namespace

PromptsState::PromptsState()
    : InfoBox(PlainInfoBox),
      MessageBox(PlainMessageBox),
      ChoiceBox(PlainChoiceBox),
      ConfirmBox(PlainConfirmBox),
      EditLine(PlainEditLine) {}

PromptsState& Prompts() { return g_prompts; }

void PromptsReset() { g_prompts = PromptsState{}; }

int32_t AskNumber(std::string_view title, std::string_view prompt, int32_t start, bool& aborted) {
  const ShortString t = CutPromptText(title), p = CutPromptText(prompt);
  WindowHandle window = 0;
  CreateWindow(kNumberPromptLeft, kNumberPromptTop, kNumberPromptRight, kNumberPromptBottom, t.view(),
               kNumberPromptStatus, kNumberPromptStyle, window);
  OpenWindow(window);
  SelectWindow(window);
  SetColor(kNumberPromptColor);
  grOutTextXY(kNumberPromptTextX, kNumberPromptTextY, p.view());
  int32_t value = start;
  for (;;) {
    bool escaped = false;
    const ShortString text = g_prompts.EditLine(grTextWidth(p.view()) + kNumberEditGap, kNumberPromptTextY,
                                                NumberText(value).view(), kNumberEntryMax, escaped);
    // Every pass starts with the flag clear: only the last one's Esc counts.
    const NumberEntryOutcome out = AfterNumberEdit(text.view(), escaped);
    value = out.value;
    if (!out.again) {
      aborted = out.aborted;
      break;
    }
  }
  CloseWindow(window);
  return value;
}

int16_t AskQuantity(int row, int column, bool& aborted) {
  aborted = false;
  const int item = g_prompts.ChoiceBox(kPromptTitle, QuantityMenuText(row, column).view(), 1);
  const QuantityItem q = QuantityForItem(item);
  switch (q.kind) {
    case QuantityItemKind::Teasing: g_prompts.MessageBox("", kNuNuText); return -1;
    case QuantityItemKind::GaveUp:
      g_prompts.MessageBox(kPromptTitle, kGaveUpText);
      aborted = true;
      return -1;
    case QuantityItemKind::Quantity: return q.quantity;
    case QuantityItemKind::AskOther: {
      const int32_t v = AskNumber(kPromptTitle, kQuantityPrompt, 0, aborted);
      if (aborted) g_prompts.MessageBox(kPromptTitle, kGaveUpText);
      return static_cast<int16_t>(v);
    }
  }
  return -1;
}

void ShowAbortVerdict(int16_t errors) { g_prompts.MessageBox(kPromptTitle, AbortVerdictText(errors).view()); }

void ShowFinishVerdict(int16_t errors) { g_prompts.MessageBox(kPromptTitle, FinishVerdictText(errors).view()); }

void ShowSummary() { g_prompts.MessageBox(kSummaryTitle, SummaryText(Problem().MethodResult).view()); }
