#include "shell/netmsg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "dialogs/gredstr.h"
#include "dialogs/setbox.h"
#include "graphics/buttons.h"
#include "graphics/grlayer.h"
#include "graphics/windowsl.h"
#include "graphics/winsman.h"
#include "input/mouse.h"
#include "platform/machine.h"
#include "services/strnum.h"
#include "services/toolkittexts.h"
#include "shell/comface.h"
#include "shell/ini.h"
#include "shell/settings.h"
#include "shell/shellpart.h"

namespace {

// The input window of an answer.
constexpr int kAskLeft = 72, kAskTop = 80, kAskRight = 576, kAskBottom = 152;
constexpr uint32_t kAskStyle = 8;
constexpr int16_t kAskTextX = 10, kAskTextY = 10, kAskEditGap = 20, kAskLineGap = 6;

// The prompt in TextColor at its place; the painter puts it back there.
void PaintAskPrompt(std::string_view prompt) {
  HideMouse();
  SetColor(GrLayer().TextColor);
  grOutTextXY(kAskTextX, kAskTextY, prompt);
  ShowMouse();
}

void PaintAskWindow(RegionBlock& region, int16_t, int16_t, int16_t, int16_t) {
  const uint8_t slot = FindPainterSlot(region, PaintAskWindow);
  if (slot == 0 || region.painterKind[slot - 1] != kPainterDataText) return;
  RedrawFrame(region);
  grClearView();
  if (const auto* s = static_cast<const ShortString*>(region.painterData[slot - 1])) PaintAskPrompt(s->view());
}

struct AskField {
  int16_t x, y;
};

struct AskRect {
  int x1, y1, x2, y2;
};

struct AskSize {
  int width, height;
};

// 60 of the widest letters in the editor's font.
AskSize MeasureAskField() {
  GraphicsState* saved = nullptr;
  grSaveState(saved);
  const GrEdStrState& editor = GrEdStrUnit();
  grSetTextStyle(editor.EditorFont, HorizDir, editor.EditorFontSize);
  const AskSize size{grTextWidth(std::string(kNetAskMax, 'W')), static_cast<int>(std::lround(grTextHeight("W")))};
  grDropState(saved);
  return size;
}

// The corners above where they hold the prompt and the editor's line below it on this
// screen (640 wide up to 480 lines); else centred, as large as that needs, within the screen.
AskRect PlaceAskWindow(std::string_view prompt, bool status) {
  const int promptHeight = static_cast<int>(std::lround(grTextHeight(prompt)));
  const AskSize field = MeasureAskField();
  int outerX = 0, outerY = 0;
  OuterExtentFor(kAskTextX + field.width + 2, kAskTextY + promptHeight + kAskLineGap + field.height + 2, status,
                 outerX, outerY);
  const int maxX = GetMaxX(), maxY = GetMaxY();
  const int width = std::min(std::max(outerX, kAskRight - kAskLeft), maxX);
  const int height = std::min(std::max(outerY, kAskBottom - kAskTop), maxY);
  if (kAskLeft + width <= maxX && kAskTop + height <= maxY && width == kAskRight - kAskLeft &&
      height == kAskBottom - kAskTop)
    return {kAskLeft, kAskTop, kAskRight, kAskBottom};
  const int x1 = (maxX + 1 - width) / 2, y1 = std::min(kAskTop * (maxY + 1) / 480, maxY - height);
  return {x1, std::max(y1, 0), x1 + width, std::max(y1, 0) + height};
}

// Where the editor goes in the current window: beside the prompt when its 60 characters fit
// there, else on the line below it.
AskField PlaceAskField(std::string_view prompt) {
  const int promptWidth = grTextWidth(prompt);
  const int promptHeight = static_cast<int>(std::lround(grTextHeight(prompt)));
  const int beside = promptWidth + kAskEditGap;
  if (beside + MeasureAskField().width <= grViewMaxX()) return {static_cast<int16_t>(beside), kAskTextY};
  return {kAskTextX, static_cast<int16_t>(kAskTextY + promptHeight + kAskLineGap)};
}

// One call of the shell through INT 21h; the buffers begin with the length of what follows.
uint8_t Call(pc::NetRegs& r, const uint8_t* request = nullptr, uint8_t* reply = nullptr) {
  pc::PC().net.Int21(r, request, reply);
  return r.al();
}

void SetLen(uint8_t* buf, std::size_t n) {
  buf[0] = static_cast<uint8_t>(n & 0xFF);
  buf[1] = static_cast<uint8_t>(n >> 8);
}

bool ValidConnection(int conn) { return conn >= 1 && conn <= pc::kNetMaxConnections; }

// A whole 16-bit integer after leading blanks, as the run time's Val reads one.
std::optional<int> ReadInteger(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i >= s.size()) return std::nullopt;
  long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
    if (v > 32768) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > 32767 || v < -32768) return std::nullopt;
  return static_cast<int>(v);
}

ShortString IniLoginName() { return LoginName(); }
uint16_t FoundVersion() { return NetMsg().version; }

uint8_t Choice(std::string_view title, std::string_view text, uint8_t def) {
  if (NetMsg().choiceBox) return NetMsg().choiceBox(title, text, def);
  return static_cast<uint8_t>(std::max<int16_t>(0, ChoiceBox(title, text, def)));
}
void Message(std::string_view title, std::string_view text) {
  if (NetMsg().messageBox)
    NetMsg().messageBox(title, text);
  else
    MessageBox(title, text);
}
ShortString Ask(std::string_view title, std::string_view prompt, bool& escaped) {
  escaped = false;
  ShortString text = (NetMsg().askText ? NetMsg().askText : AskText)(title, prompt, {}, escaped);
  return text.substr(0, kNetAskMax);
}
bool ContainsNetCode(std::string_view text) {
  return text.find(kNetHoldMark) != std::string_view::npos || text.find(kNetReleaseMark) != std::string_view::npos;
}

void StatusLine(std::string_view text) {
  if (NetMsg().statusLine)
    NetMsg().statusLine(text);
  else
    DrawStatusBar(text);
}

int64_t NowMs() { return pc::PC().clock.MonotonicMs(); }

void HoldWait() {
  if (NetMsg().holdWait)
    NetMsg().holdWait();
  else
    pc::PC().Delay(kNetHoldWaitMs);
}

// Shows one message and runs its answer. False when the user gave up naming the recipient,
// which ends the poll.
bool ShowMessage(std::string_view message, int realSender) {
  NetSender s = ParseNetSender(message, realSender);
  if (Choice(Kit(KitText::NetMessageTitle), NetMessageBoxText(s), 1) != 2) return true;
  int conn = s.conn;
  bool escaped = false;
  if (conn <= 0) {
    for (;;) {
      ShortString who = Ask(Kit(KitText::NetAnswerTitle), Kit(KitText::NetAnswerWho),
                            escaped);
      if (escaped) return false;
      conn = FindConnection(Trim(who).substr(0, kNetUserNameMax));
      if (conn != 0) break;
      Message(Kit(KitText::ErrorTitle), Kit(KitText::NetNoSuchUser));
    }
  }
  ShortString text;
  for (;;) {
    text = Ask(Kit(KitText::NetAnswerTitle), Kit(KitText::NetAnswerText), escaped);
    if (escaped || !ContainsNetCode(text.view())) break;
    Message(Kit(KitText::ErrorTitle), Kit(kNetCodeInAnswerText));
  }
  if (escaped || conn <= 0) return true;
  int own = GetConnectionNumber();
  ShortString out = ShortString("[") + std::to_string(own) + "]" + text;
  out = out.substr(0, kNetSendMax);
  if (SendBroadcastMessage(conn, out) != 0)
    Message(Kit(KitText::ErrorTitle), Kit(KitText::NetNotSent));
  else if (conn != own)
    Message(Kit(KitText::NetSentTitle), Kit(KitText::NetSent));
  return true;
}

}  // namespace

NetMsgState& NetMsg() { return Current<ShellPart>().netMsg; }

void NetMsgStart() {
  NetMsg().version = NetShellVersion();
  Ini().loginName = IniLoginName;
  Settings().networkFound = NetworkFound;
  // The shell saves and sets the broadcast mode and runs the poll while keys are awaited.
  ComFace().net = NetInterface{FoundVersion, GetBroadcastMode, SetBroadcastMode, PollNetworkMessages};
}

void NetMsgStop() {
  if (Ini().loginName == IniLoginName) Ini().loginName = nullptr;
  if (Settings().networkFound == NetworkFound) Settings().networkFound = nullptr;
  if (ComFace().net.poll == PollNetworkMessages) ComFace().net = NetInterface{};
}

bool NetworkFound() { return NetMsg().version != 0; }

uint16_t NetShellVersion() {
  pc::NetRegs r;
  r.ax = 0xEA01;
  r.bx = 0;
  uint8_t info[40] = {};
  Call(r, nullptr, info);
  uint8_t major = r.bx >> 8, minor = r.bx & 0xFF;
  return major == 0 ? 0 : static_cast<uint16_t>(major * 100 + minor);
}

int16_t GetBroadcastMode() {
  if (NetMsg().version == 0) return -1;
  pc::NetRegs r;
  r.ax = 0xDE00;
  r.dx = 4;
  return Call(r);
}

void SetBroadcastMode(int16_t mode) {
  if (NetMsg().version == 0 || mode < 0 || mode > 3) return;
  pc::NetRegs r;
  r.ax = 0xDE00;
  r.dx = static_cast<uint16_t>(mode);
  Call(r);
}

int16_t GetConnectionNumber() {
  if (NetMsg().version == 0) return 0;
  pc::NetRegs r;
  r.ax = 0xDC00;
  return Call(r);
}

int16_t GetBroadcastMessage(ShortString& message) {
  message.clear();
  if (NetMsg().version == 0) return -1;
  uint8_t request[5] = {};
  uint8_t reply[2 + 83] = {};
  SetLen(request, 3);
  request[2] = 0x01;
  SetLen(reply, 83);
  pc::NetRegs r;
  r.ax = 0xE100;
  uint8_t code = Call(r, request, reply);
  if (code == 0) message = std::string_view(reinterpret_cast<char*>(reply + 3),
                                            std::min<std::size_t>(reply[2], 82));
  return code;
}

int16_t SendBroadcastMessage(int conn, std::string_view text) {
  if (NetMsg().version == 0) return -1;
  if (!ValidConnection(conn)) return pc::kNetBadConnection;
  text = text.substr(0, std::min<std::size_t>(text.size(), 255));
  uint8_t request[2 + 4 + 255] = {};
  uint8_t reply[2 + 2] = {};
  SetLen(request, text.size() + 4);
  request[2] = 0x00;
  request[3] = 1;
  request[4] = static_cast<uint8_t>(conn);
  request[5] = static_cast<uint8_t>(text.size());
  std::memcpy(request + 6, text.data(), text.size());
  SetLen(reply, 2);
  pc::NetRegs r;
  r.ax = 0xE100;
  return Call(r, request, reply);
}

int16_t GetConnectionInfo(int conn, ShortString& name, uint16_t& objectType) {
  name.clear();
  objectType = 0;
  if (NetMsg().version == 0) return -1;
  if (!ValidConnection(conn)) return pc::kNetBadConnection;
  uint8_t request[2 + 2] = {};
  uint8_t reply[2 + 62] = {};
  SetLen(request, 2);
  request[2] = 0x16;
  request[3] = static_cast<uint8_t>(conn);
  SetLen(reply, 62);
  pc::NetRegs r;
  r.ax = 0xE300;
  uint8_t code = Call(r, request, reply);
  if (code != 0) return code;
  const char* n = reinterpret_cast<const char*>(reply + 8);
  name = std::string_view(n, strnlen(n, 48));
  objectType = static_cast<uint16_t>(reply[6] << 8 | reply[7]);
  return code;
}

ShortString UserNameOf(int conn) {
  ShortString name;
  uint16_t type = 0;
  if (GetConnectionInfo(conn, name, type) != 0) return {};
  return name.substr(0, kNetUserNameMax);
}

ShortString LoginName() { return UserNameOf(GetConnectionNumber()); }

int FindConnection(std::string_view name) {
  if (NetMsg().version == 0) return -1;
  ShortString key = UpCaseStr(Trim(name.substr(0, std::min(name.size(), kNetUserNameMax))));
  // Free connections have no name: an empty one names nobody.
  if (key.empty()) return 0;
  for (int conn = 1; conn <= pc::kNetMaxConnections; ++conn)
    if (UpCaseStr(Trim(UserNameOf(conn))) == key) return conn;
  return 0;
}

ShortString AskText(std::string_view title, std::string_view prompt, std::string_view status,
                    bool& escaped) {
  auto cut = [](std::string_view t) { return ShortString(t.substr(0, std::min(t.size(), kNetAskMax))); };
  const ShortString t = cut(title), st = cut(status);
  // The window's painter keeps a pointer to the prompt while the window is open.
  ShortString p = cut(prompt);
  WindowHandle window = 0;
  const AskRect r = PlaceAskWindow(p.view(), !st.empty());
  CreateWindow(r.x1, r.y1, r.x2, r.y2, t.view(), st.view(), kAskStyle, window);
  // No window (no heap for its record): nothing to show or ask, and the caller gives up.
  if (window == 0) {
    escaped = true;
    return {};
  }
  OpenWindow(window);
  const uint8_t slot = AddPainter(window, PaintAskWindow, nullptr);
  if (slot != 0) SetPainterData(window, slot, &p, kPainterDataText);
  SelectWindow(window);
  PaintAskPrompt(p.view());
  // All 60 characters are in sight: beside the prompt when they fit there, else below it.
  const AskField field = PlaceAskField(p.view());
  ShortString text;
  escaped = false;
  do {
    GrEdStrUnit().SimpleLineEditHook(field.x, field.y, static_cast<uint8_t>(kNetAskMax), text,
                                     escaped, window);
  } while (!escaped && (text.empty() || text == "0"));
  CloseWindow(window);
  return text.substr(0, kNetAskMax);
}

NetSender ParseNetSender(std::string_view message, int realSender) {
  NetSender s;
  // Box texts take control characters as line and button marks: a message must not be
  // able to add buttons or lines of its own.
  std::string text(message);
  for (char& c : text)
    if (static_cast<uint8_t>(c) < 32) c = ' ';

  std::size_t open = text.find('['), close = text.find(']');
  if (open != std::string::npos && close != std::string::npos) {
    std::string_view inner;
    if (close > open) inner = std::string_view(text).substr(open + 1, close - open - 1);
    inner = inner.substr(0, std::min<std::size_t>(inner.size(), 12));
    s.conn = ReadInteger(inner).value_or(-1);
  }
  if (s.conn == -1) {
    std::size_t colon = text.find(':');
    if (colon != std::string::npos && colon < 26) {
      s.name = Trim(std::string_view(text).substr(0, colon)).substr(0, kNetUserNameMax);
      s.conn = FindConnection(s.name);
    }
  }
  // The text names its sender, and any station can write any text: a claim that points
  // at another station than the one that sent it gives way to the real sender.
  if (realSender > 0 && s.conn > 0 && s.conn != realSender) {
    s.conn = realSender;
    s.corrected = true;
  }
  if (s.conn > 0) s.name = UserNameOf(s.conn);
  // The name comes from the station's own record in the shared directory, which any
  // station can write: it gets the same treatment as the text.
  for (std::size_t i = 0; i < s.name.size(); ++i)
    if (static_cast<uint8_t>(s.name[i]) < 32) s.name[i] = ' ';
  if (!text.empty() && text[0] == '[' && close != std::string::npos) text.erase(0, close + 1);
  s.text = text;
  return s;
}

ShortString NetMessageBoxText(const NetSender& s) {
  ShortString t(Kit(KitText::NetFrom));
  t += s.name;
  t += "~\r";
  t += s.text;
  t += '\r';
  t += kItemMark;
  t += Kit(KitText::NetContinue);
  t += kItemMark;
  t += Kit(KitText::NetAnswer);
  return t;
}

void PollNetworkMessages() {
  NetMsgState& st = NetMsg();
  if (st.version == 0 || st.openBoxes >= kNetMaxOpenBoxes) return;
  ++st.openBoxes;
  for (;;) {
    ShortString message;
    bool got = GetBroadcastMessage(message) == 0 && !message.empty();
    if (got) {
      int realSender = pc::PC().net.LastSender();
      const bool hold = IsNetCode(message.view(), kNetHoldMark);
      const bool release = IsNetCode(message.view(), kNetReleaseMark);
      if (hold || release) {
        if (!st.teacherLogin.empty() && pc::PC().net.LastSenderIs(st.teacherLogin.view())) {
          st.hold = hold;
          if (hold) st.holdSinceMs = NowMs();
        }
      } else if (!ShowMessage(message, realSender)) {
        break;
      }
    }
    if (!st.hold) break;
    if (NowMs() - st.holdSinceMs >= kNetHoldTimeoutMs) {
      st.hold = false;
      StatusLine(Kit(kNetHoldTimeoutText));
      break;
    }
    if (!got) HoldWait();
  }
  --st.openBoxes;
}

bool IsNetCode(std::string_view message, std::string_view code) { return Trim(message) == code; }
