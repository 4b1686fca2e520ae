/*
 * Puts the command-line switches in place before the trainer's set-up runs.
 */
#include "support/trainersetup.h"

#include "services/strnum.h"
#include "trainer/trainer.h"

namespace support {

void SetUpTrainerWith(std::vector<ShortString> switches) {
  SetCommandLineParams(std::move(switches));
  SetUpTrainer();
}

}  // namespace support
