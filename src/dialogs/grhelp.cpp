#include "dialogs/grhelp.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "dialogs/dialogspart.h"
#include "dialogs/setbox.h"
#include "dialogs/viewer.h"
#include "graphics/bgi.h"
#include "graphics/buttons.h"
#include "graphics/winsman.h"
#include "platform/machine.h"
#include "services/error.h"
#include "services/exitchain.h"
#include "services/files.h"
#include "services/strnum.h"
#include "services/toolkittexts.h"

namespace {

constexpr uint16_t kHelpClickHz = 450;
constexpr uint16_t kHelpClickMs = 90;
// Links nest no deeper than this; a topic already being expanded is not entered again.
constexpr std::size_t kMaxLinkDepth = 32;
// Links pulled in by one load, all depths together: topics that each link the next several
// times would otherwise multiply into more lines than any help shows, and never finish.
constexpr int kMaxLinkExpansions = 1000;
constexpr std::size_t kHelpTitleMax = 90;
constexpr uint32_t kHelpWindowStyle = kStyleScrollAll;

// The window's title as set; the built-in one in the toolkit's language.
ShortString HelpWindowTitle() {
  const ShortString& title = GrHelp().HelpTitle;
  return title == Kit(Language::Russian, KitText::HelpTitle) ? ShortString(Kit(KitText::HelpTitle)) : title;
}

// The choice bar's way to the help of an item.
bool ShowHelpTopicHook(uint32_t topic) { return ShowHelp(HelpWindowTitle(), static_cast<int32_t>(topic)); }

void ShowHelpFailure() {
  ShortString text(Kit(KitText::NoHelpText));
  text += kItemMark;
  text += ExpandGenderEndings(Kit(KitText::NoHelpButton));
  ChoiceBox(Kit(KitText::NoHelpTitle), text, 1);
}

int32_t ReadInt32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                              uint32_t(p[3]) << 24);
}

// The image in memory and the bytes the block really holds; no bytes when it is not there.
struct ImageView {
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
};

ImageView ImageBytes() {
  const GrHelpState& st = GrHelp();
  if (st.image == 0) return {};
  LoadVMM(st.image);
  const void* p = nullptr;
  GetPtrVMM(st.image, p);
  const VmmDescriptor* d = DescriptorOf(st.image);
  if (p == nullptr || d == nullptr) return {};
  return {static_cast<const uint8_t*>(p), d->size};
}

void ReleaseImage() {
  GrHelpState& st = GrHelp();
  if (st.image != 0) FreeVMM(st.image);
  st.image = 0;
  st.available = false;
}

HelpTopicEntry ReadEntry(const uint8_t* p) {
  HelpTopicEntry e;
  e.number = ReadInt32(p);
  e.start = ReadInt32(p + 4);
  e.end = ReadInt32(p + 8);
  const std::size_t len = std::min<std::size_t>(p[12], kHelpNameMax);
  e.name = ShortString(std::string_view(reinterpret_cast<const char*>(p + 13), len));
  return e;
}

// The topics being expanded, the innermost last, and how many links one load pulled in.
struct LinkWalk {
  std::vector<int32_t> chain;
  int expansions = 0;
};

// The topic's text and its length. The text holds one byte more than the topic, so that a
// carriage return at its last byte may end a line; positions outside the text area are not
// there to be read. Nullopt when the image is not there.
struct TopicText {
  std::string text;
  int64_t length = 0;
};

std::optional<TopicText> CopyTopicText(const HelpTopicEntry& e) {
  const auto [image, blockSize] = ImageBytes();
  if (image == nullptr) return std::nullopt;
  const int64_t count = ReadInt32(image + 16);
  const int64_t area = kHelpHeaderSize + kHelpEntrySize * std::max<int64_t>(count, 0);
  const int64_t areaLen = std::max<int64_t>(int64_t(blockSize) - area, 0);
  const int64_t first = std::max<int64_t>(e.start, 1);
  const int64_t end = std::min<int64_t>(e.end, areaLen + 1);
  TopicText t;
  t.length = end - first;
  if (first < end) {
    const int64_t last = std::min<int64_t>(end, areaLen);
    t.text.assign(reinterpret_cast<const char*>(image + area + first - 1),
                  static_cast<std::size_t>(last - first + 1));
  }
  return t;
}

int LoadTopic(std::string_view key, List*& list, int mode, char findMode, LinkWalk& walk);

// One line of a topic into the list: a link in expanding mode brings its topic in instead,
// unless that would loop or go too deep; a link to no topic then shows nothing at all.
void AddTopicLine(std::string_view raw, List*& list, int mode, LinkWalk& walk) {
  ShortString line(raw);  // a line is cut to 255 characters before its endings are chosen
  line = ExpandGenderEndings(line);
  const HelpLink link = ParseHelpLink(line);
  if (link.isLink) line = link.shown;
  if (mode == kLinksExpanded && link.isLink) {
    HelpTopicEntry target;
    int32_t number = 0;
    if (FindHelpTopic(link.name, target, kFindByName) == 0) number = target.number;
    const std::vector<int32_t>& chain = walk.chain;
    const bool looping = chain.size() >= kMaxLinkDepth || walk.expansions >= kMaxLinkExpansions ||
                         std::find(chain.begin(), chain.end(), number) != chain.end();
    if (!looping) {
      ++walk.expansions;
      LoadTopic(HelpNumberKey(number), list, kLinksExpanded, kFindByNumber, walk);
      return;
    }
  }
  ListAddString(list, line);
}

int LoadTopic(std::string_view key, List*& list, int mode, char findMode, LinkWalk& walk) {
  HelpTopicEntry e;
  const int code = FindHelpTopic(key, e, findMode);
  if (code != 0) return code;
  if (list == nullptr) ListCreate(list);

  // The topic's text is copied out first: appending lines takes heap memory, and the
  // memory manager may move the image away meanwhile.
  const std::optional<TopicText> topic = CopyTopicText(e);
  if (!topic) return kHelpNotAvailable;
  const std::string& text = topic->text;

  walk.chain.push_back(e.number);
  int64_t lineStart = 0;
  for (int64_t p = 0; p < topic->length;) {
    if (text[p] == '\r' && p + 1 < int64_t(text.size()) && text[p + 1] == '\n') {
      AddTopicLine(std::string_view(text).substr(lineStart, p - lineStart), list, mode, walk);
      p += 2;
      lineStart = p;
    } else {
      ++p;
    }
  }
  walk.chain.pop_back();
  return 0;
}

}  // namespace

GrHelpState& GrHelp() { return Current<DialogsPart>().grHelp; }

void HelpReaderStart() { AddExitProc(HelpReaderExitProc); }

void GrHelpStart() {
  GrHelpState& st = GrHelp();
  AddExitProc(GrHelpExitProc);
  KbdEventsState& kbd = KbdEvents();
  st.nextFilter = kbd.KeyFilter;
  kbd.KeyFilter = HelpKeyFilter;
  Buttons().ShowHelpTopic = ShowHelpTopicHook;
}

void GrHelpStop() {
  GrHelpState& st = GrHelp();
  KbdEventsState& kbd = KbdEvents();
  if (kbd.KeyFilter == HelpKeyFilter) kbd.KeyFilter = st.nextFilter ? st.nextFilter : DefaultKeyFilter;
  st.nextFilter = nullptr;
  ButtonsState& buttons = Buttons();
  if (buttons.ShowHelpTopic == ShowHelpTopicHook) buttons.ShowHelpTopic = NoHelpTopic;
  ReleaseImage();
}

void HelpReaderExitProc() { ReleaseImage(); }

void GrHelpExitProc() { ReleaseImage(); }

namespace {

// The whole file, when it is small enough for one block.
int ReadHelpFile(std::string_view name, std::vector<uint8_t>& bytes) {
  pc::RunTime& rt = pc::PC().runtime;
  FileVar f;
  if (OpenFile(f, 1, name, kOpenRead) != 0) {
    rt.IOResult();
    return kHelpUnreadable;
  }
  const int64_t size = f.FileSize();
  int code = rt.IOResult() != 0 ? kHelpUnreadable : size > int64_t(kVmmMaxBlock) ? kHelpTooLarge : 0;
  if (code == 0) {
    bytes.resize(static_cast<std::size_t>(size));
    uint32_t got = 0;
    f.BlockRead(bytes.data(), static_cast<uint32_t>(size), &got);
    if (rt.IOResult() != 0 || got != size) code = kHelpUnreadable;
  }
  CloseFile(f);
  rt.IOResult();
  return code;
}

}  // namespace

int LoadHelpFile(std::string_view name) {
  if (!FileExists(name)) return kHelpNoFile;
  std::vector<uint8_t> bytes;
  int code = ReadHelpFile(name, bytes);
  if (code == 0)
    code = bytes.empty() ? kHelpNoDollar : CheckHelpImage(bytes.data(), int32_t(bytes.size()));
  VmmHandle h = 0;
  if (code == 0) {
    AllocBlock(h, static_cast<uint16_t>(bytes.size()), "HELP");
    void* p = nullptr;
    if (h != 0) GetPtrVMM(h, p);
    if (p != nullptr)
      std::memcpy(p, bytes.data(), bytes.size());
    else
      code = kHelpNoMemory;
  }
  if (code != 0) {
    if (h != 0) FreeVMM(h);
    if (ErrorUnit().WriteLog)
      WriteErrorLog(0, ShortString(name) + ": файл помощи не загружен, код "_cp + NumToStr(code, 1).view(),
                    "in LoadHelpFile");
    return code;
  }
  ReleaseImage();
  GrHelpState& st = GrHelp();
  st.image = h;
  st.imageSize = static_cast<int32_t>(bytes.size());
  st.available = true;
  return kHelpOk;
}

std::string HelpNumberKey(int32_t number) {
  const auto u = static_cast<uint32_t>(number);
  const char b[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                     static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
  return std::string(b, 4);
}

HelpLink ParseHelpLink(std::string_view line) {
  HelpLink l;
  const std::size_t open = line.find('{');
  if (open == std::string::npos) return l;
  const std::size_t close = line.find('}', open + 1);
  if (close == std::string::npos) return l;
  l.isLink = true;
  l.open = open;
  l.close = close;
  const std::size_t colon = line.find(':', open + 1);
  if (colon != std::string::npos && colon < close) {
    l.shown = line.substr(open + 1, colon - open - 1);
    l.name = line.substr(colon + 1, close - colon - 1);
  } else {
    l.shown = line.substr(open + 1, close - open - 1);
    l.name = l.shown;
  }
  l.name = Trim(l.name).substr(0, kHelpNameMax);
  return l;
}

int CheckHelpImage(const uint8_t* image, int32_t size) {
  if (image == nullptr || image[0] != '$') return kHelpNoDollar;
  // A known size shorter than the header: nothing past it is read.
  if (size < 0 || (size != 0 && size < int32_t(kHelpHeaderSize))) return kHelpIndexTooLong;
  const ShortString& sig = GrHelp().signature;
  if (std::memcmp(image + 1, sig.data(), std::min<std::size_t>(sig.size(), 9)) != 0)
    return kHelpBadSignature;
  Real48 version;
  std::memcpy(version.data(), image + 10, version.size());
  if (!(Real48ToDouble(version) >= kHelpMinVersion)) return kHelpOldVersion;
  const int64_t count = ReadInt32(image + 16);
  if (size != 0 && kHelpHeaderSize + kHelpEntrySize * count > int64_t(size))
    return kHelpIndexTooLong;
  return kHelpOk;
}

int FindHelpTopic(std::string_view key, HelpTopicEntry& entry, char mode) {
  const GrHelpState& st = GrHelp();
  if (!st.available) return kHelpNotAvailable;
  const auto [image, blockSize] = ImageBytes();
  if (image == nullptr) return kHelpNotAvailable;
  // A block shorter than the header has no room for the index either.
  if (blockSize < kHelpHeaderSize) return kHelpIndexTooLong;
  const int code = CheckHelpImage(image, st.imageSize);
  if (code != 0) return code;
  if (mode != kFindByName && mode != kFindByNumber) return kHelpBadMode;

  const ShortString upKey = UpCaseStr(key);
  char number[4] = {};
  std::memcpy(number, key.data(), std::min<std::size_t>(key.size(), 4));
  const int32_t wanted = ReadInt32(reinterpret_cast<const uint8_t*>(number));
  const int64_t count = ReadInt32(image + 16);
  for (int64_t i = 0; i < count; ++i) {
    const int64_t at = kHelpHeaderSize + kHelpEntrySize * i;
    if (at + kHelpEntrySize > int64_t(blockSize)) break;  // an index the block cuts short
    HelpTopicEntry e = ReadEntry(image + at);
    const bool match = mode == kFindByName ? UpCaseStr(e.name) == upKey : e.number == wanted;
    if (match) {
      entry = e;
      return kHelpOk;
    }
  }
  return kHelpNoTopic;
}

int LoadHelpTopic(std::string_view key, List*& list, int mode, char findMode) {
  LinkWalk walk;
  return LoadTopic(key, list, mode, findMode, walk);
}

ShortString ExpandGenderEndings(std::string_view text) {
  return ExpandGenderEndings(text, GrHelp().UserGender);
}

ShortString ExpandGenderEndings(std::string_view text, int gender) {
  ShortString out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '`') {
      out += text[i++];
      continue;
    }
    if (gender < 1 || gender > 4) {
      out += text.substr(std::min(text.size(), i + 2));
      return out;
    }
    ++i;
    int alternative = 1;
    while (i < text.size() && text[i] != '`') {
      if (text[i] == '/')
        ++alternative;
      else if (alternative == gender)
        out += text[i];
      ++i;
    }
    ++i;  // past the closing backquote
  }
  return out;
}

bool ShowHelp(std::string_view title, int32_t topic) {
  if (!GrHelp().available) return false;
  List* list = nullptr;
  if (LoadHelpTopic(HelpNumberKey(topic), list, kLinksExpanded, kFindByNumber) != 0) {
    if (list) ListDisposeAll(list);
    return false;
  }
  GrHelpState& set = GrHelp();
  set.HelpWidth = static_cast<int16_t>(std::min<int>(GetMaxX(), set.HelpWidth));
  set.HelpHeight = static_cast<int16_t>(GetMaxY() * 8 / 10);
  const int x = (GetMaxX() - set.HelpWidth) / 2;
  const int y = (GetMaxY() - set.HelpHeight) / 2;
  WindowHandle window = 0;
  CreateWindow(x, y, x + set.HelpWidth, y + set.HelpHeight, title.substr(0, kHelpTitleMax),
               Kit(KitText::HelpStatus), kHelpWindowStyle,
               window);
  if (window == 0) {
    ListDisposeAll(list);
    return false;
  }
  OpenWindow(window);
  ViewerState& viewer = Viewer();
  const uint8_t viewerFont = viewer.ViewerFont;
  viewer.ViewerFont = set.HelpFont;
  // F1 may come from inside another viewing: how that one ends is not the help's Esc.
  const bool escaped = viewer.escaped;
  ViewList(window, list);
  viewer.escaped = escaped;
  viewer.ViewerFont = viewerFont;
  CloseWindow(window);
  ListDisposeAll(list);
  FlushInput();
  return true;
}

KeyCode HelpKeyFilter(KeyCode key) {
  const GrHelpState& st = GrHelp();
  const KeyFilterFunc next = st.nextFilter ? st.nextFilter : DefaultKeyFilter;
  if (key != kKeyF1) return next(key);
  if (KbdEvents().KeyClick) Beep(kHelpClickHz, kHelpClickMs);
  const auto topic = static_cast<int32_t>(Buttons().CurrentHelpTopic);
  if (st.available && !ShowHelp(HelpWindowTitle(), topic)) {
    ShowHelpFailure();
    return kKeyF1;
  }
  return next(kKeyNone);
}
