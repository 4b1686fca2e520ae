/*
 * Closes the owned descriptor when it is replaced or destroyed.
 */
#include "platform/fd.h"

#include <unistd.h>

namespace pc {

Fd::~Fd() { Reset(); }

void Fd::Reset(int fd) {
  // Negative means none held; 0 is valid.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

}  // namespace pc
