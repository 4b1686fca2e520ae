#pragma once
// Help: topics from one help file image held as a memory-manager block, an index of
// numbered, named topics followed by their texts. Topic lines may pull in other topics
// through links and carry word endings that follow the user's grammatical gender.
// The program reads its help file at start; with no image in place F1 only clicks.
#include <cstdint>
#include <string>
#include <string_view>

#include "input/kbdevents.h"
#include "services/lists.h"
#include "memory/vmm.h"
#include "services/shortstr.h"
#include "services/toolkittexts.h"

// Layout of the image.
inline constexpr std::string_view kHelpSignature = "VRL Help!";
inline constexpr uint32_t kHelpHeaderSize = 256;   // "$", signature, version, count, rest
inline constexpr uint32_t kHelpEntrySize = 44;     // one index entry
inline constexpr uint32_t kHelpNameMax = 31;       // a topic name's characters
inline constexpr double kHelpMinVersion = 3.0;

// Results of the image check and the topic search.
enum : int {
  kHelpOk = 0,
  kHelpNoDollar = 1,      // CheckHelpImage
  kHelpNotAvailable = 1,  // FindHelpTopic
  kHelpBadSignature = 2,  // CheckHelpImage
  kHelpNoTopic = 2,       // FindHelpTopic
  kHelpOldVersion = 3,
  kHelpIndexTooLong = 4,
  kHelpBadMode = 10,
  // LoadHelpFile, besides the check's codes.
  kHelpNoFile = -1,      // nothing there: help stays unavailable, nothing is logged
  kHelpTooLarge = 5,     // more than one memory-manager block holds
  kHelpUnreadable = 6,
  kHelpNoMemory = 7,
};

// Find modes: by name, by number.
inline constexpr char kFindByName = 'N';
inline constexpr char kFindByNumber = 'V';
// Load modes: links kept as their shown text, links replaced by their topics.
inline constexpr int kLinksAsText = 0;
inline constexpr int kLinksExpanded = 1;

// One index entry as found.
struct HelpTopicEntry {
  int32_t number = 0;
  int32_t start = 0;  // position of the first character, from 1 in the text area
  int32_t end = 0;    // position just after the text
  ShortString name;
};

struct GrHelpState {
  ShortString signature = ShortString(kHelpSignature);
  bool available = false;
  VmmHandle image = 0;
  int32_t imageSize = 0;  // 0: the index is not measured against the size
  KeyFilterFunc nextFilter = nullptr;  // the filter HelpKeyFilter hands keys on to
  // The help window's settings; the configuration file keeps them.
  uint8_t HelpFont = 0;
  int16_t HelpWidth = 522;
  int16_t HelpHeight = 120;
  int16_t UserGender = 4;  // 1 to 4, chooses the word endings
  ShortString HelpTitle = ShortString(Kit(Language::Russian, KitText::HelpTitle));  // English shown in English
};

GrHelpState& GrHelp();
// The topic reader's start: its exit procedure.
void HelpReaderStart();
// The help window's start: its exit procedure, HelpKeyFilter at the head of the chain and
// the choice bar's way to a topic.
void GrHelpStart();
// Takes HelpKeyFilter and the topic hook out again and gives the image back.
void GrHelpStop();
// The exit procedures: the image goes back to the memory manager.
void HelpReaderExitProc();
void GrHelpExitProc();

// Reads a help file into a memory-manager block and puts it in place when it passes the
// image check; a file that is there but cannot be used is named in the error log and
// leaves help as it was.
int LoadHelpFile(std::string_view name);

// The key of a search by number: the number's 4 bytes.
std::string HelpNumberKey(int32_t number);

// A link line: "{shown:name}" or "{name}"; the whole line shows as its shown text.
struct HelpLink {
  bool isLink = false;
  std::size_t open = 0, close = 0;  // where the braces stand
  ShortString shown;
  ShortString name;  // trimmed, at most 31 characters
};
HelpLink ParseHelpLink(std::string_view line);

// 0 when the image can be used; size 0 skips the index-length test.
int CheckHelpImage(const uint8_t* image, int32_t size);
// Mode 'N': key is a topic name (letter case ignored); mode 'V': its first 4 bytes are a
// topic number.
int FindHelpTopic(std::string_view key, HelpTopicEntry& entry, char mode);
// Appends the topic's lines to the list (created when there is none).
int LoadHelpTopic(std::string_view key, List*& list, int mode, char findMode);

// Gendered endings "`a/b/c/d`" by the user's gender (1 to 4).
ShortString ExpandGenderEndings(std::string_view text);
ShortString ExpandGenderEndings(std::string_view text, int gender);

// Shows the topic in a help window; true when it was shown.
bool ShowHelp(std::string_view title, int32_t topic);
// F1 asks for the help of the current topic; other keys pass on.
KeyCode HelpKeyFilter(KeyCode key);
