#pragma once
// INI files: values in sections of key lines, read and written in a text buffer when the
// file is buffered, otherwise by loading and rewriting the whole file.
#include <cstdint>
#include <string_view>

#include "services/shortstr.h"

// Supplies the workstation's login name; the network unit installs its own.
using LoginNameFunc = ShortString (*)();

struct IniState {
  uint8_t boolStyle = 3;               // 1 false/true, 2 нет/да, 3 No/Yes, 4 0/1
  LoginNameFunc loginName = nullptr;   // nullptr: no network, no name
};

IniState& Ini();

ShortString DefaultIniFile();
ShortString ReadIniString(std::string_view section, std::string_view key,
                          std::string_view defaultText, std::string_view file);
// The key's value into value; false (value untouched) when the file or the key is missing.
bool FindIniString(std::string_view section, std::string_view key, std::string_view file,
                   ShortString& value);
int32_t ReadIniInt(std::string_view section, std::string_view key, int32_t defaultValue,
                   std::string_view file);
int WriteIniString(std::string_view section, std::string_view key, std::string_view value,
                   std::string_view file);
int WriteIniInt(std::string_view section, std::string_view key, int32_t value,
                std::string_view file);
int WriteIniReal(std::string_view section, std::string_view key, double value,
                 std::string_view file);
int WriteIniBool(std::string_view section, std::string_view key, bool value,
                 std::string_view file);
int WriteIniComment(std::string_view section, std::string_view comment, std::string_view file);
ShortString ResolveIniFile(std::string_view defaultName);
ShortString ExpandLoginName(std::string_view text, std::string_view fallback);
// Decimal with optional sign, or "$" and hexadecimal digits, after leading spaces.
bool ParseIniInt(std::string_view text, int32_t& value);
