/*
 * Closes the held descriptor at scope end, unless release() left -1.
 */
#include "platform/fd.h"

#include <unistd.h>

namespace pc {

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace pc
