#include "graphics/buttons.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "graphics/graphicspart.h"
#include "graphics/grlayer.h"
#include "input/mouse.h"
#include "platform/machine.h"
#include "services/strnum.h"

namespace {

// Text styles of the toolkit's buttons and boxes: a stroked role gets the layer's
// current user scale again, since selecting the role alone may leave the library's own.
void SelectStyle(int role, int size) {
  grSetTextStyle(role, HorizDir, size);
  if (role != 0) {
    const GrLayerState& l = GrLayer();
    grSetUserCharSize(l.multx, l.divx, l.multy, l.divy);
  }
}

void WaitMouseRelease() {
  while (AnyMouseButton()) pc::PC().Delay(1);
}

const ChoiceItem* Item(List* items, int n) { return ListRecord<ChoiceItem>(items, n); }

void InvertItem(List* items, int n) {
  const ChoiceItem* it = Item(items, n);
  if (!it) return;
  HideMouse();
  grInvertRect(it->x1, it->y1, it->x2 - it->x1 + 1, it->y2 - it->y1 + 1);
  ShowMouse();
}

// The current item becomes the focus of help and is marked.
void Mark(List* items, int n) {
  if (const ChoiceItem* it = Item(items, n)) Buttons().CurrentHelpTopic = it->helpTopic;
  InvertItem(items, n);
}

// The chosen item flashes: the mark leaves the current one, the new one blinks once.
void Animate(List* items, int16_t& current, int n) {
  HideMouse();
  InvertItem(items, current);
  InvertItem(items, n);
  pc::PC().Delay(100);
  InvertItem(items, n);
  ShowMouse();
  current = static_cast<int16_t>(n);
}

// The item under the pointer when a button went down and again after its release.
int ItemPressedAndReleased(List* items, const MouseState& down, bool MouseState::*button) {
  const int first = ChoiceItemAt(items, down.x, down.y);
  MouseState ms = down;
  while (ms.*button) {
    pc::PC().Delay(1);
    ms = GetMouseState();
  }
  const int second = ChoiceItemAt(items, ms.x, ms.y);
  return first == second ? first : 0;
}

// The choice bar's loop in three steps: a key or the mouse gives a step, the step has its
// effect on the screen and the run, and an effect that ends the choice gives the answer.
struct ChoiceRun {
  List* items;
  int32_t count;
  WindowHandle window;
  int16_t current;     // the marked item
  bool mark = true;    // the current item is to be marked again
};

enum class ChoiceAction {
  None,
  Refocus,  // key 0 (a hot key was handled): the window again, the current item's help
  Restack,  // the windows were restacked: the window again, the mark again
  Remark,   // another event of the window: the mark again
  Move,     // the mark moves to item
  Choose,   // item flashes and is the answer
  Accept,   // the current item is the answer
  Cancel,   // no answer; the mark goes
  Close,    // no answer; the window was closed
  Help,     // item flashes and its help is shown; the choice goes on
};

struct ChoiceStep {
  ChoiceAction action = ChoiceAction::None;
  int16_t item = 0;
};

ChoiceStep KeyStep(const ChoiceRun& run, const ByteSet& charKeys, const ByteSet& extKeys,
                   KeyCode k) {
  if (k == 0 && run.window) return {ChoiceAction::Refocus};
  int16_t moved = run.current;
  if (MoveGridCursor(1, static_cast<int16_t>(run.count), moved, charKeys, extKeys, k))
    return {ChoiceAction::Move, moved};
  for (int32_t i = 1; i <= run.count; ++i) {
    const ChoiceItem* it = Item(run.items, i);
    if (!it) break;
    if ((k > 0 && it->hotLetter != 0 &&
         UpCaseChar(it->hotLetter) == UpCaseChar(static_cast<uint8_t>(k))) ||
        (k < 0 && it->key == k))
      return {ChoiceAction::Choose, static_cast<int16_t>(i)};
  }
  if (k == kKeyEnter) return {ChoiceAction::Accept};
  if (k == kKeyEsc) return {ChoiceAction::Cancel};
  return {};
}

// The mouse as it is now and what the window manager made of it (WindowMouse's events).
ChoiceStep MouseStep(const ChoiceRun& run, const MouseState& ms, uint32_t events) {
  if (events & kEvStack) return {ChoiceAction::Restack};
  if (events & kEvClose) return {ChoiceAction::Close};
  if (events != 0) return {ChoiceAction::Remark};
  if (ms.left) {
    const int n = ItemPressedAndReleased(run.items, ms, &MouseState::left);
    return n ? ChoiceStep{ChoiceAction::Choose, static_cast<int16_t>(n)} : ChoiceStep{};
  }
  if (ms.right) return {ChoiceAction::Cancel};
  if (ms.middle) {
    const int n = ItemPressedAndReleased(run.items, ms, &MouseState::middle);
    return n ? ChoiceStep{ChoiceAction::Help, static_cast<int16_t>(n)} : ChoiceStep{};
  }
  return {};
}

// The answer when the step ends the choice.
std::optional<int16_t> Apply(ChoiceRun& run, const ChoiceStep& step) {
  switch (step.action) {
    case ChoiceAction::None:
      break;
    case ChoiceAction::Refocus:
      SelectWindow(run.window);
      if (const ChoiceItem* it = Item(run.items, run.current))
        Buttons().CurrentHelpTopic = it->helpTopic;
      run.mark = WinsMan().RedrawAll;
      break;
    case ChoiceAction::Restack:
      if (run.window) SelectWindow(run.window);
      run.mark = true;
      break;
    case ChoiceAction::Remark:
      run.mark = true;
      break;
    case ChoiceAction::Move:
      InvertItem(run.items, run.current);
      run.current = step.item;
      run.mark = true;
      break;
    case ChoiceAction::Choose:
      Animate(run.items, run.current, step.item);
      return run.current;
    case ChoiceAction::Accept:
      InvertItem(run.items, run.current);
      return run.current;
    case ChoiceAction::Cancel:
      InvertItem(run.items, run.current);
      return -1;
    case ChoiceAction::Close:
      return -1;
    case ChoiceAction::Help: {
      Animate(run.items, run.current, step.item);
      const ChoiceItem* it = Item(run.items, step.item);
      if (it && it->helpTopic != 0) {
        Buttons().ShowHelpTopic(it->helpTopic);
        if (run.window) SelectWindow(run.window);
      }
      run.mark = true;
      break;
    }
  }
  return std::nullopt;
}

}  // namespace

ShortString ButtonLabel(const ButtonRec& b) {
  const std::size_t n = std::min<std::size_t>(static_cast<uint8_t>(b.label[0]), kButtonLabelMax);
  return ShortString(std::string_view(b.label.data() + 1, n));
}

void SetButtonLabel(ButtonRec& b, std::string_view s) {
  const std::size_t n = std::min<std::size_t>(s.size(), kButtonLabelMax);
  b.label[0] = static_cast<char>(n);
  std::copy_n(s.data(), n, b.label.data() + 1);
}

bool NoHelpTopic(uint32_t) { return false; }

ButtonsState& Buttons() { return Current<GraphicsPart>().buttons; }

void ButtonsStart() {
  Buttons().scheme = kButtonsFewColors;
  Buttons().CurrentHelpTopic = 0;
  Buttons().NewItemHelpTopic = 0;
  // The help hook stays: the help window starts before the buttons and installs it.
}

void SetButtonColors() {
  if (GetMaxColor() < 15) {
    Buttons().scheme = kButtonsFewColors;
  } else {
    Buttons().scheme = HasSwitch("/pc") ? kButtonsPcColors : kButtons16Colors;
  }
}

void DrawButton(const ButtonRec& b) {
  HideMouse();
  SelectStyle(b.fontRole, b.fontSize);
  const ShortString label = ButtonLabel(b);
  const int th = static_cast<int>(std::lround(grTextHeight(label)));
  const int tw = grTextWidth(label);
  const int dx = b.centred ? (b.width - tw) / 2 : 3;
  const int dy = (b.height - th) / 2 + 1 - (b.fontRole != 0 ? 3 : 0);
  const int x2 = b.x + b.width - 1, y2 = b.y + b.height - 1;

  SetFillPattern(b.facePattern, b.colors.face);
  grBar(b.x, b.y, x2, y2);
  SetColor(b.colors.label);
  grOutTextXY(b.x + dx, b.y + dy, label);

  if (b.icon != 0) {
    int16_t wl = 0, hl = 0;
    ImageExtent(b.icon, wl, hl);
    const void* p = nullptr;
    GetPtrVMM(b.icon, p);
    if (p) PutImage(x2 - 2 - wl, b.y + 2, p, CopyPut);
  }

  SetColor(b.colors.light);
  grLine(b.x, b.y, x2, b.y);
  grLine(b.x, b.y, b.x, y2 - 1);
  grLine(b.x + 1, b.y + 1, b.x + 1, y2 - 1);
  SetColor(b.colors.dark);
  grLine(b.x, y2, x2, y2);
  grLine(x2 - 1, b.y + 1, x2 - 1, y2 - 1);
  grLine(x2, b.y, x2, y2);
  ShowMouse();
}

void DrawStatusBar(std::string_view text) {
  ViewRect view;
  GetViewRect(view);
  const ButtonsState& set = Buttons();
  SelectStyle(set.MenuFont, set.MenuFontSize);
  const int h = static_cast<int>(std::lround(grTextHeight(text))) + 6;
  ButtonRec b;
  b.x = 1;
  b.y = static_cast<int16_t>(GetMaxY() - h + 1);
  b.width = static_cast<int16_t>(GetMaxX());
  b.height = static_cast<int16_t>(h);
  b.colors = Buttons().scheme;
  b.facePattern = kStatusBarPattern;
  b.centred = false;
  SetButtonLabel(b, text);
  b.fontRole = set.MenuFont;
  b.fontSize = set.MenuFontSize;
  grPushState();
  DrawButton(b);
  SetViewRect(view);
}

int16_t ChoiceItemAt(List* items, int x, int y) {
  ViewRect v;
  GetViewRect(v);
  const int32_t n = ListCount(items);
  for (int32_t i = 1; i <= n; ++i) {
    const ChoiceItem* it = Item(items, i);
    if (!it) break;
    const int w = it->x2 - it->x1 + 1, h = it->y2 - it->y1 + 1;
    if (w <= 0 || h <= 0) continue;
    const int left = v.x1 + it->x1, top = v.y1 + it->y1;
    if (x >= left && x < left + w && y >= top && y < top + h) return static_cast<int16_t>(i);
  }
  return 0;
}

int16_t ChooseButton(List* items, const ByteSet& charKeys, const ByteSet& extKeys,
                     WindowHandle window) {
  const int32_t count = ListCount(items);
  if (count <= 0) return 0;
  if (window) SelectWindow(window);
  ChoiceRun run{items, count, window,
                static_cast<int16_t>(std::clamp<int32_t>(items->currentLine, 1, count))};
  items->currentLine = run.current;

  if (const ChoiceItem* it = Item(items, run.current)) {
    ViewRect v;
    GetViewRect(v);
    SetMousePos(static_cast<int16_t>(v.x1 + (it->x1 + it->x2) / 2),
                static_cast<int16_t>(v.y1 + (it->y1 + it->y2) / 2));
  }

  std::optional<int16_t> result;
  while (!result) {
    if (run.mark) Mark(items, run.current);
    run.mark = false;
    RunIdleProcs();
    if (window) SelectWindow(window);

    ChoiceStep step;
    if (KeyAvailable()) {
      const KeyCode k = GetKey();
      WaitMouseRelease();
      step = KeyStep(run, charKeys, extKeys, k);
    } else if (MouseUnit().MousePresent) {
      const MouseState ms = GetMouseState();
      int32_t dx = 0, dy = 0;
      step = MouseStep(run, ms, WindowMouse(ms, dx, dy));
    }
    result = Apply(run, step);
  }

  WaitMouseRelease();
  items->currentLine = 0;
  return *result;
}
