// INI reader and writer over a file of any bytes, plain and through a text buffer. A key
// written into a file that was read whole must be read back as written.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "harness.h"
#include "shell/ini.h"
#include "shell/textbuf.h"

namespace {

// Names and values the file rules cannot take apart: no blanks at the ends, no brackets,
// no "=", no control characters and no comment mark.
bool Plain(const std::string& s, bool isValue) {
  if (s.empty() || s.size() > 60) return false;
  if (s.front() == ' ' || s.back() == ' ') return false;
  for (unsigned char c : s) {
    if (c < 32 || c == 127) return false;
    if (!isValue && (c == '[' || c == ']' || c == '=' || c == ';')) return false;
  }
  return true;
}

constexpr const char* kFile = "P:\\F.INI";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const uint8_t mode = in.ConsumeIntegral<uint8_t>();
  const uint32_t loadOptions = in.ConsumeIntegral<uint16_t>() & 0xFF;
  std::string section = in.ConsumeRandomLengthString(70);
  std::string key = in.ConsumeRandomLengthString(70);
  std::string value = in.ConsumeRandomLengthString(300);
  std::string text = in.ConsumeRemainingBytesAsString();

  support::SandboxSession s("fuzz-ini", fuzz::Setup("TextBuf"));
  Ini().boolStyle = static_cast<uint8_t>(1 + mode % 4);
  support::WriteHostFile(s.box.Prog() / "F.INI", text);

  const bool buffered = (mode & 0x10) != 0;
  if (buffered) OpenTextBuffer(kFile, loadOptions);

  (void)ReadIniString(section, key, "-", kFile);
  (void)ReadIniInt(section, key, 7, kFile);
  int32_t number = 0;
  (void)ParseIniInt(value, number);
  (void)ExpandLoginName(value, "X");

  const int written = WriteIniString(section, key, value, kFile);
  if (written == 0 && Plain(section, false) && Plain(key, false) && Plain(value, true) &&
      loadOptions == 0) {
    ShortString back = ReadIniString(section, key, "\x01", kFile);
    if (back.view() != value) fuzz::Fail("a written key reads back otherwise");
  }
  switch (mode >> 5) {
    case 0: WriteIniInt(section, key, number, kFile); break;
    case 1: WriteIniBool(section, key, (mode & 1) != 0, kFile); break;
    case 2: WriteIniComment(section, value, kFile); break;
    case 3: WriteIniReal(section, key, static_cast<double>(number) / 7.0, kFile); break;
    default: break;
  }
  if (buffered) CloseTextBuffer(kFile);

  // The file as it now stands goes through both transfers once more.
  List* lines = nullptr;
  if (LoadTextLines(kFile, loadOptions, lines) == 0 && lines != nullptr) {
    SaveTextLines("P:\\G.INI", lines, value.substr(0, 20), loadOptions | OptRewrite);
    ListDisposeAll(lines);
  }
  WriteAllTextBuffers();
  return 0;
}
