// Reading and writing problem files, and the little of CP866 and UTF-8 that takes.
#include "transport/problemfile.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace transport {

namespace {

// --- Encodings --------------------------------------------------------------------------------

// CP866 bytes 0xF0..0xFF; the box-drawing block 0xB0..0xDF is left out (no title needs it).
constexpr char32_t kCp866Tail[16] = {0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
                                     0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};

// The code point of a CP866 byte; 0 for one this file does not map.
char32_t FromCp866(unsigned char b) {
  if (b < 0x80) return b;
  if (b < 0xB0) return 0x0410 + (b - 0x80);  // А..Я, а..п
  if (b >= 0xE0 && b < 0xF0) return 0x0440 + (b - 0xE0);  // р..я
  if (b >= 0xF0) return kCp866Tail[b - 0xF0];
  return 0;
}

// The CP866 byte of a code point, its ASCII look-alike for dashes and quotes; -1 for none.
int ToCp866(char32_t u) {
  if (u < 0x80) return static_cast<int>(u);
  if (u >= 0x0410 && u < 0x0440) return static_cast<int>(0x80 + (u - 0x0410));
  if (u >= 0x0440 && u < 0x0450) return static_cast<int>(0xE0 + (u - 0x0440));
  for (int i = 0; i < 16; ++i)
    if (kCp866Tail[i] == u) return 0xF0 + i;
  switch (u) {
    case 0x2013: case 0x2014: case 0x2212: return '-';
    case 0x00AB: case 0x00BB: case 0x201C: case 0x201D: case 0x201E: return '"';
    case 0x2018: case 0x2019: return '\'';
    default: return -1;
  }
}

// The code points of well-formed UTF-8 (no overlong form, no surrogate); false for anything else.
bool DecodeUtf8(std::string_view s, std::vector<char32_t>& out) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t u = 0;
    if (b < 0x80) {
      u = b;
    } else if (b >= 0xC2 && b < 0xE0) {
      extra = 1;
      u = b & 0x1F;
    } else if (b >= 0xE0 && b < 0xF0) {
      extra = 2;
      u = b & 0x0F;
    } else if (b >= 0xF0 && b < 0xF5) {
      extra = 3;
      u = b & 0x07;
    } else {
      return false;
    }
    if (i + static_cast<std::size_t>(extra) >= s.size() && extra > 0) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      u = (u << 6) | (c & 0x3F);
    }
    if ((extra == 2 && u < 0x800) || (extra == 3 && (u < 0x10000 || u > 0x10FFFF)) || (u >= 0xD800 && u < 0xE000))
      return false;
    out.push_back(u);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

// A code point of the Basic Multilingual Plane as UTF-8.
void AppendUtf8(std::string& s, char32_t u) {
  if (u < 0x80) {
    s += static_cast<char>(u);
  } else if (u < 0x800) {
    s += static_cast<char>(0xC0 | (u >> 6));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (u >> 12));
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// --- Reading ----------------------------------------------------------------------------------

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// What separates words, what makes numbers, and M as a word.
bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsM(std::string_view word) {
  return word.size() == 1 && (word[0] == 'M' || word[0] == 'm' || word[0] == '\x8C' || word[0] == '\xAC');
}
// Letters and the signs of numbers: a word made of them is "not a number"; anything else in a
// line of numbers is a stray character.
bool IsWordCharacter(char ch) {
  const auto b = static_cast<unsigned char>(ch);
  return IsDigit(ch) || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '-' || ch == '+' ||
         ch == '.' || ch == ',' || (b >= 0x80 && b < 0xB0) || (b >= 0xE0 && b < 0xF2);
}

// Without the blanks at either end.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The words between blanks.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  for (std::size_t i = 0; i < s.size();) {
    if (IsBlank(s[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < s.size() && !IsBlank(s[j])) ++j;
    words.push_back(s.substr(i, j - i));
    i = j;
  }
  return words;
}

// One word as a number: an optional minus and digits (beyond nine digits it is just large).
std::optional<int64_t> Number(std::string_view word) {
  const bool negative = !word.empty() && word[0] == '-';
  if (negative) word.remove_prefix(1);
  if (word.empty() || !std::all_of(word.begin(), word.end(), IsDigit)) return std::nullopt;
  int64_t value = 0;
  for (char ch : word) value = std::min<int64_t>(value * 10 + (ch - '0'), int64_t{1} << 40);
  return negative ? -value : value;
}

// What a word that is no number is: a stray character when it holds one, else not a number.
FileMistake WordMistake(int line, std::string_view word) {
  for (char ch : word)
    if (!IsWordCharacter(ch)) return {line, FileFault::StrayCharacter, std::string(1, ch)};
  return {line, FileFault::NotANumber, std::string(word)};
}

// A line of numbers as it stands in the file.
struct DataLine {
  int number = 0;
  bool bar = false;
  std::vector<std::string_view> left, right;  // words before and after "|"
};

// One file's lines into the problem and the mistakes.
class Reader {
 public:
  explicit Reader(ProblemFile& file) : file_(file) {}

  // The whole text: lines split, suppliers and demands read, sizes checked, the dummy added.
  void Read(std::string_view text) {
    std::vector<DataLine> lines;
    int number = 0;
    for (std::size_t at = 0; at <= text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(at, end - at);
      at = end + 1;
      ++number;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (const std::optional<DataLine> data = Split(number, line)) lines.push_back(*data);
    }
    if (lines.empty()) {
      Add({0, FileFault::NoTable});
      return;
    }
    DataLine& last = lines.back();
    if (last.bar) Add({last.number, FileFault::NoDemands});
    std::vector<const DataLine*> suppliers;
    for (DataLine& line : lines) {
      if (&line == &last && !line.bar) continue;
      if (!line.bar && !line.left.empty()) {
        // Most likely a supplier with its "|" forgotten: its last number is read as the stock.
        Add({line.number, FileFault::NoBar});
        line.right = {line.left.back()};
        line.left.pop_back();
      }
      suppliers.push_back(&line);
    }
    Suppliers(suppliers);
    if (!last.bar) Demands(last);
    // The least size counts the dummy line: one supplier short of the demand gets a second.
    Problem& p = file_.problem;
    const bool dummyRow = !last.bar && demandTotal_ > stockTotal_;
    const bool dummyColumn = !last.bar && stockTotal_ > demandTotal_;
    if (!last.bar && p.rows + dummyRow < kMinLines) Add({last.number, FileFault::TooFewRows, {}, p.rows, kMinLines});
    if (p.columns + dummyColumn < kMinLines)
      Add({suppliers.empty() ? last.number : suppliers.front()->number, FileFault::TooFewColumns, {}, p.columns,
           kMinLines});
    if (!file_.mistakes.empty()) return;
    const int32_t difference = TotalStock(p) - TotalDemand(p);
    if (!Balance(p)) Add({last.number, FileFault::NoRoomForDummy, {}, difference < 0 ? -difference : difference});
  }

 private:
  // Notes a mistake.
  void Add(FileMistake m) { file_.mistakes.push_back(std::move(m)); }

  // A comment, a blank line (none) or a line of numbers; the first comment's text is the title.
  std::optional<DataLine> Split(int number, std::string_view line) {
    const std::size_t hash = line.find('#');
    if (hash != std::string_view::npos) {
      const std::string_view text = Trim(line.substr(hash + 1));
      if (Trim(line.substr(0, hash)).empty() && file_.title.empty()) {
        file_.title = std::string(text);
        // Control characters are markup in the program's boxes: a title shows none.
        for (char& ch : file_.title)
          if (static_cast<unsigned char>(ch) < 32 || ch == 127) ch = ' ';
      }
      line = line.substr(0, hash);
    }
    if (Trim(line).empty()) return std::nullopt;
    DataLine data;
    data.number = number;
    const std::size_t bar = line.find('|');
    data.bar = bar != std::string_view::npos;
    if (!data.bar) {
      data.left = Words(line);
      return data;
    }
    data.left = Words(line.substr(0, bar));
    std::string_view rest = line.substr(bar + 1);
    if (rest.find('|') != std::string_view::npos) {
      Add({number, FileFault::TwoBars, "|"});
      rest = rest.substr(0, rest.find('|'));
    }
    data.right = Words(rest);
    return data;
  }

  // A cost word into the table; a mistake for anything else.
  void TakeCost(int line, std::string_view word, int row, int column) {
    if (IsM(word)) {
      if (row <= kMaxLines && column <= kMaxLines) file_.problem.cost(row, column) = Cost::M();
      return;
    }
    const std::optional<int64_t> n = Number(word);
    if (!n) return Add(WordMistake(line, word));
    if (*n < 0 || *n > kMaxCost) return Add({line, FileFault::CostOutOfRange, std::string(word), *n});
    if (row <= kMaxLines && column <= kMaxLines) file_.problem.cost(row, column) = Cost(static_cast<int32_t>(*n));
  }

  // A stock or demand word; none after a mistake.
  std::optional<int32_t> TakeAmount(int line, std::string_view word) {
    if (IsM(word)) {
      Add({line, FileFault::MIsNoAmount, std::string(word)});
      return std::nullopt;
    }
    const std::optional<int64_t> n = Number(word);
    if (!n) {
      Add(WordMistake(line, word));
      return std::nullopt;
    }
    if (*n < 1 || *n > kMaxAmount) {
      Add({line, FileFault::AmountOutOfRange, std::string(word), *n});
      return std::nullopt;
    }
    return static_cast<int32_t>(*n);
  }

  // The supplier lines: costs, stocks, the columns and the stock total.
  void Suppliers(const std::vector<const DataLine*>& lines) {
    Problem& p = file_.problem;
    p.rows = static_cast<int>(lines.size());
    if (lines.empty()) return;
    p.columns = static_cast<int>(lines.front()->left.size());
    if (p.columns > kMaxLines) Add({lines.front()->number, FileFault::TooManyColumns, {}, p.columns, kMaxLines});
    if (p.rows > kMaxLines) Add({lines[kMaxLines]->number, FileFault::TooManyRows, {}, p.rows, kMaxLines});
    int64_t total = 0;
    bool totalSaid = false;
    for (int r = 1; r <= p.rows; ++r) {
      const DataLine& line = *lines[r - 1];
      if (static_cast<int>(line.left.size()) != p.columns)
        Add({line.number, FileFault::RowLength, {}, static_cast<int64_t>(line.left.size()), p.columns});
      for (std::size_t c = 0; c < line.left.size(); ++c) TakeCost(line.number, line.left[c], r, static_cast<int>(c) + 1);
      if (line.right.size() != 1) {
        Add({line.number, FileFault::StockCount, {}, static_cast<int64_t>(line.right.size()), 1});
        for (std::string_view word : line.right) TakeAmount(line.number, word);  // each word's own mistake too
        continue;
      }
      const std::optional<int32_t> stock = TakeAmount(line.number, line.right.front());
      if (!stock) continue;
      if (r <= kMaxLines) p.stock[r] = *stock;
      total += *stock;
      stockTotal_ = total;
      if (total > kMaxAmount && !totalSaid) {
        Add({line.number, FileFault::StockTotal, {}, total, kMaxAmount});
        totalSaid = true;
      }
    }
  }

  // The demands' line and its total.
  void Demands(const DataLine& line) {
    Problem& p = file_.problem;
    if (p.rows > 0 && static_cast<int>(line.left.size()) != p.columns)
      Add({line.number, FileFault::DemandCount, {}, static_cast<int64_t>(line.left.size()), p.columns});
    if (p.rows == 0) p.columns = static_cast<int>(line.left.size());
    int64_t total = 0;
    for (std::size_t c = 0; c < line.left.size(); ++c) {
      const std::optional<int32_t> demand = TakeAmount(line.number, line.left[c]);
      if (!demand) continue;
      if (c < static_cast<std::size_t>(kMaxLines)) p.demand[static_cast<int>(c) + 1] = *demand;
      total += *demand;
    }
    if (total > kMaxAmount) Add({line.number, FileFault::DemandTotal, {}, total, kMaxAmount});
    demandTotal_ = total;
  }

  ProblemFile& file_;
  int64_t stockTotal_ = 0, demandTotal_ = 0;  // of the amounts read
};

}  // namespace

std::string Utf8ToCp866(std::string_view utf8) {
  std::vector<char32_t> points;
  if (!DecodeUtf8(utf8, points)) return std::string(utf8);
  std::string s;
  for (char32_t u : points) {
    const int b = ToCp866(u);
    s += b < 0 ? '?' : static_cast<char>(b);
  }
  return s;
}

std::string Cp866ToUtf8(std::string_view cp866) {
  std::string s;
  for (char ch : cp866) {
    const char32_t u = FromCp866(static_cast<unsigned char>(ch));
    AppendUtf8(s, u == 0 ? U'?' : u);
  }
  return s;
}

bool LooksLikeUtf8(std::string_view bytes) {
  std::vector<char32_t> points;
  if (!DecodeUtf8(bytes, points)) return false;
  bool cyrillic = false, allMap = true;
  for (char32_t u : points) {
    cyrillic |= u >= 0x0400 && u < 0x0500;
    allMap &= ToCp866(u) >= 0;
  }
  return cyrillic || allMap;
}

ProblemFile ReadProblemFile(std::string_view bytes) {
  ProblemFile file;
  if (bytes.size() > kMaxProblemFileBytes) {
    file.mistakes.push_back({0, FileFault::TooLarge, {}, static_cast<int64_t>(bytes.size()),
                             static_cast<int64_t>(kMaxProblemFileBytes)});
    return file;
  }
  std::string text;
  if (bytes.substr(0, kBom.size()) == kBom) {
    file.encoding = TextEncoding::Utf8;
    text = Utf8ToCp866(bytes.substr(kBom.size()));
  } else if (LooksLikeUtf8(bytes)) {
    file.encoding = TextEncoding::Utf8;
    text = Utf8ToCp866(bytes);
  } else {
    text = std::string(bytes);
  }
  Reader(file).Read(text);
  // Nothing starts on a file with a mistake: no half-read table is handed on.
  if (!file.mistakes.empty()) file.problem = Problem{};
  std::stable_sort(file.mistakes.begin(), file.mistakes.end(),
                   [](const FileMistake& a, const FileMistake& b) { return a.line < b.line; });
  return file;
}

std::string WriteProblemFile(const Problem& p, std::string_view title, TextEncoding encoding) {
  const int rows = p.dummy == Dummy::Supplier ? p.rows - 1 : p.rows;
  const int columns = p.dummy == Dummy::Consumer ? p.columns - 1 : p.columns;
  std::size_t width = 1;
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= columns; ++c) width = std::max(width, CostText(p.cost(r, c)).size());
  for (int c = 1; c <= columns; ++c) width = std::max(width, std::to_string(p.demand[c]).size());
  auto field = [&](std::string s) { return std::string(width + 2 - std::min(width, s.size()), ' ') + s; };
  std::string s;
  std::string line(title);
  std::replace(line.begin(), line.end(), '\r', ' ');
  std::replace(line.begin(), line.end(), '\n', ' ');
  if (!Trim(line).empty()) s += "# " + std::string(Trim(line)) + "\r\n";
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) s += field(CostText(p.cost(r, c)));
    s += " | " + std::to_string(p.stock[r]) + "\r\n";
  }
  for (int c = 1; c <= columns; ++c) s += field(std::to_string(p.demand[c]));
  s += "\r\n";
  return encoding == TextEncoding::Utf8 ? Cp866ToUtf8(s) : s;
}

}  // namespace transport
