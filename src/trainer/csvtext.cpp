/*
 * Writes records whose fields a spreadsheet keeps as text, and reads such text back line by line.
 * CsvRecord guards each field and then quotes it if needed; ParseCsv cuts at line ends and counts
 * the lines ParseLine refuses. Parsed fields still carry their guard, which the caller takes off
 * when showing them. Writing accepts another separator, but reading splits at commas alone.
 */
#include "trainer/csvtext.h"

#include <algorithm>

namespace {

bool FormulaStart(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }

// One line without its line end into fields; false when the quoting is broken. The
// characters between quotes and commas are taken a run at a time (a class's journals are
// hundreds of thousands of lines).
bool ParseLine(std::string_view line, std::vector<std::string>& fields) {
  // ParseCsv passes the same vector again after moving it away or after a refused line left it
  // half filled.
  fields.clear();
  std::size_t i = 0;
  for (;;) {
    // A field is added even at the end of the line, so "a," gives two fields, the second empty.
    std::string& field = fields.emplace_back();
    if (i < line.size() && line[i] == '"') {
      ++i;
      for (;;) {
        const std::size_t quote = line.find('"', i);
        if (quote == std::string_view::npos) return false;  // no closing quote on the line
        field.append(line.substr(i, quote - i));
        i = quote + 1;
        // Two quotes in a row stand for one inside the field: "a""b" is read as a"b.
        if (i < line.size() && line[i] == '"') {
          field += '"';
          ++i;
          continue;
        }
        break;
      }
      if (i < line.size() && line[i] != ',') return false;  // text after the closing quote
    } else {
      const std::size_t comma = std::min(line.find(',', i), line.size());
      const std::string_view run = line.substr(i, comma - i);
      for (const char c : run)
        if (c == '"' || c == '\r') return false;
      field.assign(run);
      i = comma;
    }
    if (i >= line.size()) return true;
    ++i;  // the comma
  }
}

}  // namespace

std::string CsvGuardField(std::string_view field) {
  if (!field.empty() && FormulaStart(field[0])) return "'" + std::string(field);
  return std::string(field);
}

// The apostrophe goes only when a formula character follows, so 'tis stays whole. The result
// points into the caller's text and lives no longer than it.
std::string_view CsvUnguardedView(std::string_view field) {
  return field.size() >= 2 && field[0] == '\'' && FormulaStart(field[1]) ? field.substr(1) : field;
}

std::string CsvUnguardField(std::string_view field) { return std::string(CsvUnguardedView(field)); }

std::string CsvRecord(const std::vector<std::string>& fields, char separator) {
  const char special[] = {separator, '"', '\r', '\n', '\0'};
  std::string out;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k) out += separator;
    // Guarding comes before quoting so that the apostrophe lands inside the quotes: =A,B becomes
    // "'=A,B".
    const std::string f = CsvGuardField(fields[k]);
    if (f.find_first_of(special) == std::string::npos) {
      out += f;
      continue;
    }
    out += '"';
    for (char c : f) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += "\r\n";
  return out;
}

CsvRows ParseCsv(std::string_view text) {
  CsvRows result;
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (ParseLine(line, fields))
      result.rows.push_back(std::move(fields));
    else
      ++result.bad;
  }
  return result;
}
