// The teacher's view over a journal file of any bytes: nothing it makes of it breaks the
// class table, which always reads back whole, one row a student and variant.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "trainer/csvtext.h"
#include "trainer/journalview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<ClassLine> lines;
  int skipped = 0;
  MergeJournalText(text, lines, skipped);
  SortClassLines(lines);
  if (skipped < 0) std::abort();
  const std::vector<ShortString> view = ClassViewLines(lines);
  if (view.size() != lines.size() + (lines.empty() ? 3 : 2)) std::abort();
  for (const ShortString& line : view)
    for (char c : line.view())
      if (static_cast<uint8_t>(c) < 0x20 || c == '~') std::abort();
  const CsvRows back = ParseCsv(ClassCsvText(lines));
  if (back.bad != 0 || back.rows.size() != lines.size() + 1) std::abort();
  for (const auto& row : back.rows)
    if (row.size() != 10) std::abort();
  return 0;
}
