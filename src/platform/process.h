#pragma once
// Processes of this host as files shared between programs name them: an owner tag of the
// host, the process id and the kernel's start time, and whether the owner of a tag is gone.
#include <string>
#include <string_view>

namespace pc {

std::string HostName();
long ProcessId();
// The kernel's start time of a process ("" when unknown), so that a reused pid is not
// taken for the old one.
std::string ProcessStart(long pid);
// True when the process no longer runs (or its pid now belongs to another one).
bool ProcessGone(long pid, const std::string& start);

// "host pid start" of this process.
std::string OwnerTag();
// True only when the tag names a process of this host that is gone; a tag of another
// host, or one that cannot be read, is never taken for a gone owner.
bool OwnerGone(std::string_view tag);

}  // namespace pc
