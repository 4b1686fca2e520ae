/*
 * Checks the text KeyName gives for a key code, first against a table of codes and expected names
 * and then over the whole 16-bit range. The table goes by value: negative codes are extended keys
 * such as arrows and function keys, positive ones are characters, and a code that no rule covers
 * comes out as its number. Names are compared as CP866 bytes.
 */
#include "input/keyname.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct NameCase {
  KeyCode code;
  std::string_view name;  // CP866
};

// Prints the code alone, since the CP866 bytes of the name would be unreadable on a terminal with
// another encoding.
void PrintTo(const NameCase& c, std::ostream* os) { *os << "code " << c.code; }

class KeyNameTable : public ::testing::TestWithParam<NameCase> {};

TEST_P(KeyNameTable, NamesTheKey) {
  const NameCase& c = GetParam();
  EXPECT_EQ(KeyName(c.code).str(), std::string(c.name));
}

// Each rule of the table at its ends, and the codes just outside them.
INSTANTIATE_TEST_SUITE_P(
    EveryRule, KeyNameTable,
    ::testing::Values(
        NameCase{-45, "Alt-X"}, NameCase{-30, "Alt-A"}, NameCase{-16, "Alt-Q"},
        NameCase{-44, "Alt-Z"},
        NameCase{-59, "F1"}, NameCase{-63, "F5"}, NameCase{-68, "F10"},
        NameCase{-84, "Shift-F1"}, NameCase{-93, "Shift-F10"},
        NameCase{-94, "Ctrl-F1"}, NameCase{-103, "Ctrl-F10"},
        NameCase{-104, "Alt-F1"}, NameCase{-108, "Alt-F5"}, NameCase{-113, "Alt-F10"},
        NameCase{27, "Esc"}, NameCase{13, "Enter"}, NameCase{-79, "End"},
        NameCase{-71, "Home"}, NameCase{-73, "PgUp"}, NameCase{-81, "PgDn"},
        NameCase{-77, "Стрелка вправо"_cp}, NameCase{-75, "Стрелка влево"_cp},
        NameCase{-72, "Стрелка вверх"_cp}, NameCase{-80, "Стрелка вниз"_cp},
        NameCase{32, "Пробел"_cp}, NameCase{9, "Tab"}, NameCase{-82, "Ins"},
        NameCase{-83, "Del"},
        NameCase{65, "Буква A"_cp}, NameCase{122, "Буква z"_cp}, NameCase{166, "Буква ж"_cp},
        NameCase{91, "Буква ["_cp}, NameCase{176, "Буква ░"_cp}, NameCase{239, "Буква я"_cp},
        NameCase{48, "Цифра 0"_cp}, NameCase{49, "Цифра 1"_cp}, NameCase{57, "Цифра 9"_cp},
        // Everything else is a number.
        NameCase{0, "Код 0"_cp}, NameCase{-32, "Код -32"_cp}, NameCase{-58, "Код -58"_cp},
        NameCase{-69, "Код -69"_cp}, NameCase{-114, "Код -114"_cp}, NameCase{-46, "Код -46"_cp},
        NameCase{-1, "Код -1"_cp}, NameCase{8, "Код 8"_cp}, NameCase{47, "Код 47"_cp},
        NameCase{58, "Код 58"_cp}, NameCase{64, "Код 64"_cp}, NameCase{240, "Код 240"_cp},
        NameCase{255, "Код 255"_cp}, NameCase{-255, "Код -255"_cp},
        NameCase{32767, "Код 32767"_cp}, NameCase{-32768, "Код -32768"_cp}));

TEST(KeyName, NeverLongerThanTwentyCharacters) {
  // The counter is an int because a 16-bit one could not pass 32767 to end the loop. Going through
  // all 65536 codes also shows that none gives an empty name.
  for (int code = -32768; code <= 32767; ++code) {
    ShortString name = KeyName(static_cast<KeyCode>(code));
    ASSERT_FALSE(name.empty()) << code;
    ASSERT_LE(name.size(), 20u) << code;
  }
}

}  // namespace
