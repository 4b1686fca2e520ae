// The input script parser over any text, from memory and from a file: it either parses or
// names the line it could not read; the leading flags go to a keyboard.
#include <string>
#include <vector>

#include "harness.h"
#include "platform/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<pc::ScriptCommand> cmds;
  std::string error;
  const bool ok = pc::ParseScript(text, cmds, error);
  if (!ok && error.rfind("input script line ", 0) != 0) fuzz::Fail("an error without its line");
  if (ok && !error.empty()) fuzz::Fail("an error beside a parsed script");
  for (const pc::ScriptCommand& c : cmds)
    if (c.line < 1) fuzz::Fail("a command without a line");

  // Every word of the text as a key name.
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = text.find_first_of(" \t\r\n", i);
    if (j == std::string_view::npos) j = text.size();
    pc::KeyPair key;
    pc::SpecialKey special = pc::SpecialKey::None;
    (void)pc::ParseKeyName(text.substr(i, j - i), key, special);
    i = j + 1;
  }

  support::SandboxSession s("fuzz-script", fuzz::Setup(nullptr));
  const fuzz::fs::path file = s.box.Prog() / "in.txt";
  support::WriteHostFile(file, text);
  std::string loadError;
  auto script = pc::InputScript::Load(file.string(), loadError);
  if ((script != nullptr) != ok) fuzz::Fail("the file parses otherwise than the text");
  if (script) {
    if (script->UsedUp() != cmds.empty()) fuzz::Fail("an empty script that is not used up");
    script->ApplyLeadingFlags(s.session.M().keyboard);
  }
  return 0;
}
