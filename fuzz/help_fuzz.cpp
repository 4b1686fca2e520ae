// Help images of any bytes: the image check, the topic search by number and by name and
// the topic reader with and without links, on the image as a memory-manager block.
#include <cstring>
#include <string>

#include "dialogs/grhelp.h"
#include "harness.h"

namespace {

int32_t Int32At(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 65000) return -1;  // an image is one block
  support::SandboxSession s("fuzz-help", fuzz::Setup("KbdEvents", 1024));

  (void)CheckHelpImage(data, static_cast<int32_t>(size));
  // Size 0 means the caller vouches for the header.
  if (size >= kHelpHeaderSize) (void)CheckHelpImage(data, 0);

  VmmHandle h = 0;
  AllocBlock(h, static_cast<uint16_t>(size), "HELP");
  void* p = nullptr;
  if (h != 0) GetPtrVMM(h, p);
  if (p != nullptr) {
    std::memcpy(p, data, size);
    GrHelp().image = h;
    // The last byte says whether the index is measured against the size.
    GrHelp().imageSize = (data[size - 1] & 1) != 0 ? static_cast<int32_t>(size) : 0;
    GrHelp().available = true;

    // Every topic the index names, as far as the bytes go, by number and by name.
    List* list = nullptr;
    for (uint32_t i = 0; i < 64; ++i) {
      const std::size_t e = kHelpHeaderSize + kHelpEntrySize * i;
      if (e + kHelpEntrySize > size) break;
      const int32_t number = Int32At(data + e);
      HelpTopicEntry entry;
      (void)FindHelpTopic(HelpNumberKey(number), entry, kFindByNumber);
      const std::size_t nameLen = std::min<std::size_t>(data[e + 12], kHelpEntrySize - 13);
      const std::string name(reinterpret_cast<const char*>(data + e + 13), nameLen);
      (void)FindHelpTopic(name, entry, kFindByName);
      (void)LoadHelpTopic(HelpNumberKey(number), list, i % 2 == 0 ? kLinksExpanded : kLinksAsText,
                          kFindByNumber);
      (void)LoadHelpTopic(name, list, kLinksExpanded, kFindByName);
      if (list != nullptr && ListCount(list) > 2000) ListDisposeAll(list);
    }
    HelpTopicEntry entry;
    (void)FindHelpTopic("", entry, kFindByName);
    (void)FindHelpTopic("x", entry, 'Q');
    for (int32_t i = 1; list != nullptr && i <= ListCount(list) && i <= 50; ++i)
      for (int g = 1; g <= 4; ++g) (void)ExpandGenderEndings(ListString(list, i), g);
    if (list != nullptr) ListDisposeAll(list);
  }
  return 0;
}
