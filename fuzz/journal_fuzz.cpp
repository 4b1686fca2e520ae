// The teacher's view over a journal file of any bytes, read as one login's file and as the
// local journal: nothing it makes of it breaks the class table, which always reads back
// whole, one row a login and variant.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "trainer/csvtext.h"
#include "trainer/journalview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The method column is matched through the session's method tables.
  support::SandboxSession s("fuzz-journal", fuzz::Setup(nullptr));
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Name, login, variant, day; each method's errors, mark, state, cost and hints; the run's
  // mark and seconds.
  const std::size_t columns = 4 + 5 * ClassMethods().size() + 2;
  for (std::string_view fileLogin : {std::string_view("ANNA"), std::string_view()}) {
    JournalViewState view;
    MergeJournalText(text, fileLogin, view);
    SelectClassDay(view, "");
    const std::vector<ClassLine>& lines = view.Lines;
    if (view.Skips.Total() < 0) std::abort();
    for (const ClassLine& l : lines)
      if (!fileLogin.empty() && l.Login != fileLogin) std::abort();
    const std::vector<ShortString> shown = ClassViewLines(view);
    if (shown.size() < lines.size() + 2) std::abort();
    for (const ShortString& line : shown)
      for (char c : line.view())
        if (static_cast<uint8_t>(c) < 0x20 || c == '~') std::abort();
    const CsvRows back = ParseCsv(ClassCsvText(lines, view.Marks));
    if (back.bad != 0 || back.rows.size() != lines.size() + 1) std::abort();
    for (const auto& row : back.rows)
      if (row.size() != columns) std::abort();
  }
  return 0;
}
