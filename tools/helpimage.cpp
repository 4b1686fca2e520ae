// helpimage OUTPUT SOURCE...: compiles help sources into the help image. Every fault is
// printed as "FILE:LINE: message" and nothing is written; the image is written whole or
// not at all, so a failed build never leaves a half image beside the program.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "helpsource.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: helpimage OUTPUT SOURCE...\n";
    return 2;
  }
  std::vector<HelpSourceFile> files;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
      std::cerr << argv[i] << ": cannot be read\n";
      return 1;
    }
    files.push_back({argv[i], text.str()});
  }
  const HelpCompiled help = CompileHelpSources(files);
  for (const HelpSourceError& e : help.errors) std::cerr << FormatHelpError(e) << '\n';
  if (!help.errors.empty()) return 1;

  const std::filesystem::path out(argv[1]);
  std::filesystem::path part = out;
  part += ".part";
  {
    std::ofstream f(part, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(help.image.data()), std::streamsize(help.image.size()));
    f.close();
    if (!f) {
      std::cerr << part.string() << ": cannot be written\n";
      std::filesystem::remove(part);
      return 1;
    }
  }
  std::error_code ec;
  std::filesystem::rename(part, out, ec);
  if (ec) {
    std::cerr << out.string() << ": " << ec.message() << '\n';
    std::filesystem::remove(part);
    return 1;
  }
  return 0;
}
