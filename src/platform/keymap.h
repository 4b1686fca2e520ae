#pragma once
// The PC keyboard as the BIOS delivers it: host key presses (USB HID usage codes, which
// are also the window library's scan codes) and text become (character, scan code) pairs
// of a Russian keyboard.
#include <cstdint>
#include <string_view>

#include "platform/keyboard.h"

namespace pc {

// Host modifier bits.
enum : unsigned { kModLShift = 1, kModRShift = 2, kModLCtrl = 4, kModRCtrl = 8, kModLAlt = 16,
                  kModRAlt = 32 };

// USB HID usage codes of the keys that matter here.
enum : int {
  kHidA = 0x04, kHidZ = 0x1D, kHid1 = 0x1E, kHid0 = 0x27, kHidEnter = 0x28, kHidEsc = 0x29,
  kHidBackspace = 0x2A, kHidTab = 0x2B, kHidSpace = 0x2C, kHidMinus = 0x2D, kHidEquals = 0x2E,
  kHidLBracket = 0x2F, kHidRBracket = 0x30, kHidBackslash = 0x31, kHidSemicolon = 0x33,
  kHidApostrophe = 0x34, kHidGrave = 0x35, kHidComma = 0x36, kHidPeriod = 0x37,
  kHidSlash = 0x38, kHidCapsLock = 0x39, kHidF1 = 0x3A, kHidF10 = 0x43, kHidF11 = 0x44,
  kHidF12 = 0x45, kHidPrintScreen = 0x46, kHidScrollLock = 0x47, kHidPause = 0x48,
  kHidInsert = 0x49, kHidHome = 0x4A, kHidPgUp = 0x4B, kHidDelete = 0x4C, kHidEnd = 0x4D,
  kHidPgDn = 0x4E, kHidRight = 0x4F, kHidLeft = 0x50, kHidDown = 0x51, kHidUp = 0x52,
  kHidNumLock = 0x53, kHidKpDivide = 0x54, kHidKpMultiply = 0x55, kHidKpMinus = 0x56,
  kHidKpPlus = 0x57, kHidKpEnter = 0x58, kHidKp1 = 0x59, kHidKp0 = 0x62, kHidKpPeriod = 0x63,
  kHidNonUsBackslash = 0x64, kHidLCtrl = 0xE0, kHidLShift = 0xE1, kHidLAlt = 0xE2,
  kHidRCtrl = 0xE4, kHidRShift = 0xE5, kHidRAlt = 0xE6,
};

// The PC scan code (set 1 make code) of a host key; 0 for keys the PC lacks.
uint8_t PcScanOfHid(int hid);
// The scan code of the key that types a CP866 character on a Russian keyboard (US
// layout for Latin characters); 0 when no key types it.
uint8_t ScanOfChar(uint8_t cp866);
// Scan code of a Latin letter key 'A'..'Z'.
uint8_t ScanOfLetter(char upper);

// Turns the host's key events into BIOS keyboard input, in the order the window library
// sends them: a key that types text comes as a key-down followed by its text, and is
// delivered once, as the text's character with the key's scan code.
class KeyTranslator {
 public:
  explicit KeyTranslator(Keyboard& kb) : kb_(kb) {}
  // false when the key is the window's own (Alt-Enter: full screen) and not the program's.
  bool KeyDown(int hid, unsigned mods);
  void KeyUp(int hid, unsigned mods);
  void Text(std::string_view utf8);
  // The modifiers now down (after focus changes).
  void SyncModifiers(unsigned mods);

 private:
  void SetModifierFlags(unsigned mods);
  Keyboard& kb_;
  uint8_t pendingScan_ = 0;  // a text key is down; its text is due
  bool pending_ = false;
  bool swallowText_ = false;  // a Ctrl/Alt key was delivered as a key; drop its text
};

// The pair a key press gives with the modifiers held, for keys that do not type text;
// false when the BIOS gives nothing. Exposed for tests and the script.
bool ExtendedPair(int hid, unsigned mods, bool numLock, KeyPair& out);

}  // namespace pc
