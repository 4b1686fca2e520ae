#include "platform/cp866.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The conversion as the code page table alone gives it: each sequence decoded, then the
// table searched.
std::string ModelToCp866(std::string_view utf8, char missing, int& missingCount) {
  std::string out;
  missingCount = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t u = pc::DecodeUtf8(utf8, i);
    int b = u < 0x80 ? static_cast<int>(u) : -1;
    for (int k = 0; k < 128 && b < 0; ++k)
      if (pc::kCp866High[static_cast<std::size_t>(k)] == u) b = 0x80 + k;
    if (b < 0) ++missingCount;
    out.push_back(b < 0 ? missing : static_cast<char>(b));
  }
  return out;
}

TEST(Cp866, EveryByteGoesToUtf8AndBack) {
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(pc::Utf8ToCp866(pc::Cp866ToUtf8(one)), one) << b;
  }
}

// Texts of Russian and other letters, signs outside the code page and broken sequences.
TEST(Cp866, Utf8TextsConvertAsTheTableSays) {
  const std::string pieces[] = {"a", "Z", " ", "\xD0\x90", "\xD0\xAF", "\xD0\xB0", "\xD0\xBF", "\xD1\x80", "\xD1\x8F",
                                "\xD0\x81", "\xD1\x91", "\xE2\x96\x91", "\xE2\x84\x96", "\xC2\xA0", "\xE2\x82\xAC",
                                "\xF0\x9F\x98\x80", "\x80", "\xD0", "\xE2\x96", "\xFF"};
  std::mt19937 gen(3);
  for (int n = 0; n < 2000; ++n) {
    std::string text;
    const int count = static_cast<int>(gen() % 12);
    for (int k = 0; k < count; ++k) text += pieces[gen() % std::size(pieces)];
    int missing = 0, modelMissing = 0;
    EXPECT_EQ(pc::Utf8ToCp866(text, '?', missing), ModelToCp866(text, '?', modelMissing)) << text;
    EXPECT_EQ(missing, modelMissing) << text;
  }
}

}  // namespace
