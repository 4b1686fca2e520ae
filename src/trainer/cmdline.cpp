/*
 * Lets the first argument longer than two characters that starts with "--" decide the exit code,
 * and returns -1 when there is none.
 */
#include "trainer/cmdline.h"

#include <string_view>

#include "usage.h"

int GnuOptions(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    // "--" alone is no option; DOS switches start with "/".
    if (word.size() <= 2 || word.substr(0, 2) != "--") continue;
    std::string_view text;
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
    // Buffered output can fail as late as the flush, so success is judged only after it.
    return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
  }
  return -1;
}
