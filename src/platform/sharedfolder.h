#pragma once
// The folders of a class's shared directory: what a station makes, mends and opens there,
// and the admin's check of a directory prepared for a class.
#include <string>
#include <vector>

namespace pc {

// A class where every student has a login of their own: a station adds entries of its own
// to the shared folders and can change no other's. A folder the program makes is sticky
// and grants the group and the others what the folder above grants them, the mailboxes'
// folders without read, so that the others can write into them but not list them; a file
// it makes is 0644. A folder of this user that lacks the sticky bit or the class's write
// gets them; nothing of another user is ever changed.
enum class SharedFolderKind { Listed, Unlisted };

// The folder name below the directory dir as a descriptor, never through a link; made when
// missing if create. -1 with the errno value in error. Without read access to it (another
// user's mailbox) the descriptor only serves to reach names inside it.
int OpenSharedFolder(int dir, const char* name, SharedFolderKind kind, bool create, int& error);

// What is wrong with dir as a class's shared directory, one line each for the admin who
// prepares it; empty when nothing is.
std::vector<std::string> CheckClassDir(const std::string& dir);

}  // namespace pc
