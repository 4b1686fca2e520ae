/*
 * Turns the teacher's INI files into checked settings and a list of problems. SourcesOf names the
 * candidate files in order of precedence, ReadSources reads each within a size bound,
 * TeacherIniCp866 decodes the bytes and ParseTeacherIni splits them into entries and problems. The
 * result sits in the current session's TeacherIniState, and the lookups fill it on first use, so
 * no explicit load has to come first. CheckIniOption runs the same path over a state and a Dos of
 * its own, leaving the session's state alone.
 */
#include "trainer/teacherini.h"

#include <algorithm>

#include "platform/cp866.h"
#include "platform/machine.h"
#include "platform/netshell.h"
#include "services/strnum.h"
#include "shell/textbuf.h"
#include "trainer/journalmarks.h"
#include "trainer/session.h"

namespace {

// What a good value of a key is; an empty value always is (the default stands).
struct KnownKey {
  std::string_view name;
  // Tried before table; when this is null and the table check is null too, the value is accepted
  // unchecked.
  bool (*valid)(std::string_view value);
  // Appended to the bad-value message, so it has to read as a description of what is accepted.
  TextRef wanted;
  // Without a check of its own: which of the method tables' checks.
  TeacherValueCheck TeacherTableChecks::*table = nullptr;
};

// These wrappers reduce a parser to yes or no so that it fits the plain function pointer in
// KnownKey.
bool YesOrNo(std::string_view v) { return ParseYesNo(v).has_value(); }
bool VariantNumber(std::string_view v) { return ParseVariantNumber(v).has_value(); }
bool VariantRangeText(std::string_view v) { return ParseVariantRange(v).has_value(); }
bool LockCode(std::string_view v) { return v.size() <= kScreenLockCodeMax && ScreenLockCodeTypable(v); }
// The cast matters: where char is signed, CP866 Cyrillic bytes are negative and would count as
// control characters without it.
bool FileName(std::string_view v) {
  return std::none_of(v.begin(), v.end(), [](char c) { return static_cast<uint8_t>(c) < 0x20; });
}
// A login passes when cleaning changes nothing but the case, so a name that would lose or swap
// characters is reported instead of silently altered.
bool LoginName(std::string_view v) { return pc::CleanNetLogin(v) == UpCaseStr(v).view(); }
bool MarkScaleText(std::string_view v) {
  MarkScale scale;
  return ParseMarks(v, scale);
}
bool CsvSeparatorText(std::string_view v) { return ParseCsvSeparator(v).has_value(); }
bool LanguageText(std::string_view v) { return ParseLanguage(v).has_value(); }
bool DemoModeText(std::string_view v) { return ParseYesNo(v).has_value() || IsOnlyWord(v); }

// The keys of [Trainer]: a new setting is one line here.
constexpr KnownKey kKnownKeys[] = {
    {kScreenLockKey, LockCode, TextId::WantedLockCode},
    {kVariantKey, VariantNumber, TextId::WantedVariant},
    {kVariantRangeKey, VariantRangeText, TextId::WantedVariantRange},
    {kAskNameKey, YesOrNo, TextId::WantedYesNo},
    {kMethodsKey, nullptr, TextId::WantedMethods, &TeacherTableChecks::methods},
    {kExplainKey, YesOrNo, TextId::WantedYesNo},
    {kOptimizeKey, YesOrNo, TextId::WantedYesNo},
    {kImproveKey, nullptr, TextId::WantedImprove, &TeacherTableChecks::improve},
    {kTaskKey, FileName, TextId::WantedTaskFile},
    {kTasksKey, FileName, TextId::WantedTaskFolder},
    {kTeacherLoginKey, LoginName, TextId::WantedLogin},
    {kMarksKey, MarkScaleText, TextId::WantedMarks},
    {kCsvSeparatorKey, CsvSeparatorText, TextId::WantedCsvSeparator},
    {kLanguageKey, LanguageText, TextId::WantedLanguage},
    {kDemoKey, DemoModeText, TextId::WantedDemo},
};

// Sections the program knows in these files: the teacher's, and the shell's redirection of
// the configuration file (in the program's own INI file, which this one beside it is).
constexpr std::string_view kOtherSections[] = {"USER", "ПОЛЬЗОВАТЕЛЬ"_cp};

// The caller passes the key already in upper case; only the table's names are folded here. The
// pointer leads into the constant table and stays valid.
const KnownKey* FindKnownKey(const ShortString& upperKey) {
  for (const KnownKey& k : kKnownKeys)
    if (UpCaseStr(k.name) == upperKey) return &k;
  return nullptr;
}

// Expects a code point that is not a surrogate; Utf16ToUtf8 replaces those first. Example: U+0416
// takes the two-byte branch, 0xC0 | 0x10 = D0 and 0x80 | 0x16 = 96.
void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// UTF-16 after its BOM as UTF-8; a lone surrogate or an odd last byte is U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  // Reads bytes i and i + 1, so the caller must have checked that both exist.
  auto unit = [&](std::size_t i) {
    const auto a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
    return static_cast<char32_t>(bigEndian ? a << 8 | b : b << 8 | a);
  };
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    char32_t u = unit(i);
    // The i + 3 bound keeps the look at the second unit inside the text. Example: D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
      u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      // Skips the low half; the loop's own step then passes the high half.
      i += 2;
    } else if (u >= 0xD800 && u < 0xE000) {
      u = 0xFFFD;
    }
    AppendUtf8(out, u);
  }
  if (i < bytes.size()) AppendUtf8(out, 0xFFFD);
  return out;
}

// The file names stay empty because the parser doesn't know them; ReadSources fills them in
// afterwards.
void AddProblem(TeacherIniText& t, int line, std::string_view key, std::string_view text) {
  t.problems.push_back({{}, {}, line, ShortString(key), ShortString(text)});
}


struct Source {
  ShortString dosName;
  std::string host;
  bool shared = false;  // written by every station: never followed as a link
  bool named = false;   // named by the teacher: missing is a problem
};

// The order of the directories is the order of precedence, since lookups stop at the first file
// that has the key.
std::vector<Source> SourcesOf(pc::Dos& dos, const pc::MachineConfig& cfg) {
  std::vector<Source> sources;
  const std::string dirs[] = {cfg.netDir, cfg.exeDir.empty() ? dos.State().programDir : cfg.exeDir,
                              cfg.sysConfDir};
  for (std::size_t i = 0; i < std::size(dirs); ++i) {
    // Skipping keeps the index, so without a network directory the program's own directory is
    // still i == 1 and isn't marked shared. It also makes host.back() below valid.
    if (dirs[i].empty()) continue;
    ShortString name(dos.FromHost(dirs[i]));
    if (name.empty() || name[name.size() - 1] != '\\') name += '\\';
    std::string host = dirs[i];
    if (host.back() != '/') host += '/';
    sources.push_back({name + kTeacherIniName, host + std::string(kTeacherIniName), i == 0, false});
  }
  return sources;
}

// Reads each file once; a missing one is no problem.
void ReadSources(pc::Dos& dos, const std::vector<Source>& sources, TeacherIniState& st) {
  // The checks are carried over the reset; otherwise a reload would take Methods= and Improve=
  // unchecked. The other fields, startNotice included, go back to their defaults.
  const TeacherTableChecks tables = st.tableChecks;
  st = {};
  st.loaded = true;
  st.tableChecks = tables;
  for (const Source& s : sources) {
    // files, keys, found and shared get one element per source even when the read fails, so one
    // index serves them all.
    st.files.push_back(s.dosName);
    st.keys.emplace_back();
    std::string bytes;
    bool cut = false;
    const int error = dos.ReadBounded(s.dosName.view(), kTeacherIniMax, s.shared, bytes, cut);
    TeacherIniText text;
    st.found.push_back(error == 0);
    st.shared.push_back(s.shared);
    if (error == 0)
      text = ParseTeacherIni(TeacherIniCp866(bytes), cut, st.tableChecks);
    else if (s.named || (error != 2 && error != 3))
      AddProblem(text, 0, "", TeacherFileErrorText(error));
    st.keys.back() = std::move(text.entries);
    for (TeacherIniProblem& p : text.problems) {
      p.file = s.host;
      p.dosFile = s.dosName;
      st.problems.push_back(std::move(p));
    }
  }
}

// The message is composed in CP866, so the UTF-8 host name is converted to it first and the
// finished line is converted back for output.
void PrintProblems(const std::vector<TeacherIniProblem>& problems, std::FILE* out) {
  for (const TeacherIniProblem& p : problems)
    std::fprintf(out, "oporplan: %s\n", pc::Cp866ToUtf8(TeacherIniProblemText(p, pc::Utf8ToCp866(p.file)).view()).c_str());
  std::fflush(out);
}

}  // namespace

TeacherIniState& TeacherIni() { return Current<Session>().teacherIni; }

std::string TeacherFileErrorText(int error) {
  if (error == 2 || error == 3) return std::string(kIniMissing);
  return error == 5 ? std::string(kIniNotRead) : std::string(kIniReadError) + std::to_string(error);
}

bool IsOnlyWord(std::string_view text) {
  const ShortString t = UpCaseStr(Trim(text).view());
  return t == "ONLY" || t == "ТОЛЬКО"_cp;
}

// An empty text gives nullopt just as an unknown word does.
std::optional<bool> ParseYesNo(std::string_view text) {
  const ShortString v = UpCaseStr(Trim(text).view());
  if (v == "YES" || v == "ДА"_cp) return true;
  if (v == "NO" || v == "НЕТ"_cp) return false;
  return std::nullopt;
}

std::optional<Language> ParseLanguage(std::string_view text) {
  const ShortString v = UpCaseStr(Trim(text).view());
  if (v == "RU") return Language::Russian;
  if (v == "EN") return Language::English;
  return std::nullopt;
}

// Only the first bad switch is reported. The prefix matches in any case, so "/lang=de" returns 2,
// and so does a bare "/LANG=" because an empty text names no language.
int LanguageOption(int argc, const char* const* argv, std::FILE* err) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word.size() < kLanguageSwitch.size() ||
        UpCaseStr(word.substr(0, kLanguageSwitch.size())).view() != kLanguageSwitch)
      continue;
    if (ParseLanguage(word.substr(kLanguageSwitch.size()))) continue;
    std::fprintf(err, "oporplan: '%s': a language is RU or EN\n", argv[i]);
    std::fflush(err);
    return 2;
  }
  return -1;
}

void ChooseLanguage(std::FILE* err) {
  // Remembers whether the files were read before this call; if so, their problems are neither
  // reworded nor printed here.
  const bool said = TeacherIni().loaded;
  // Loaded silently, because the language to print in may itself be set in these files.
  if (!said) LoadTeacherIni(nullptr);
  std::optional<Language> chosen = ParseLanguage(SwitchValue(kLanguageSwitch).view());
  if (!chosen) chosen = ParseLanguage(ReadTeacherSetting(kLanguageKey, "ru").view());
  // A Language= value that doesn't parse ends up as Russian here, since the lookup returns the
  // text as written.
  Texts().language = chosen.value_or(Language::Russian);
  ToolkitTexts().language = Texts().language;
  if (said) return;
  // The problems were put in words before the language was known.
  if (Texts().language != Language::Russian) LoadTeacherIni(nullptr);
  if (err != nullptr) PrintProblems(TeacherIni().problems, err);
}

std::optional<int32_t> ParseVariantNumber(std::string_view text) {
  // Nine digits at most keep the sum below within int32_t: 999999999 still fits. Blanks aren't
  // trimmed here, while leading zeros pass, so "007" is 7.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < kVariantMin || v > kVariantMax) return std::nullopt;
  return v;
}

// Splits at the first dash. "5 - 12" gives 5 and 12; "12-5" fails on the order, and "1-2-3" fails
// because "2-3" is not a number.
std::optional<VariantRange> ParseVariantRange(std::string_view text) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::optional<int32_t> a = ParseVariantNumber(Trim(text.substr(0, dash)).view());
  const std::optional<int32_t> b = ParseVariantNumber(Trim(text.substr(dash + 1)).view());
  if (!a || !b || *a > *b) return std::nullopt;
  return VariantRange{*a, *b};
}

// Decoding puts kTextMissingChar where CP866 lacks a character, so finding it marks a code that
// can't be typed.
bool ScreenLockCodeTypable(std::string_view code) { return code.find(kTextMissingChar) == std::string_view::npos; }

// The byte order marks are tested before the guess at UTF-8. Pure ASCII goes to the last branch,
// being the same bytes in CP866.
std::string TeacherIniCp866(std::string_view bytes) {
  std::string utf8;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    utf8 = Utf16ToUtf8(bytes.substr(2), bytes[0] == '\xFE');
  } else if (bytes.starts_with("\xEF\xBB\xBF")) {
    utf8 = bytes.substr(3);
  } else if (pc::IsValidUtf8(bytes) &&
             std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; })) {
    utf8 = bytes;
  } else {
    return std::string(bytes.substr(0, bytes.find('\x1A')));
  }
  int missing = 0;
  std::string text = pc::Utf8ToCp866(utf8, kTextMissingChar, missing);
  // The end mark is looked for only after conversion: in UTF-16 a 1A byte can be half of a letter,
  // as in U+041A.
  return text.substr(0, text.find('\x1A'));
}

TeacherIniText ParseTeacherIni(std::string_view cp866, bool cut, const TeacherTableChecks& tables) {
  TeacherIniText t;
  // A file cut at the bound ends with its last whole line.
  if (cut) cp866 = cp866.substr(0, cp866.rfind('\n') == std::string_view::npos ? 0 : cp866.rfind('\n') + 1);
  // Keys before the first section are reported one by one, while those under a foreign section are
  // skipped, so an unknown section costs one problem and not one for each of its lines.
  enum class In { Nothing, Trainer, Other, Unknown } in = In::Nothing;
  int lineNo = 0;
  while (!cp866.empty()) {
    const std::size_t end = cp866.find('\n');
    std::string_view raw = cp866.substr(0, end);
    // The last line may lack its newline; then the whole rest is taken and the loop ends.
    cp866.remove_prefix(end == std::string_view::npos ? cp866.size() : end + 1);
    ++lineNo;
    // Clipped to what a ShortString holds; the tail of a longer line is ignored.
    const ShortString line = Trim(raw.substr(0, std::min(raw.size(), ShortString::kMax)));
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const std::size_t close = line.find(']');
      // Without a closing bracket the rest of the line is the name, so "[Trainer" still opens the
      // section.
      const ShortString name = Trim(line.substr(1, close == std::string::npos ? line.size() - 1 : close - 1).view());
      const ShortString upper = UpCaseStr(name.view());
      if (upper == UpCaseStr(kTeacherSection)) {
        in = In::Trainer;
      } else if (std::find(std::begin(kOtherSections), std::end(kOtherSections), upper.view()) !=
                 std::end(kOtherSections)) {
        in = In::Other;
      } else {
        in = In::Unknown;
        AddProblem(t, lineNo, name.view(), kIniUnknownSection);
      }
      continue;
    }
    if (in == In::Other || in == In::Unknown) continue;
    // The first '=' divides the line, so a value may contain more of them.
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) {
      AddProblem(t, lineNo, "", kIniNotKeyLine);
      continue;
    }
    const ShortString key = TrimRight(line.substr(0, eq).view());
    if (in == In::Nothing) {
      AddProblem(t, lineNo, key.view(), kIniKeyOutsideSection);
      continue;
    }
    const ShortString upper = UpCaseStr(key.view());
    const ShortString value = Trim(line.substr(eq + 1).view());
    const KnownKey* known = FindKnownKey(upper);
    if (known == nullptr) {
      AddProblem(t, lineNo, key.view(), kIniUnknownKey);
      continue;
    }
    // The first occurrence wins; a repeat is reported and not stored.
    if (std::any_of(t.entries.begin(), t.entries.end(), [&](const TeacherIniEntry& e) { return e.key == upper; })) {
      AddProblem(t, lineNo, key.view(), kIniRepeatedKey);
      continue;
    }
    const TeacherValueCheck check = known->valid != nullptr ? known->valid : known->table ? tables.*known->table : nullptr;
    if (!value.empty() && check != nullptr && !check(value.view()))
      AddProblem(t, lineNo, key.view(), ShortString(kIniBadValue) + known->wanted.view());
    // Stored even when the check failed or the value is empty, so lookups return it as written and
    // don't go on to the next file. Callers must parse what they get.
    t.entries.push_back({lineNo, upper, value});
  }
  // One problem for the class and a book to pick from: the one problem stands.
  const auto entry = [&t](std::string_view key) {
    // Gives null for an absent or empty key. The pointer leads into t.entries, which no longer
    // grows at this point.
    const ShortString upper = UpCaseStr(key);
    const auto e = std::find_if(t.entries.begin(), t.entries.end(), [&](const TeacherIniEntry& x) { return x.key == upper; });
    return e != t.entries.end() && !e->value.empty() ? &*e : nullptr;
  };
  // Reported at the line of Tasks=. Only keys within the same file are compared.
  if (entry(kTaskKey) && entry(kTasksKey)) AddProblem(t, entry(kTasksKey)->line, kTasksKey, kIniTaskAndTasks);
  if (cut) AddProblem(t, 0, "", kIniFileCut);
  return t;
}

std::vector<ShortString> TeacherIniFiles() {
  pc::Machine& m = pc::PC();
  std::vector<ShortString> files;
  for (const Source& s : SourcesOf(m.dos, m.Config())) files.push_back(s.dosName);
  return files;
}

// Replaces the whole state, so references to entries or problems taken earlier are no longer
// valid.
void LoadTeacherIni(std::FILE* err) {
  pc::Machine& m = pc::PC();
  ReadSources(m.dos, SourcesOf(m.dos, m.Config()), TeacherIni());
  if (err != nullptr) PrintProblems(TeacherIni().problems, err);
}

// The index follows the order of TeacherIniState::files. An index past the end gives nullopt like
// a missing key, while a key written without a value gives an empty string.
std::optional<ShortString> TeacherFileSetting(std::size_t file, std::string_view key) {
  if (!TeacherIni().loaded) LoadTeacherIni();
  const TeacherIniState& st = TeacherIni();
  if (file >= st.keys.size()) return std::nullopt;
  const ShortString upper = UpCaseStr(Trim(key).view());
  for (const TeacherIniEntry& e : st.keys[file])
    if (e.key == upper) return e.value;
  return std::nullopt;
}

// The default is used only when no file has the key at all.
ShortString ReadTeacherSetting(std::string_view key, std::string_view defaultText) {
  if (!TeacherIni().loaded) LoadTeacherIni();
  for (std::size_t i = 0; i < TeacherIni().keys.size(); ++i)
    if (std::optional<ShortString> v = TeacherFileSetting(i, key)) return *v;
  return ShortString(defaultText);
}

const std::vector<TeacherIniProblem>& TeacherIniProblems() {
  if (!TeacherIni().loaded) LoadTeacherIni();
  return TeacherIni().problems;
}

ShortString TeacherIniProblemText(const TeacherIniProblem& p, std::string_view file) {
  ShortString text(file);
  if (p.line > 0) text += ShortString(kIniLineWord) + std::to_string(p.line);
  text += ", ";
  if (!p.key.empty()) text += p.key + ": ";
  return text + p.text;
}

ShortString TeacherIniStatusText() {
  const std::vector<TeacherIniProblem>& problems = TeacherIniProblems();
  if (problems.empty()) return {};
  ShortString text = TeacherIniProblemText(problems.front(), kTeacherIniName);
  // The number counts all the problems, the one shown included.
  if (problems.size() > 1) text += ShortString(kIniMoreWord) + std::to_string(problems.size()) + ")";
  return text;
}

int CheckIniOption(int argc, const char* const* argv, std::FILE* out, const TeacherTableChecks& tables) {
  int at = 1;
  while (at < argc && std::string_view(argv[at]) != kCheckIniOption) ++at;
  // -1 tells the caller that the option is absent and the program should go on as usual.
  if (at >= argc) return -1;
  pc::Dos dos;
  std::vector<Source> sources;
  if (at + 1 < argc) {
    // A name of the host as the teacher typed it: from the root, or from where they are.
    const std::string host = argv[at + 1];
    // A path from the root is mapped to a DOS name; a relative one only changes its encoding and
    // slashes. An empty argument is relative too, since host[0] is then the terminating zero.
    std::string dosName = host[0] == '/' ? dos.FromHost(host) : pc::Utf8ToCp866(host);
    std::replace(dosName.begin(), dosName.end(), '/', '\\');
    // Marked as named, so that a missing file is a problem here, unlike one from the standard
    // places.
    sources.push_back({ShortString(dosName), host, false, true});
  } else {
    const pc::EnvironmentConfig env = pc::Machine::FromEnvironment(argc > 0 ? argv[0] : "oporplan");
    if (env.error) {
      std::fprintf(out, "%s\n", env.error.message.c_str());
      return env.error.exitCode;
    }
    dos.SetProgramDir(env.cfg.programDir);
    sources = SourcesOf(dos, env.cfg);
  }
  TeacherIniState st;
  // Must be set before ReadSources, which takes the checks from the state it is given.
  st.tableChecks = tables;
  ReadSources(dos, sources, st);
  PrintProblems(st.problems, out);
  if (!st.problems.empty()) return 1;
  std::string names;
  // found runs parallel to sources, so the closing message lists just the files that were read.
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (st.found[i]) names += (names.empty() ? "" : ", ") + sources[i].host;
  if (names.empty())
    std::fprintf(out, "%s\n", pc::Cp866ToUtf8(kIniCheckNone).c_str());
  else
    std::fprintf(out, "%s%s\n", pc::Cp866ToUtf8(kIniCheckClean).c_str(), names.c_str());
  // A failed flush turns the result into 1, so a report that could not be written doesn't count as
  // success.
  return std::fflush(out) == 0 ? 0 : 1;
}
