#include "support/idleprobe.h"

namespace support {

std::function<void()>& IdleProbe() {
  static std::function<void()> probe;  // the test process's, not a unit's
  return probe;
}

void RunIdleProbe() {
  if (IdleProbe()) IdleProbe()();
}

}  // namespace support
