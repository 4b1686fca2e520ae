#include "trainer/csvtext.h"

namespace {

bool FormulaStart(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }

// One line without its line end into fields; false when the quoting is broken.
bool ParseLine(std::string_view line, std::vector<std::string>& fields) {
  fields.clear();
  std::string field;
  std::size_t i = 0;
  for (;;) {
    field.clear();
    if (i < line.size() && line[i] == '"') {
      ++i;
      for (;;) {
        if (i >= line.size()) return false;  // no closing quote on the line
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
      if (i < line.size() && line[i] != ',') return false;  // text after the closing quote
    } else {
      while (i < line.size() && line[i] != ',') {
        if (line[i] == '"' || line[i] == '\r') return false;
        field += line[i++];
      }
    }
    fields.push_back(field);
    if (i >= line.size()) return true;
    ++i;  // the comma
  }
}

}  // namespace

std::string CsvGuardField(std::string_view field) {
  if (!field.empty() && FormulaStart(field[0])) return "'" + std::string(field);
  return std::string(field);
}

std::string CsvUnguardField(std::string_view field) {
  if (field.size() >= 2 && field[0] == '\'' && FormulaStart(field[1])) return std::string(field.substr(1));
  return std::string(field);
}

std::string CsvRecord(const std::vector<std::string>& fields, char separator) {
  const char special[] = {separator, '"', '\r', '\n', '\0'};
  std::string out;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k) out += separator;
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
      result.rows.push_back(fields);
    else
      ++result.bad;
  }
  return result;
}
