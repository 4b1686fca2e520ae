// Network messages of any bytes: the mailbox files and another station's connection record
// as the shared directory holds them, the shell's INT 21h calls with any registers and
// buffers, and the poll that shows and answers messages. A message or a name never adds
// lines or buttons to the box.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/setbox.h"
#include "fuzz_session.h"
#include "shell/comface.h"
#include "shell/ini.h"
#include "shell/netmsg.h"

namespace {

FuzzedDataProvider* g_in = nullptr;
int g_waits = 0;

uint8_t Choose(std::string_view, std::string_view text, uint8_t) {
  if (std::count(text.begin(), text.end(), kItemMark) != 2) fuzz::Fail("a box with other buttons");
  return g_in->ConsumeBool() ? 2 : 1;
}
void Show(std::string_view, std::string_view) {}
ShortString Ask(std::string_view, std::string_view, std::string_view, bool& escaped) {
  escaped = g_in->ConsumeIntegral<uint8_t>() < 40;
  return ShortString(g_in->ConsumeRandomLengthString(80));
}
void Wait() {
  if (++g_waits > 3) NetMsg().hold = false;
}

void CheckBoxText(const NetSender& sender) {
  ShortString t = NetMessageBoxText(sender);
  const auto v = t.view();
  if (std::count(v.begin(), v.end(), kItemMark) != 2) fuzz::Fail("a message added a button");
  if (std::count(v.begin(), v.end(), '\r') != 2) fuzz::Fail("a message added a line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  g_in = &in;
  g_waits = 0;
  const fuzz::fs::path net = fuzz::Here().dir / "net";
  fuzz::Empty(net);
  fuzz::SessionOptions o;
  o.netDir = net.string();
  o.login = "FUZZ";
  fuzz::Session s(o);
  auto& shell = s.M().net;
  if (!shell.Present()) fuzz::Fail("the shell did not open");
  const int own = shell.Connection();
  const int other = own == 2 ? 3 : 2;

  // Another station's record and the messages waiting in the own mailbox.
  fuzz::WriteHostFile(net / "conn" / (other < 10 ? "00" + std::to_string(other) : std::to_string(other)),
                      in.ConsumeRandomLengthString(200));
  char box[8];
  std::snprintf(box, sizeof box, "%03d", own);
  const int messages = in.ConsumeIntegralInRange(0, 4);
  for (int i = 0; i < messages; ++i) {
    std::string body = in.ConsumeRandomLengthString(160);
    if (in.ConsumeBool()) body = "from " + std::to_string(in.ConsumeBool() ? other : own) + "\n" + body;
    fuzz::WriteHostFile(net / "mail" / box / ("0000000000000000000" + std::to_string(i) + "-fuzz.msg"),
                        body);
  }

  NetMsgReset();
  NetMsgStart();
  NetMsg().choiceBox = Choose;
  NetMsg().messageBox = Show;
  NetMsg().askText = Ask;
  NetMsg().holdWait = Wait;
  for (int i = 0; i <= messages; ++i) PollNetworkMessages();

  // The parser and the box text directly.
  {
    std::string message = in.ConsumeRandomLengthString(120);
    const int real = in.ConsumeIntegralInRange(-1, 256);
    CheckBoxText(ParseNetSender(message, real));
    (void)FindConnection(message);
  }

  // INT 21h with any registers and buffers; a buffer holds whatever its length says.
  std::vector<uint8_t> request(2 + 65536 + 16), reply(2 + 65536 + 16);
  for (int call = 0; call < 3 && in.remaining_bytes() > 0; ++call) {
    pc::NetRegs r;
    static constexpr uint16_t kCalls[] = {0xEA01, 0xDE00, 0xDC00, 0xE100, 0xE300};
    r.ax = in.ConsumeBool() ? kCalls[in.ConsumeIntegralInRange(0, 4)] : in.ConsumeIntegral<uint16_t>();
    r.bx = in.ConsumeIntegral<uint16_t>();
    r.dx = in.ConsumeIntegral<uint16_t>();
    std::fill(request.begin(), request.end(), 0);
    std::fill(reply.begin(), reply.end(), 0);
    std::string q = in.ConsumeRandomLengthString(300);
    std::copy(q.begin(), q.end(), request.begin());
    const uint16_t room = in.ConsumeIntegral<uint16_t>();
    reply[0] = static_cast<uint8_t>(room & 0xFF);
    reply[1] = static_cast<uint8_t>(room >> 8);
    shell.Int21(r, request.data(), reply.data());
  }

  NetMsgReset();
  g_in = nullptr;
  return 0;
}
