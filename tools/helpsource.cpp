/*
 * Turns the help source files into one binary help image, or into a list of faults.
 * CompileHelpSources feeds each file to a single Compiler, whose maps of numbers, names and links
 * span the files, so duplicates and links are judged across the whole set. Each line is converted
 * to CP866 first, then taken as a heading or as text of the current topic. Finish must run after
 * the last file: it checks the gathered links against the topic names and builds the image only
 * when no fault was recorded. A fault does not stop the run, so one build reports faults from many
 * lines.
 */
#include "helpsource.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "dialogs/grhelp.h"
#include "memory/vmm.h"
#include "platform/cp866.h"
#include "services/strnum.h"

namespace {

// Also the number of genders that Link tries on each line.
constexpr int kMaxEndings = 4;
constexpr std::size_t kMaxLine = 255;

// One link found in the text, kept until Finish, because the topic it names may stand later or in
// another file.
struct LinkUse {
  std::string name;  // CP866, as the help unit compares it
  std::string file;
  int line;
};

class Compiler {
 public:
  HelpCompiled result;

  // Ends at the last newline: a file that closes with one gets no extra empty line, while a last
  // line without one is still read. The current topic is reset, so text at the top of a file
  // cannot run on into the last topic of the file before.
  void File(const HelpSourceFile& f) {
    std::string_view text = f.text;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // an editor's byte-order mark
    current_ = kNoTopic;
    int number = 0;
    while (!text.empty()) {
      const std::size_t nl = text.find('\n');
      std::string_view line = text.substr(0, nl);
      text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
      ++number;
      if (line.ends_with('\r')) line.remove_suffix(1);
      Line(f.name, number, line);
    }
  }

  void Finish(const std::vector<HelpSourceFile>& files) {
    // Blank lines at both ends of a topic only separate it from its headings in the source, so
    // they go; blank lines between paragraphs stay.
    for (HelpSourceTopic& t : result.topics) {
      while (!t.lines.empty() && t.lines.back().empty()) t.lines.pop_back();
      std::size_t lead = 0;
      while (lead < t.lines.size() && t.lines[lead].empty()) ++lead;
      t.lines.erase(t.lines.begin(), t.lines.begin() + static_cast<std::ptrdiff_t>(lead));
    }
    // The names_ keys went through UpCaseStr, so the link name must too, or a difference in case
    // would look like a missing topic.
    for (const LinkUse& l : links_)
      if (!names_.contains(UpCaseStr(l.name).str()))
        Error(l.file, l.line, "link to no topic: \"" + pc::Cp866ToUtf8(l.name) + "\"");
    if (result.topics.empty())
      Error(files.empty() ? std::string("help source") : files.front().name, 0,
            "no topics: a topic starts with a line \"@ NUMBER NAME\"");
    // From here errors is empty, so files has at least one entry and front() below is valid.
    if (!result.errors.empty()) return;
    std::vector<uint8_t> image = Image();
    if (image.size() > kVmmMaxBlock) {
      Error(files.front().name, 0,
            "the help image would be " + std::to_string(image.size()) +
                " bytes; the help window reads at most " + std::to_string(kVmmMaxBlock));
      return;
    }
    result.image = std::move(image);
  }

 private:
  void Error(const std::string& file, int line, std::string message) {
    result.errors.push_back({file, line, std::move(message)});
  }

  // The line in CP866, or nothing when a character has no CP866 form.
  // Columns count characters, as an editor shows them.
  std::optional<std::string> ToCp866(const std::string& file, int number, std::string_view line) {
    std::string out;
    std::size_t i = 0;
    // DecodeUtf8 moves i past the character it reads, while n counts characters. After one
    // two-byte letter, the next character is at byte 2 but in column 2.
    for (int n = 1; i < line.size(); ++n) {
      const std::size_t at = i;
      const char32_t u = pc::DecodeUtf8(line, i);
      const int b = pc::UnicodeToCp866(u);
      const std::string column = std::to_string(n);
      // Malformed input shows up as U+FFFD, the same value as a genuine U+FFFD in the text; only
      // the source bytes tell them apart. The genuine one goes on to the CP866 lookup.
      if (u == 0xFFFD && line.substr(at, i - at) != "\xEF\xBF\xBD") {  // not a real U+FFFD
        Error(file, number, "column " + column + " is not UTF-8; save the file as UTF-8");
        return std::nullopt;
      }
      if (b < 0) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(u));
        Error(file, number,
              "character \"" + std::string(line.substr(at, i - at)) + "\" (" + code + ") in column " +
                  column + " has no CP866 form");
        return std::nullopt;
      }
      if (b < 32 || b == 127) {
        Error(file, number,
              "control character " + std::to_string(b) + " in column " + column +
                  (b == 9 ? " (a tab): use blanks" : ""));
        return std::nullopt;
      }
      out += static_cast<char>(b);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // With the trailing blanks gone, a line made of blanks alone comes back empty and counts as a
    // blank line everywhere else.
    return out;
  }

  // Comment lines leave before the conversion, so they may hold characters that CP866 lacks. The #
  // must be the very first character; after a blank it is ordinary text.
  void Line(const std::string& file, int number, std::string_view raw) {
    if (raw.starts_with('#')) return;
    const std::optional<std::string> converted = ToCp866(file, number, raw);
    if (!converted) {
      // A heading that cannot be converted still ends the topic before it; otherwise the lines
      // below would be added to the wrong topic.
      if (raw.starts_with('@')) current_ = kBrokenTopic;
      return;
    }
    const std::string& line = *converted;
    if (line.starts_with('@')) {
      Heading(file, number, line);
      return;
    }
    // Text under a broken heading is dropped silently, since the heading's own fault has been
    // reported already.
    if (current_ < 0) {
      if (current_ == kNoTopic && !line.empty())
        Error(file, number, "text before the first topic heading \"@ NUMBER NAME\"");
      return;
    }
    // Measured after the conversion, so a Cyrillic letter counts as one and not as its two UTF-8
    // bytes.
    if (line.size() > kMaxLine) {
      Error(file, number, "the line is longer than " + std::to_string(kMaxLine) + " characters");
      return;
    }
    if (!Endings(file, number, line) || !Link(file, number, line)) return;
    result.topics[static_cast<std::size_t>(current_)].lines.push_back(line);
  }

  void Heading(const std::string& file, int number, const std::string& line) {
    current_ = kBrokenTopic;  // until the heading proves sound
    // Blanks after the @ are optional: "@12 Name" and "@ 12 Name" read alike.
    std::size_t i = 1;
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t digits = i;
    int64_t value = 0;
    // Reading stops once the value passes INT32_MAX, so value cannot overflow however many digits
    // follow. 2147483648 is still read whole and then refused by the range check.
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && value <= INT32_MAX)
      value = value * 10 + (line[i++] - '0');
    if (i == digits || (i < line.size() && line[i] != ' ')) {
      Error(file, number, "a topic heading is \"@ NUMBER NAME\"");
      return;
    }
    if (value < 1 || value > INT32_MAX) {
      Error(file, number, "a topic number is 1 to 2147483647");
      return;
    }
    const std::string name = Trim(std::string_view(line).substr(i)).str();
    if (name.empty()) {
      Error(file, number, "the topic has no name");
      return;
    }
    // The name must fit the fixed-size directory entry that Image fills.
    if (name.size() > kHelpNameMax) {
      Error(file, number, "the topic name is longer than " + std::to_string(kHelpNameMax) + " characters");
      return;
    }
    if (name.find_first_of("{}:`") != std::string::npos) {
      Error(file, number, "a topic name holds none of { } : `");
      return;
    }
    const auto n = static_cast<int32_t>(value);
    if (auto it = numbers_.find(n); it != numbers_.end()) {
      Error(file, number, "topic number " + std::to_string(n) + " is already used at " + it->second);
      return;
    }
    const std::string key = UpCaseStr(name).str();
    if (auto it = names_.find(key); it != names_.end()) {
      Error(file, number, "topic name \"" + pc::Cp866ToUtf8(name) + "\" is already used at " + it->second);
      return;
    }
    // Number and name are recorded together and only after every check, so a refused heading
    // reserves neither.
    const std::string where = file + ":" + std::to_string(number);
    numbers_[n] = where;
    names_[key] = where;
    result.topics.push_back({n, name, file, number, {}});
    current_ = static_cast<int>(result.topics.size()) - 1;
  }

  // Backquote groups: closed on the line, at most four endings each.
  bool Endings(const std::string& file, int number, const std::string& line) {
    // Backquotes pair off from left to right. `a/b/c/d` has three slashes and so four endings; a
    // group without a slash counts as one.
    std::size_t open = line.find('`');
    while (open != std::string::npos) {
      const std::size_t close = line.find('`', open + 1);
      if (close == std::string::npos) {
        Error(file, number, "an ending group opened with ` is not closed on its line");
        return false;
      }
      int endings = 1;
      for (std::size_t k = open + 1; k < close; ++k) endings += line[k] == '/';
      if (endings > kMaxEndings) {
        Error(file, number, "an ending group holds more than four endings");
        return false;
      }
      open = line.find('`', close + 1);
    }
    return true;
  }

  // A link line, as the help window sees it for every gender.
  bool Link(const std::string& file, int number, const std::string& line) {
    // The endings are expanded before the link is parsed, because a group inside the braces can
    // give each gender a different topic name, and every one of them must exist.
    for (int gender = 1; gender <= kMaxEndings; ++gender) {
      const ShortString shown = ExpandGenderEndings(line, gender);
      const HelpLink l = ParseHelpLink(shown);
      if (!l.isLink) continue;
      const std::string_view v = shown.view();
      if (!Trim(v.substr(0, l.open)).empty() || !Trim(v.substr(l.close + 1)).empty()) {
        Error(file, number, "text beside a link is not shown: put the link on a line of its own");
        return false;
      }
      if (l.name.empty()) {
        Error(file, number, "a link without a topic name");
        return false;
      }
      // A link without endings expands to the same name each time; comparing with the last entry
      // keeps a missing topic from being reported four times.
      if (links_.empty() || links_.back().line != number || links_.back().file != file ||
          links_.back().name != l.name.str())
        links_.push_back({l.name.str(), file, number});
    }
    return true;
  }

  // Low byte first, whatever the machine's own order: 258 is stored as 2, 1, 0, 0.
  static void PutInt32(std::vector<uint8_t>& b, std::size_t at, int64_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(u >> (8 * i));
  }

  // Header, then one fixed-size entry per topic, then the text of all topics in the same order.
  // The vector starts zeroed, so bytes not set here, such as the rest of a short name, are 0.
  std::vector<uint8_t> Image() const {
    const std::vector<HelpSourceTopic>& topics = result.topics;
    std::vector<uint8_t> b(kHelpHeaderSize + kHelpEntrySize * topics.size());
    b[0] = '$';
    std::memcpy(&b[1], kHelpSignature.data(), kHelpSignature.size());
    const Real48 version = DoubleToReal48(kHelpMinVersion);
    std::memcpy(&b[10], version.data(), version.size());
    PutInt32(b, 16, static_cast<int64_t>(topics.size()));
    std::string area;
    for (std::size_t i = 0; i < topics.size(); ++i) {
      const std::size_t e = kHelpHeaderSize + kHelpEntrySize * i;
      PutInt32(b, e, topics[i].number);
      // The two positions are relative to the text area: the first character and the one just past
      // the end. If the first topic holds "ab" and "c", its text takes 7 bytes with the line ends,
      // so it gets 1 and 8, and the next topic starts at 8.
      PutInt32(b, e + 4, static_cast<int64_t>(area.size()) + 1);  // positions count from 1
      for (const std::string& l : topics[i].lines) area += l + "\r\n";
      PutInt32(b, e + 8, static_cast<int64_t>(area.size()) + 1);
      b[e + 12] = static_cast<uint8_t>(topics[i].name.size());
      std::memcpy(&b[e + 13], topics[i].name.data(), topics[i].name.size());
    }
    b.insert(b.end(), area.begin(), area.end());
    return b;
  }

  // The topic the lines go to; the lines of a topic whose heading failed are dropped.
  static constexpr int kNoTopic = -1, kBrokenTopic = -2;
  // An index rather than a pointer, so it stays valid when result.topics grows.
  int current_ = kNoTopic;
  std::map<int32_t, std::string> numbers_;  // where each was given
  std::map<std::string, std::string> names_;
  std::vector<LinkUse> links_;
};

}  // namespace

HelpCompiled CompileHelpSources(const std::vector<HelpSourceFile>& files) {
  Compiler c;
  for (const HelpSourceFile& f : files) c.File(f);
  c.Finish(files);
  // A member of a local object is not moved by itself on return; without std::move the whole
  // result would be copied.
  return std::move(c.result);
}

std::string FormatHelpError(const HelpSourceError& e) {
  return e.file + (e.line > 0 ? ":" + std::to_string(e.line) : std::string()) + ": " + e.message;
}
