/*
 * Looks for the first word longer than two characters that starts with "--", answers it and reads
 * nothing further except the directory that one option needs. The answer becomes an exit code: 0
 * when it was written, 1 when the directory has problems or the output failed, 2 for a wrong
 * option. Without such a word the result is -1 and nothing is printed.
 */
#include "trainer/cmdline.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/sharedfolder.h"

#include "usage.h"

namespace {

// What is wrong with the class's directory, one line each; 1 when anything is.
int CheckClassDirOption(const char* dir, std::FILE* out) {
  const std::vector<std::string> problems = pc::CheckClassDir(dir);
  for (const std::string& p : problems) std::fprintf(out, "%s\n", p.c_str());
  if (problems.empty()) std::fprintf(out, "%s: ready for a class\n", dir);
  // Buffered text may fail only when it is flushed, on a full disk for instance, so both the flush
  // and the stream's error flag count.
  const bool written = std::fflush(out) == 0 && !std::ferror(out);
  return problems.empty() && written ? 0 : 1;
}

}  // namespace

int GnuOptions(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    // "--" alone is no option; DOS switches start with "/".
    if (word.size() <= 2 || word.substr(0, 2) != "--") continue;
    std::string_view text;
    if (word == "--check-class-dir") {
      if (i + 1 >= argc) {
        std::fprintf(err, "oporplan: '--check-class-dir' needs the class's directory\n");
        std::fflush(err);
        return 2;
      }
      return CheckClassDirOption(argv[i + 1], out);
    }
    if (word == "--help") {
      text = kUsageText;
    } else if (word == "--version") {
      text = kVersionText;
    } else {
      std::fprintf(err, "oporplan: unrecognized option '%s'\nTry 'oporplan --help' for more information.\n",
                   argv[i]);
      std::fflush(err);
      return 2;
    }
    std::fwrite(text.data(), 1, text.size(), out);
    return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
  }
  return -1;
}
