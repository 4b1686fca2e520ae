/*
 * Turns host key events and typed text into the character and scan-code pairs that the emulated
 * keyboard queues. KeyDown updates the shift flags, then asks ExtendedPair whether key and
 * modifiers alone decide the pair. If they do, the pair is queued at once and text that follows is
 * dropped; otherwise a text key only raises the keyboard interrupt, and Text later supplies the
 * character under the remembered scan code. The lookups hold no state; pending_ and swallowText_
 * link one event to the next.
 */
#include "platform/keymap.h"

#include "platform/cp866.h"

namespace pc {

namespace {

// Scan codes of the letter keys A..Z.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The Russian layout: the keys of the Latin row order "QWERTYUIOP[]ASDFGHJKL;'ZXCVBNM,.`"
// carry these lower-case Cyrillic letters (CP866).
constexpr char kLatinKeys[] = "qwertyuiop[]asdfghjkl;'zxcvbnm,.`";
// Runs parallel to kLatinKeys: entry i is the letter on key i, so both must keep the same order
// and the same 33 keys. Capitals are not listed; ScanOfChar folds them first.
constexpr uint8_t kCyrillicOnKeys[] = {
    0xA9, 0xE6, 0xE3, 0xAA, 0xA5, 0xAD, 0xA3, 0xE8, 0xE9, 0xA7, 0xE5, 0xEA,  // йцукенгшщзхъ
    0xE4, 0xEB, 0xA2, 0xA0, 0xAF, 0xE0, 0xAE, 0xAB, 0xA4, 0xA6, 0xED,        // фывапролджэ
    0xEF, 0xE7, 0xE1, 0xAC, 0xA8, 0xE2, 0xEC, 0xA1, 0xEE, 0xF1};             // ячсмитьбюё

// US layout: the key of each printable ASCII character (shifted or not).
uint8_t AsciiScan(char c) {
  if (c >= 'a' && c <= 'z') return kLetterScan[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetterScan[c - 'A'];
  // '0' stays outside this range because its key follows 9: '1' gives 0x02, '9' gives 0x0A, and
  // '0' is 0x0B.
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(0x02 + (c - '1'));
  switch (c) {
    case '0': case ')': return 0x0B;
    case '!': return 0x02; case '@': return 0x03; case '#': return 0x04; case '$': return 0x05;
    case '%': return 0x06; case '^': return 0x07; case '&': return 0x08; case '*': return 0x09;
    case '(': return 0x0A; case '-': case '_': return 0x0C; case '=': case '+': return 0x0D;
    case '[': case '{': return 0x1A; case ']': case '}': return 0x1B;
    case ';': case ':': return 0x27; case '\'': case '"': return 0x28;
    case '`': case '~': return 0x29; case '\\': case '|': return 0x2B;
    case ',': case '<': return 0x33; case '.': case '>': return 0x34;
    case '/': case '?': return 0x35; case ' ': return 0x39;
    default: return 0;
  }
}

// Keys whose character is left to the host's text event unless Ctrl or Alt is held. The run from
// kHidMinus to kHidSlash also takes in usage 0x32.
bool IsTextKey(int hid) {
  return (hid >= kHidA && hid <= kHid0) || hid == kHidSpace ||
         (hid >= kHidMinus && hid <= kHidSlash) || hid == kHidNonUsBackslash;
}

bool IsKeypad(int hid) { return hid >= kHidKpDivide && hid <= kHidKpPeriod; }

struct NavKey {
  int hid;
  uint8_t scan, ctrl, alt;
};
constexpr NavKey kNav[] = {
    {kHidInsert, 0x52, 0x92, 0xA2}, {kHidHome, 0x47, 0x77, 0x97}, {kHidPgUp, 0x49, 0x84, 0x99},
    {kHidDelete, 0x53, 0x93, 0xA3}, {kHidEnd, 0x4F, 0x75, 0x9F},  {kHidPgDn, 0x51, 0x76, 0xA1},
    {kHidRight, 0x4D, 0x74, 0x9D},  {kHidLeft, 0x4B, 0x73, 0x9B}, {kHidDown, 0x50, 0x91, 0xA0},
    {kHidUp, 0x48, 0x8D, 0x98}};

// Keypad 1..9, 0 and the point without Num Lock: the grey keys they stand for.
constexpr int kKeypadNav[11] = {kHidEnd,  kHidDown, kHidPgDn, kHidLeft,   0,       kHidRight,
                                kHidHome, kHidUp,   kHidPgUp, kHidInsert, kHidDelete};

}  // namespace

uint8_t ScanOfLetter(char upper) {
  return upper >= 'A' && upper <= 'Z' ? kLetterScan[upper - 'A'] : 0;
}

uint8_t ScanOfChar(uint8_t b) {
  if (b >= 0x20 && b < 0x7F) return AsciiScan(static_cast<char>(b));
  if (b == 13) return 0x1C;
  if (b == 27) return 0x01;
  if (b == 8) return 0x0E;
  if (b == 9) return 0x0F;
  if (b >= 1 && b <= 26) return kLetterScan[b - 1];
  // Cyrillic: lower case 0xA0..0xAF, 0xE0..0xEF, 0xF1; upper case 0x80..0x9F, 0xF0.
  uint8_t lower = b;
  // Lower case lies in two blocks, hence two offsets: 0x89 becomes 0xA9, found on q, scan 0x10;
  // 0x90 becomes 0xE0, found on h, scan 0x23.
  if (b >= 0x80 && b <= 0x8F) lower = static_cast<uint8_t>(b + 0x20);
  else if (b >= 0x90 && b <= 0x9F) lower = static_cast<uint8_t>(b + 0x50);
  else if (b == 0xF0) lower = 0xF1;
  for (std::size_t i = 0; i < sizeof kCyrillicOnKeys; ++i)
    if (kCyrillicOnKeys[i] == lower) return AsciiScan(kLatinKeys[i]);
  return 0;
}

uint8_t PcScanOfHid(int hid) {
  if (hid >= kHidA && hid <= kHidZ) return kLetterScan[hid - kHidA];
  if (hid >= kHid1 && hid <= kHid0) return static_cast<uint8_t>(0x02 + (hid - kHid1));
  if (hid >= kHidF1 && hid <= kHidF10) return static_cast<uint8_t>(0x3B + (hid - kHidF1));
  // The usage codes run 1 to 9, 0, point, and kKp follows that order. Num Lock plays no part:
  // keypad 7 gives 0x47, the same as Home.
  if (hid >= kHidKp1 && hid <= kHidKpPeriod) {
    constexpr uint8_t kKp[11] = {0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52, 0x53};
    return kKp[hid - kHidKp1];
  }
  for (const NavKey& n : kNav)
    if (n.hid == hid) return n.scan;
  switch (hid) {
    case kHidEnter: case kHidKpEnter: return 0x1C;
    case kHidEsc: return 0x01;
    case kHidBackspace: return 0x0E;
    case kHidTab: return 0x0F;
    case kHidSpace: return 0x39;
    case kHidMinus: return 0x0C;
    case kHidEquals: return 0x0D;
    case kHidLBracket: return 0x1A;
    case kHidRBracket: return 0x1B;
    case kHidBackslash: case 0x32: return 0x2B;
    case kHidSemicolon: return 0x27;
    case kHidApostrophe: return 0x28;
    case kHidGrave: return 0x29;
    case kHidComma: return 0x33;
    case kHidPeriod: return 0x34;
    case kHidSlash: case kHidKpDivide: return 0x35;
    case kHidCapsLock: return 0x3A;
    case kHidF11: return 0x57;
    case kHidF12: return 0x58;
    case kHidPrintScreen: case kHidKpMultiply: return 0x37;
    case kHidScrollLock: return 0x46;
    case kHidPause: return kPauseScanByte;
    case kHidNumLock: return 0x45;
    case kHidKpMinus: return 0x4A;
    case kHidKpPlus: return 0x4E;
    case kHidNonUsBackslash: return 0x56;
    case kHidLCtrl: case kHidRCtrl: return 0x1D;
    case kHidLShift: return 0x2A;
    case kHidRShift: return 0x36;
    case kHidLAlt: case kHidRAlt: return 0x38;
    default: return 0;
  }
}

// Where a key distinguishes them, Alt wins over Ctrl and Ctrl over Shift. The pair in out is
// written only when the result is true.
bool ExtendedPair(int hid, unsigned mods, bool numLock, KeyPair& out) {
  const bool shift = mods & (kModLShift | kModRShift);
  const bool ctrl = mods & (kModLCtrl | kModRCtrl);
  const bool alt = mods & (kModLAlt | kModRAlt);
  const uint8_t scan = PcScanOfHid(hid);
  auto give = [&out](int ch, int sc) {
    out = KeyPair{static_cast<uint8_t>(ch), static_cast<uint8_t>(sc)};
    return true;
  };
  if (hid >= kHidF1 && hid <= kHidF10) {
    const int i = hid - kHidF1;
    // F5 has i = 4: 0x3F plain, 0x58 with Shift, 0x62 with Ctrl, 0x6C with Alt.
    return give(0, alt ? 0x68 + i : ctrl ? 0x5E + i : shift ? 0x54 + i : 0x3B + i);
  }
  if (hid == kHidF11 || hid == kHidF12) {
    const int i = hid - kHidF11;
    return give(0, alt ? 0x8B + i : ctrl ? 0x89 + i : shift ? 0x87 + i : 0x85 + i);
  }
  if (IsKeypad(hid)) {
    switch (hid) {
      case kHidKpEnter: return alt ? give(0, 0xA6) : give(ctrl ? 10 : 13, 0x1C);
      case kHidKpDivide: return give('/', 0x35);
      case kHidKpMultiply: return give('*', 0x37);
      case kHidKpMinus: return give('-', 0x4A);
      case kHidKpPlus: return give('+', 0x4E);
      default: break;
    }
    const int i = hid - kHidKp1;  // 1..9, 0, point
    // Shift reverses Num Lock, so digits come when exactly one of the two is active; Ctrl or Alt
    // rules them out. i = 0 gives '1', 8 gives '9', 9 gives '0'.
    if (numLock != shift && !ctrl && !alt) return give(i == 10 ? '.' : i == 9 ? '0' : '1' + i, scan);
    // From here the key passes as its grey twin and kNav decides: Ctrl with keypad 7 becomes Home
    // and gives 0x77. Keypad 5 has no twin and gives nothing.
    hid = kKeypadNav[i];
    if (!hid) return false;
  }
  for (const NavKey& n : kNav)
    if (n.hid == hid) return give(0, alt ? n.alt : ctrl ? n.ctrl : n.scan);
  switch (hid) {
    case kHidEnter: return alt ? give(0, 0x1C) : give(ctrl ? 10 : 13, 0x1C);
    case kHidEsc: return give(alt ? 0 : 27, 0x01);
    case kHidBackspace: return give(alt ? 0 : ctrl ? 127 : 8, 0x0E);
    case kHidTab: return alt ? give(0, 0xA5) : ctrl ? give(0, 0x94) : give(shift ? 0 : 9, 0x0F);
    default: break;
  }
  // A text key without Ctrl or Alt must answer false, since true would make KeyDown swallow the
  // text that carries its character.
  if (!IsTextKey(hid) || (!ctrl && !alt)) return false;
  if (hid == kHidSpace) return give(32, 0x39);
  if (alt) {
    if (hid >= kHid1 && hid <= kHid0) return give(0, 0x78 + (hid - kHid1));
    if (hid == kHidMinus) return give(0, 0x82);
    if (hid == kHidEquals) return give(0, 0x83);
    return give(0, scan);
  }
  if (hid >= kHidA && hid <= kHidZ) return give(1 + (hid - kHidA), scan);
  switch (hid) {
    // Character 0 still counts as a key here, because HostPress leaves out a pair only when the
    // scan code is 0 too.
    case kHid1 + 1: return give(0, 0x03);  // Ctrl-2 is NUL
    case kHid1 + 5: return give(30, 0x07);
    case kHidMinus: return give(31, 0x0C);
    case kHidLBracket: return give(27, 0x1A);
    case kHidRBracket: return give(29, 0x1B);
    case kHidBackslash: return give(28, 0x2B);
    default: return false;
  }
}

void KeyTranslator::SetModifierFlags(unsigned mods) {
  uint8_t& f = kb_.ShiftFlags();
  // Clears just the held-key bits; the lock and Insert bits are toggles kept by KeyDown and must
  // survive.
  f = static_cast<uint8_t>(f & ~(kRightShift | kLeftShift | kCtrl | kAlt));
  if (mods & kModLShift) f |= kLeftShift;
  if (mods & kModRShift) f |= kRightShift;
  if (mods & (kModLCtrl | kModRCtrl)) f |= kCtrl;
  if (mods & (kModLAlt | kModRAlt)) f |= kAlt;
}

void KeyTranslator::SyncModifiers(unsigned mods) { SetModifierFlags(mods); }

static unsigned ModOfKey(int hid) {
  switch (hid) {
    case kHidLShift: return kModLShift;
    case kHidRShift: return kModRShift;
    case kHidLCtrl: return kModLCtrl;
    case kHidRCtrl: return kModRCtrl;
    case kHidLAlt: return kModLAlt;
    case kHidRAlt: return kModRAlt;
    default: return 0;
  }
}

bool KeyTranslator::KeyDown(int hid, unsigned mods) {
  // Adds the pressed key's own bit, so the result is the same whether or not the host already
  // counts it; KeyUp removes it likewise.
  mods |= ModOfKey(hid);
  SetModifierFlags(mods);
  // Forgets text still due from the previous key; otherwise its scan code could be attached to the
  // text of a later one.
  pending_ = false;
  swallowText_ = false;
  const bool ctrl = mods & (kModLCtrl | kModRCtrl);
  const bool alt = mods & (kModLAlt | kModRAlt);
  uint8_t& f = kb_.ShiftFlags();
  const uint8_t scan = PcScanOfHid(hid);
  if ((hid == kHidEnter || hid == kHidKpEnter) && alt) return false;  // the window's key
  switch (hid) {
    case kHidCapsLock: f ^= kCapsLock; break;
    case kHidNumLock: f ^= kNumLock; break;
    case kHidScrollLock:
      if (ctrl) {  // Break
        kb_.HostBreak(scan);
        return true;
      }
      f ^= kScrollLock;
      break;
    case kHidPause:
      // HostPause reads Ctrl from the shift flags, so SetModifierFlags has to run before this.
      kb_.HostPause();
      return true;
    default: break;
  }
  KeyPair k;
  if (ExtendedPair(hid, mods, f & kNumLock, k)) {
    // Insert and keypad 0 standing for it give this pair, with or without Shift. Ctrl (0x92) and
    // Alt (0xA2) leave the toggle alone.
    if (k.ch == 0 && k.scan == 0x52) f ^= kInsert;
    kb_.HostPress(k, scan);
    // Text the host may send for this key must not come as a second key.
    swallowText_ = IsTextKey(hid) || IsKeypad(hid);
    return true;
  }
  kb_.HostPress({}, scan);
  if (IsTextKey(hid)) {
    pending_ = true;
    pendingScan_ = scan;
  }
  return true;
}

void KeyTranslator::KeyUp(int hid, unsigned mods) {
  SetModifierFlags(mods & ~ModOfKey(hid));
}

void KeyTranslator::Text(std::string_view utf8) {
  if (swallowText_) {
    swallowText_ = false;
    return;
  }
  for (std::size_t i = 0; i < utf8.size();) {
    const int b = UnicodeToCp866(DecodeUtf8(utf8, i));
    if (b <= 0) continue;
    const uint8_t ch = static_cast<uint8_t>(b);
    // The first character takes the scan code of the key really pressed. Further characters, or
    // text that arrives with no key pending, get the code of the key that would type them.
    kb_.HostQueue(KeyPair{ch, pending_ ? pendingScan_ : ScanOfChar(ch)});
    pending_ = false;
  }
}

}  // namespace pc
