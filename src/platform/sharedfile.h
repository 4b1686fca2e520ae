#pragma once
// Files that several stations write into at once (a class's journal in the shared
// directory) and that are read back as untrusted input. Below the given directory nothing
// is followed as a symbolic link, only plain files are opened (never waiting on a FIFO),
// every read is bounded, and a record goes to its file whole in one write, so records of
// stations appending together never interleave. A file with a second hard link is refused:
// that link may lead to a file outside.
//
// Every call returns 0 or an errno value; names are host names (UTF-8) of one component.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// How long an append waits for another station's lock before it writes all the same.
inline constexpr int kAppendLockWaitMs = 2000;


// Appends record to hostDir/folder/name ("" folder: hostDir itself). The folder is made
// when missing (as a shared folder) and must be a directory itself, not a link; the file is
// made when missing, 0644, and must be a plain file with one link (EMLINK for more). When
// the file is empty, header goes in front of the record in the same write; after a file
// whose last line has no end, the record starts a line of its own. A write that cannot be
// done whole is an error (ENOSPC for a short one) and what it wrote is cut off again, so no
// torn line stays for the next record to be glued onto.
int AppendWholeRecord(const std::string& hostDir, std::string_view folder, std::string_view name,
                      std::string_view header, std::string_view record);

// The first maxEntries plain files of hostDir/folder by name, sorted (however many there
// are and in whatever order the folder holds them); the plain files after them are
// counted in leftOut, links, directories and anything else in skipped. ENOENT when the
// folder is missing.
int ListPlainFiles(const std::string& hostDir, std::string_view folder, std::size_t maxEntries,
                   std::vector<std::string>& names, int& skipped, int& leftOut);

// Who owns a file, where its file system keeps owners (FAT, exFAT and NTFS mounts do not).
struct FileOwner {
  bool known = false;
  uint32_t uid = 0;
};

// At most maxBytes of the plain file hostDir/folder/name; cut tells whether there was more.
// EMLINK for a file with more than one hard link.
int ReadPlainFile(const std::string& hostDir, std::string_view folder, std::string_view name,
                  std::size_t maxBytes, std::string& out, bool& cut, FileOwner* owner = nullptr);

// The users of this host by their login as the network shell registers it (CP866).
std::map<std::string, uint32_t> HostLoginUids();

// The host's name for records of who wrote them ("localhost" when it has none).
std::string StationHostName();

// The text of an errno value.
std::string SharedFileError(int error);

}  // namespace pc
