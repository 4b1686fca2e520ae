#include "shell/ini.h"

#include <limits>
#include <optional>

#include "services/lists.h"
#include "platform/machine.h"
#include "services/files.h"
#include "services/strnum.h"
#include "shell/shellpart.h"
#include "shell/textbuf.h"

namespace {

ShortString FileName(std::string_view file) {
  ShortString name = ShortString(file).substr(0, kMaxFileName);
  return name.empty() ? DefaultIniFile() : name;
}

// The lines are looked at in place, trimmed and compared upper-cased without copies: the
// settings written at every end go through every line for each key.
std::string_view TrimmedLine(List* lines, int32_t i) { return TrimView(ListStringView(lines, i)); }

bool IsHeaderOf(std::string_view trimmed, const ShortString& section) {
  if (trimmed.empty() || trimmed[0] != '[') return false;
  std::size_t close = trimmed.find(']');
  return close != std::string_view::npos && EqualsUpCased(trimmed.substr(1, close - 1), section);
}

// Position of the first header of the section, 0 when none.
int32_t FindSection(List* lines, const ShortString& section) {
  for (int32_t i = 1; i <= ListCount(lines); ++i)
    if (IsHeaderOf(TrimmedLine(lines, i), section)) return i;
  return 0;
}

// Where the "=" of a trimmed line of that key (upper-cased) stands; none for comments,
// lines without "=" and other keys.
std::optional<std::size_t> KeyEquals(std::string_view trimmed, const ShortString& key) {
  if (trimmed.empty() || trimmed[0] == ';') return std::nullopt;
  const std::size_t eq = trimmed.find('=');
  if (eq == std::string_view::npos || !EqualsUpCased(trimmed.substr(0, eq), key)) return std::nullopt;
  return eq;
}

// The lines to work on: the buffer's own, or a temporary list the caller disposes.
struct Lines {
  List* list = nullptr;
  TextBufferEntry* buffer = nullptr;
  int status = 0;
  // Filled only by a load; it tells WriteIniString whether the file may be rewritten and in which
  // encoding.
  LoadInfo info;
};

Lines GetLines(const ShortString& file) {
  Lines l;
  l.buffer = FindTextBuffer(file);
  if (l.buffer != nullptr)
    l.list = l.buffer->lines;
  else
    l.status = LoadTextLines(file, 0, l.list, &l.info);
  return l;
}

// A buffer's lines belong to the buffer and outlive the call; only a list that GetLines loaded is
// disposed.
void Release(Lines& l) {
  if (l.buffer == nullptr) ListDisposeAll(l.list);
}

}  // namespace

IniState& Ini() { return Current<ShellPart>().ini; }

ShortString DefaultIniFile() { return ChangeExt(pc::PC().dos.ProgramPath(), ".INI"); }

// Sets value only on success; anything after the digits, even a blank, makes the text invalid.
bool ParseIniInt(std::string_view text, int32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size()) return false;
  int64_t v = 0;
  if (text[i] == '$') {
    if (++i >= text.size()) return false;
    for (; i < text.size(); ++i) {
      std::size_t d = kHexDigits.find(static_cast<char>(UpCaseChar(static_cast<uint8_t>(text[i]))));
      // Checked before the digit goes in: 0xFFFFFFF * 16 + 15 still fits 32 bits. "$FFFFFFFF"
      // passes and becomes -1; a ninth significant digit fails.
      if (d == std::string_view::npos || v > 0xFFFFFFFLL) return false;
      v = v * 16 + static_cast<int64_t>(d);
    }
    auto bits = static_cast<uint32_t>(v);  // hexadecimal wraps into 32 bits
    int64_t s = static_cast<int32_t>(bits);
    value = static_cast<int32_t>(negative ? -s : s);
    return true;
  }
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    // Lets 2147483648 through so that "-2147483648" can be read; the range check after the sign
    // rejects it when positive. Stopping here also keeps v from overflowing on long input.
    if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  value = static_cast<int32_t>(v);
  return true;
}

ShortString ReadIniString(std::string_view section, std::string_view key,
                          std::string_view defaultText, std::string_view file) {
  ShortString result = defaultText;
  FindIniString(section, key, file, result);
  return result;
}

bool FindIniString(std::string_view section, std::string_view key, std::string_view file,
                   ShortString& result) {
  bool found = false;
  Lines l = GetLines(FileName(file));
  ShortString sec = UpCaseStr(Trim(section)), k = UpCaseStr(Trim(key));
  int32_t header = FindSection(l.list, sec);
  if (header != 0) {
    for (int32_t i = header + 1; i <= ListCount(l.list); ++i) {
      const std::string_view line = TrimmedLine(l.list, i);
      if (!line.empty() && line[0] == '[') break;
      if (const std::optional<std::size_t> eq = KeyEquals(line, k)) {
        result = line.substr(*eq + 1);
        found = true;
        break;
      }
    }
  }
  Release(l);
  return found;
}

int32_t ReadIniInt(std::string_view section, std::string_view key, int32_t defaultValue,
                   std::string_view file) {
  int32_t v;
  // An empty or malformed value gives the default, just as a missing key does.
  return ParseIniInt(ReadIniString(section, key, NumToStr(defaultValue, 0), file), v) ? v : defaultValue;
}

int WriteIniString(std::string_view section, std::string_view key, std::string_view value,
                   std::string_view file) {
  ShortString name = FileName(file);
  Lines l = GetLines(name);
  // A file that exists but was not read whole must not be rewritten from what was read.
  if (l.buffer == nullptr && !l.info.complete) {
    int status = l.status != 0 ? l.status : l.info.partStatus != 0 ? l.info.partStatus : kTextLowMemory;
    Release(l);
    return status;
  }
  ShortString sec = UpCaseStr(Trim(section)), k = UpCaseStr(Trim(key));
  bool comment = !key.empty() && key[0] == ';';
  ShortString newLine = comment ? ShortString(key) + value : ShortString(key) + "=" + value;
  const ShortString newUpper = UpCaseStr(newLine);
  List* lines = l.list;
  bool changed = true;
  int32_t header = FindSection(lines, sec);
  if (header == 0) {
    if (ListCount(lines) > 0) ListAddString(lines, "");
    ListAddString(lines, ShortString("[") + section + "]");
    ListAddString(lines, newLine);
  } else {
    int32_t i = header + 1;
    for (; i <= ListCount(lines); ++i) {
      const std::string_view line = TrimmedLine(lines, i);
      if (!line.empty() && line[0] == ';' && EqualsUpCased(line, newUpper)) {
        changed = false;
        break;
      }
      if (!line.empty() && line[0] == '[') {
        ListInsertString(lines, newLine, i == header + 1 ? i : i - 1);
        break;
      }
      const std::optional<std::size_t> eq = comment ? std::nullopt : KeyEquals(line, k);
      if (eq) {
        const ShortString replaced = ShortString(line.substr(0, *eq + 1)) + value;
        changed = replaced.view() != ListStringView(lines, i);
        if (changed) ListReplaceString(lines, replaced, i);
        break;
      }
    }
    if (i > ListCount(lines)) ListAddString(lines, newLine);
  }

  // A key written as it stands, or a comment that is there, leaves the file as it is: the
  // settings written at every end go to the disk only when one of them changed.
  int status = 0;
  if (l.buffer != nullptr)
    l.buffer->modified = l.buffer->modified || changed;
  else if (changed)
    status = SaveTextLines(name, lines, "", OptRewrite | (l.info.utf8 ? OptUtf8 : 0u));
  Release(l);
  return status;
}

int WriteIniInt(std::string_view section, std::string_view key, int32_t value, std::string_view file) {
  return WriteIniString(section, key, NumToStr(value, 0), file);
}

int WriteIniReal(std::string_view section, std::string_view key, double value, std::string_view file) {
  return WriteIniString(section, key, FormatReal(value, -18), file);
}

int WriteIniBool(std::string_view section, std::string_view key, bool value, std::string_view file) {
  static constexpr std::string_view kFalse[] = {"false", "нет"_cp, "No", "0"};
  static constexpr std::string_view kTrue[] = {"true", "да"_cp, "Yes", "1"};
  // Styles 1 to 4 give index 0 to 3; any other value falls back to No/Yes.
  int style = Ini().boolStyle >= 1 && Ini().boolStyle <= 4 ? Ini().boolStyle - 1 : 2;
  return WriteIniString(section, key, value ? kTrue[style] : kFalse[style], file);
}

int WriteIniComment(std::string_view section, std::string_view comment, std::string_view file) {
  return WriteIniString(section, ";", comment, file);
}

ShortString ExpandLoginName(std::string_view text, std::string_view fallback) {
  ShortString result = text;
  std::size_t at = UpCaseStr(text).find("%LOGIN_NAME");
  if (at == std::string::npos) return result;
  ShortString login = Ini().loginName != nullptr ? Ini().loginName() : ShortString();
  // The name becomes part of a path: it names one file in its folder and no other one.
  static constexpr std::string_view kNotInName = "\\/:.*?\"<>|";
  for (std::size_t i = 0; i < login.size(); ++i)
    if (static_cast<uint8_t>(login[i]) < 0x20 || kNotInName.find(login[i]) != std::string_view::npos)
      login[i] = '_';
  if (login.empty()) login = fallback;
  // Removes the 11 characters of "%LOGIN_NAME" at the position found in the upper-cased copy, so
  // upper-casing must keep the length. Only the first occurrence is replaced: with login "A.B",
  // "%login_name.cfg" becomes "A_B.cfg".
  result.erase(at, 11);
  result.insert(at, login.substr(0, 49));
  return result;
}

namespace {

// The configured name of the n-th try (suffix empty, then 0, 1, ...), expanded.
ShortString Candidate(int tryNo, std::string_view fallback) {
  ShortString suffix = tryNo == 0 ? ShortString() : NumToStr(tryNo - 1, 0);
  // The empty file name selects DefaultIniFile. Try 0 reads the plain key, try 1 suffix 0, try 2
  // suffix 1; the Russian entry goes before the English one.
  ShortString name = ReadIniString("Пользователь"_cp, "Файл конфигурации"_cp + suffix, "", "");
  if (name.empty()) name = ReadIniString("User", "INI file" + suffix, "", "");
  return ExpandMotherDir(ExpandLoginName(name, fallback));
}

}  // namespace

namespace {

ShortString ResolveFromCandidates(std::string_view defaultName) {
  for (int n = 0;; ++n) {
    ShortString name = Candidate(n, "INI");
    if (name.empty()) break;
    if (FileExists(name)) return name;
  }
  for (int n = 0;; ++n) {
    ShortString name = Candidate(n, defaultName);
    if (name.empty()) break;
    if (!DirNotWritable(DirOf(name))) return name;
  }
  return defaultName;
}

}  // namespace

ShortString ResolveIniFile(std::string_view defaultName) {
  // The program's INI file is read once for all the keys tried, not looked for on the disk
  // again for each (it is most often missing, and a missing name costs a directory search).
  const ShortString ini = DefaultIniFile();
  const bool buffered = OpenTextBuffer(ini, 0) != kTextNothingWritten;
  ShortString name = ResolveFromCandidates(defaultName);
  if (buffered) CloseTextBuffer(ini);
  return name;
}
