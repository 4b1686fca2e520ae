/*
 * Stores the switches before the modules start, so they are already there during start-up.
 */
#include "support/trainersetup.h"

#include "services/strnum.h"
#include "trainer/session.h"

namespace support {

void SetUpTrainerWith(std::vector<ShortString> switches) {
  SetCommandLineParams(std::move(switches));
  Current<Session>().StartUpTo(kTrainerModule);
}

}  // namespace support
