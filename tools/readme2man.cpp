// The manual page and the --help text, both made from the README, so the switches,
// settings, files and exit codes are written down once.
//
//   readme2man README.md VERSION DATE MAN_OUT USAGE_OUT
//
// MAN_OUT is the page oporplan(1); USAGE_OUT a C++ header with the --help text. A
// reference "see TITLE" to a section of the README becomes one to the page's section; one to
// a section the page lacks is an error.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Section {
  std::string title;
  std::vector<std::string> lines;
};

// The README's sections; the text before the first heading is the one titled "".
std::vector<Section> ReadSections(std::istream& in) {
  // Starts with the untitled section, so back() is valid from the first line and sections[0] is
  // the introduction even when it is empty.
  std::vector<Section> out(1);
  std::string line;
  while (std::getline(in, line)) {
    // Only "## " splits the text. A "### " line matches neither test and stays in its section as
    // ordinary text.
    if (line.rfind("## ", 0) == 0) {
      out.push_back({line.substr(3), {}});
    } else if (line.rfind("# ", 0) == 0) {
      continue;  // the page's own title
    } else {
      out.back().lines.push_back(line);
    }
  }
  return out;
}

// The first match wins when a title occurs twice. The pointer leads into the caller's vector and
// holds only while that is unchanged.
const Section* Find(const std::vector<Section>& sections, const std::string& title) {
  for (const Section& s : sections)
    if (s.title == title) return &s;
  return nullptr;
}

// Counts blanks only; a tab ends the indent.
std::size_t Indent(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return i;
}

std::string Trim(const std::string& s) {
  std::size_t a = Indent(s), b = s.size();
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

// One block of markdown: a paragraph, a list item, a code block or a table.
struct Block {
  enum Kind { Text, Item, Code, Table } kind;
  std::vector<std::string> lines;  // text: the joined words; code: the lines; table: the rows
};

// A | between backquotes belongs to its cell: "| `a|b` | x |" gives "`a|b`" and "x". The
// backquotes are kept for Roff and Plain to deal with. There is at least one cell even for an
// empty row, so callers may use cells[0] unchecked.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::string t = Trim(row);
  if (!t.empty() && t.front() == '|') t.erase(0, 1);
  if (!t.empty() && t.back() == '|') t.pop_back();
  std::string cell;
  bool code = false;
  for (char c : t) {
    if (c == '`') code = !code;
    if (c == '|' && !code) {
      cells.push_back(Trim(cell));
      cell.clear();
    } else {
      cell += c;
    }
  }
  cells.push_back(Trim(cell));
  return cells;
}

std::vector<Block> Blocks(const std::vector<std::string>& lines) {
  std::vector<Block> out;
  // Cleared by a blank line, which is what separates two paragraphs, tables or code blocks of the
  // same kind.
  bool open = false;  // the last block takes more lines
  for (const std::string& line : lines) {
    const std::string t = Trim(line);
    if (t.empty()) {
      open = false;
      continue;
    }
    // Skipped without touching open, so a picture inside a paragraph does not split it.
    if (t.rfind("![", 0) == 0) continue;  // pictures stay on the web page
    // Indented by four after a blank line: code, to its next blank line.
    const bool codeLine = Indent(line) >= 4 && (!open || out.back().kind == Block::Code);
    // Tested before code, so an indented table row is still a row.
    if (t.front() == '|') {
      // The ruler under the table head, such as "|---|:--|", is dropped; row 0 is then the head
      // and the data starts at row 1, as ManBlocks and main expect.
      if (t.find("---") != std::string::npos && t.find_first_not_of("|-: ") == std::string::npos)
        continue;
      if (!open || out.back().kind != Block::Table) out.push_back({Block::Table, {}});
      out.back().lines.push_back(t);
    } else if (codeLine) {
      if (!open || out.back().kind != Block::Code) out.push_back({Block::Code, {}});
      // Only the first four blanks go; deeper indentation is part of the code.
      out.back().lines.push_back(line.substr(std::min<std::size_t>(Indent(line), 4)));
    } else if (t.rfind("- ", 0) == 0) {
      // Each "- " starts a block of its own even while another is open, so list items need no
      // blank line between them.
      out.push_back({Block::Item, {t.substr(2)}});
    } else if (open && (out.back().kind == Block::Text || out.back().kind == Block::Item)) {
      // A wrapped line joins its paragraph or item: "- save the" followed by "  game" becomes the
      // one string "save the game".
      out.back().lines[0] += " " + t;
    } else {
      out.push_back({Block::Text, {t}});
    }
    open = true;
  }
  return out;
}

// ---- the manual page ----

std::string RoffPlain(const std::string& s) {
  // A backslash starts an escape in roff, and a bare - may be set as a hyphen; \- keeps the
  // switches as they are typed.
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  return out;
}

// Inline markdown: `code` in bold, **strong** in bold.
std::string Roff(const std::string& s) {
  std::string out;
  bool code = false, strong = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Each backquote flips code, and within code ** stays literal.
    if (s[i] == '`') {
      out += (code = !code) ? "\\fB" : "\\fR";
    } else if (!code && s.compare(i, 2, "**") == 0) {
      out += (strong = !strong) ? "\\fB" : "\\fR";
      ++i;
    } else {
      out += RoffPlain(std::string(1, s[i]));
    }
  }
  // A marker left open would otherwise carry the bold into the text that follows.
  if (code || strong) out += "\\fR";
  // roff takes a line starting with a dot or an apostrophe as a request and would not print it;
  // the zero-width \& in front makes it text.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

void ManBlocks(std::ostream& man, const std::vector<Block>& blocks) {
  for (const Block& b : blocks) {
    switch (b.kind) {
      case Block::Text:
        man << ".PP\n" << Roff(b.lines[0]) << "\n";
        break;
      case Block::Item:
        man << ".IP \\(bu 2\n" << Roff(b.lines[0]) << "\n";
        break;
      case Block::Code:
        man << ".PP\n.RS 4\n.nf\n";
        // Code goes through RoffPlain, since backquotes and asterisks in it are not markup. The \&
        // is put before every line, so none can be taken for a request.
        for (const std::string& l : b.lines) man << "\\&" << RoffPlain(l) << "\n";
        man << ".fi\n.RE\n";
        break;
      case Block::Table: {
        const std::vector<std::string> head = Cells(b.lines[0]);
        // The first cell becomes the tag, the second its text, and further cells are labelled from
        // the head. With the head "Key | Meaning | Default", the row "F1 | Help | 3" gives the tag
        // F1 and "Help. Default: 3."
        for (std::size_t r = 1; r < b.lines.size(); ++r) {
          const std::vector<std::string> cells = Cells(b.lines[r]);
          man << ".TP\n" << Roff("**" + cells[0] + "**") << "\n";
          std::string text = cells.size() > 1 ? cells[1] : "";
          for (std::size_t c = 2; c < cells.size() && c < head.size(); ++c)
            text += ". " + head[c] + ": " + cells[c] + ".";
          man << Roff(text) << "\n";
        }
        break;
      }
    }
  }
}

// ---- the --help text ----

std::string Plain(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '`') out += c;
  return out;
}

// Fills lines to at most 79 columns, indent included. With an indent of 8 and 60 characters on the
// line, a word of 10 still fits (8 + 60 + 1 + 10 = 79) and one of 11 starts a new line. A word too
// long for any line is written whole; empty text writes nothing.
void Wrap(std::ostream& out, const std::string& text, const std::string& indent) {
  std::istringstream words(text);
  std::string word, line;
  while (words >> word) {
    if (!line.empty() && indent.size() + line.size() + 1 + word.size() > 79) {
      out << indent << line << "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) out << indent << line << "\n";
}

// The README's sections that the page holds, with the page's titles, in the page's order.
constexpr std::pair<const char*, const char*> kParts[] = {
    {"How to play", "USAGE"},       {"Command line", "OPTIONS"},
    {"Environment settings", "ENVIRONMENT"}, {"Input script", "INPUT SCRIPT"},
    {"Files", "FILES"},             {"Help", "HELP"},             {"In English", "LANGUAGE"},
    {"A class", "CLASSROOM"},       {"Your own problems", "OWN PROBLEMS"},
    {"Exit codes", "EXIT STATUS"}};

const char* PageTitle(const std::string& readmeTitle) {
  for (const auto& [title, manTitle] : kParts)
    if (readmeTitle == title) return manTitle;
  return nullptr;
}

// Each "see TITLE" of a README section replaced: the page's own title, with suffix after it.
// False, with the title in missing, when the page lacks the section.
bool MapReferences(std::vector<Section>& sections, const std::string& suffix, std::string& missing) {
  for (Section& s : sections) {
    if (!PageTitle(s.title) && !s.title.empty()) continue;  // not in the page: its text stays
    for (std::string& line : s.lines) {
      for (const Section& target : sections) {
        if (target.title.empty()) continue;
        const std::string ref = "see " + target.title;
        for (std::size_t at = line.find(ref); at != std::string::npos; at = line.find(ref, at + 1)) {
          const std::size_t end = at + ref.size();
          if (end < line.size() && std::isalnum(static_cast<unsigned char>(line[end]))) continue;
          const char* page = PageTitle(target.title);
          if (!page) {
            missing = target.title;
            return false;
          }
          line.replace(at, ref.size(), std::string("see ") + page + suffix);
        }
      }
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: readme2man README.md VERSION DATE MAN_OUT USAGE_OUT\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "readme2man: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string version = argv[2], date = argv[3];
  const std::vector<Section> readme = ReadSections(in);
  for (const auto& part : kParts)
    if (!Find(readme, part.first)) {
      std::fprintf(stderr, "readme2man: the README has no section \"%s\"\n", part.first);
      return 1;
    }
  std::vector<Section> sections = readme, helpSections = readme;
  std::string missing;
  if (!MapReferences(sections, "", missing) || !MapReferences(helpSections, " in oporplan(1)", missing)) {
    std::fprintf(stderr, "readme2man: the manual page refers to \"%s\", a section it does not hold\n",
                 missing.c_str());
    return 1;
  }
  const std::vector<Block> intro = Blocks(sections[0].lines);
  const std::vector<Block> command = Blocks(Find(helpSections, "Command line")->lines);
  if (intro.empty() || command.empty() || command[0].kind != Block::Code) {
    std::fprintf(stderr, "readme2man: no description or no synopsis\n");
    return 1;
  }

  std::ostringstream man;
  man << ".\\\" Made from README.md by readme2man; edit the README instead.\n"
      << ".TH OPORPLAN 1 \"" << date << "\" \"oporplan " << version << "\" \"User Commands\"\n"
      << ".SH NAME\noporplan \\- ";
  // The first sentence, without its article and full stop.
  std::string name = intro[0].lines[0].substr(0, intro[0].lines[0].find(". "));
  if (name.rfind("A ", 0) == 0) name.erase(0, 2);
  if (!name.empty() && name.back() == '.') name.pop_back();
  man << Roff(name) << "\n.SH SYNOPSIS\n";
  for (const std::string& l : command[0].lines) man << ".br\n" << Roff("**" + Trim(l) + "**") << "\n";
  man << ".SH DESCRIPTION\n";
  ManBlocks(man, intro);
  for (const auto& [title, manTitle] : kParts) {
    std::vector<Block> blocks = Blocks(Find(sections, title)->lines);
    if (std::string(title) == "Command line") blocks.erase(blocks.begin());  // the synopsis
    man << ".SH " << manTitle << "\n";
    ManBlocks(man, blocks);
  }

  std::ostringstream usage;
  usage << "Usage:\n";
  for (const std::string& l : command[0].lines) usage << "  " << Trim(l) << "\n";
  // What the program is: the README's opening paragraph.
  usage << "\n";
  Wrap(usage, Plain(intro[0].lines[0]), "");
  for (const Block& b : command) {
    if (b.kind == Block::Text) {
      usage << "\n";
      Wrap(usage, Plain(b.lines[0]), "");
    } else if (b.kind == Block::Table) {
      usage << "\n";
      for (std::size_t r = 1; r < b.lines.size(); ++r) {
        const std::vector<std::string> cells = Cells(b.lines[r]);
        usage << "  " << Plain(cells[0]) << "\n";
        Wrap(usage, Plain(cells.size() > 1 ? cells[1] : ""), "        ");
      }
    }
  }
  usage << "\nThe manual page oporplan(1) tells the rest.\n";

  std::ofstream manOut(argv[4], std::ios::binary), usageOut(argv[5], std::ios::binary);
  manOut << man.str();
  usageOut << "// Made from README.md by readme2man.\n#pragma once\n#include <string_view>\n"
           << "inline constexpr std::string_view kUsageText = R\"usage(" << usage.str() << ")usage\";\n"
           << "inline constexpr std::string_view kVersionText = \"oporplan " << version << "\\n\";\n";
  if (!manOut || !usageOut) {
    std::fprintf(stderr, "readme2man: cannot write the output\n");
    return 1;
  }
  return 0;
}
