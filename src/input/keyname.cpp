#include "input/keyname.h"
#include "services/toolkittexts.h"

#include <string>

namespace {

constexpr std::size_t kMaxKeyName = 20;

ShortString Numbered(std::string_view prefix, int n) { return prefix + ShortString(std::to_string(n)); }

}  // namespace

ShortString KeyName(KeyCode code) {
  ShortString name;
  // The first matching rule wins, so the order below matters.
  if (code == kKeyAltX) name = "Alt-X";
  else if (code == kKeyAltA) name = "Alt-A";
  else if (code == kKeyAltQ) name = "Alt-Q";
  else if (code == kKeyAltZ) name = "Alt-Z";
  else if (code <= kKeyF1 && code >= kKeyF10) name = Numbered("F", kKeyF1 - code + 1);
  else if (code <= kKeyShiftF1 && code >= kKeyShiftF10) name = Numbered("Shift-F", kKeyShiftF1 - code + 1);
  else if (code <= kKeyCtrlF1 && code >= kKeyCtrlF10) name = Numbered("Ctrl-F", kKeyCtrlF1 - code + 1);
  else if (code <= kKeyAltF1 && code >= kKeyAltF10) name = Numbered("Alt-F", kKeyAltF1 - code + 1);
  else if (code == kKeyEsc) name = "Esc";
  else if (code == kKeyEnter) name = "Enter";
  else if (code == kKeyEnd) name = "End";
  else if (code == kKeyHome) name = "Home";
  else if (code == kKeyPgUp) name = "PgUp";
  else if (code == kKeyPgDn) name = "PgDn";
  else if (code == kKeyRight) name = Kit(KitText::RightArrow);
  else if (code == kKeyLeft) name = Kit(KitText::LeftArrow);
  else if (code == kKeyUp) name = Kit(KitText::UpArrow);
  else if (code == kKeyDown) name = Kit(KitText::DownArrow);
  else if (code == kKeySpace) name = Kit(KitText::SpaceKey);
  else if (code == kKeyTab) name = "Tab";
  else if (code == kKeyIns) name = "Ins";
  else if (code == kKeyDel) name = "Del";
  else if (code >= 65 && code <= 239) name = Kit(KitText::LetterKey) + ShortString(1, static_cast<char>(code));
  else if (code >= 48 && code <= 57) name = Kit(KitText::DigitKey) + ShortString(1, static_cast<char>(code));
  else name = Numbered(Kit(KitText::CodeKey), code);
  if (name.size() > kMaxKeyName) name.resize(kMaxKeyName);
  return name;
}
