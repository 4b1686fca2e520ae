// One station of the journal load test: appends COUNT records of its own to the shared
// journal of one student, as fast as it can.
// Usage: journal_append_worker SHARED_DIR STATION COUNT
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sharedfile.h"
#include "trainer/journal.h"
#include "trainer/methods.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string dir = argv[1], station = argv[2];
  const int count = std::atoi(argv[3]);
  for (int k = 1; k <= count; ++k) {
    std::vector<ShortString> f(kJournalColumns);
    f[kJcName] = "LOAD";
    f[kJcStation] = ShortString(station);
    f[kJcMethod] = BuiltInPlanMethods().front().info.journalName;
    f[kJcErrors] = ShortString(std::to_string(k));
    f[kJcState] = ShortString(kStateFinished);
    f[kJcSeconds] = ShortString(station.substr(2));
    // Records of many lengths, quoted ones among them.
    f[kJcProblem] = ShortString(std::string(static_cast<std::size_t>(k * 12), 'x') + ",\"");
    f[kJcPlanCost] = "0";
    const int error = pc::AppendWholeRecord(dir, kJournalFolder, JournalFileName("LOAD"), JournalHeaderText(),
                                            JournalRecordText(f));
    if (error != 0) {
      std::fprintf(stderr, "%s: %s\n", station.c_str(), pc::SharedFileError(error).c_str());
      return 1;
    }
  }
  return 0;
}
