#pragma once
// CSV text as a spreadsheet opens it (RFC 4180): fields separated by commas (or by another
// separator, such as the semicolon of spreadsheets set for Russian), quoted where they hold
// the separator, a quote or a line end, records ended by CR LF. Fields are UTF-8.
#include <string>
#include <string_view>
#include <vector>

// A field a spreadsheet would take for a formula (starting with =, +, -, @, tab or CR)
// gets a leading apostrophe, so it stays text.
std::string CsvGuardField(std::string_view field);
// The guard taken off again, for showing a field read back.
std::string CsvUnguardField(std::string_view field);
// The same as a part of field, without a copy.
std::string_view CsvUnguardedView(std::string_view field);
// One record, every field guarded and quoted where needed, with its CR LF.
std::string CsvRecord(const std::vector<std::string>& fields, char separator = ',');
// What a file for spreadsheets that take ';' starts with, so they read it as UTF-8.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

struct CsvRows {
  std::vector<std::vector<std::string>> rows;
  int bad = 0;  // lines passed over: broken quoting, a line end inside quotes
};
// The records of a text; an empty line is no record. What we write never holds a line end
// inside a field, so a broken line costs only itself and the next line is read again.
CsvRows ParseCsv(std::string_view text);
