#pragma once
// A problem as a plain text file, written as a textbook prints the table: one line per
// supplier, its costs, "|" and its stock; the demands on the last line; "#" starts a comment,
// and the first comment with text is the problem's title. Costs are 0..9999 or M (Latin or Cyrillic),
// amounts 1..32767 with totals up to 32767, 2 × 2 up to 10 × 10 with the dummy line that an
// unbalanced problem gets. The bytes are UTF-8 (a BOM is skipped) or CP866, lines end in LF
// or CR LF; the program's texts are CP866, so the title comes back in CP866.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "transport/problem.h"

namespace transport {

inline constexpr int kMinLines = 2;               // rows or columns of a table
inline constexpr int32_t kMaxCost = 9999;
inline constexpr int32_t kMaxAmount = 32767;      // a stock, a demand and each of the totals
inline constexpr std::size_t kMaxProblemFileBytes = 64 * 1024;

enum class TextEncoding { Cp866, Utf8 };

// What can be wrong in a problem file.
enum class FileFault {
  TooLarge,          // over kMaxProblemFileBytes (line 0: the whole file)
  NoTable,           // no line of numbers at all (line 0)
  NotANumber,        // text: the word
  StrayCharacter,    // text: the character
  CostOutOfRange,    // value: the cost
  AmountOutOfRange,  // value: the stock or demand
  MIsNoAmount,       // M where a stock or demand belongs
  StockCount,        // value: how many numbers follow "|" (one must)
  TwoBars,           // a second "|" in a line
  NoBar,             // a supplier's line without "|" (its last number taken as the stock)
  NoDemands,         // the last line of numbers has "|": the demands are missing
  RowLength,         // value: costs in this row; expected: in the first one
  DemandCount,       // value: demands; expected: columns
  TooFewRows,        // value: suppliers; expected: kMinLines (a dummy supplier counts)
  TooManyRows,       // value: suppliers; expected: kMaxLines
  TooFewColumns,     // value: consumers; expected: kMinLines (a dummy consumer counts)
  TooManyColumns,    // value: consumers; expected: kMaxLines
  StockTotal,        // value: Σ stocks up to this line; expected: kMaxAmount
  DemandTotal,       // value: Σ demands; expected: kMaxAmount
  NoRoomForDummy,    // unbalanced with 10 lines already; value: the difference
};

struct FileMistake {
  int line = 0;  // from 1; 0 for the whole file
  FileFault fault = FileFault::NotANumber;
  std::string text;  // CP866
  int64_t value = 0;
  int64_t expected = 0;
  bool operator==(const FileMistake&) const = default;
};

struct ProblemFile {
  Problem problem;      // balanced: the dummy line added when it was not
  std::string title;    // CP866, control characters as blanks; empty without a comment
  TextEncoding encoding = TextEncoding::Cp866;
  std::vector<FileMistake> mistakes;  // all of them by line; none when the problem can be used
};

// Reads the bytes of a problem file.
ProblemFile ReadProblemFile(std::string_view bytes);
// The file of a problem (its dummy line left out, so that reading it back adds it again),
// title as the first comment, CR LF line ends.
std::string WriteProblemFile(const Problem& p, std::string_view title, TextEncoding encoding);

// Text between the encodings: UTF-8 to CP866 maps what CP866 has (and dashes and quotes to
// their ASCII look-alikes), anything else to "?", and bytes that are no UTF-8 come back as
// they are; CP866 to UTF-8 likewise.
std::string Utf8ToCp866(std::string_view utf8);
std::string Cp866ToUtf8(std::string_view cp866);
// Well-formed UTF-8 that is text and not CP866 by chance: every character maps to CP866, or
// some are Cyrillic.
bool LooksLikeUtf8(std::string_view bytes);

}  // namespace transport
