#pragma once
// The session fixture for the trainer's tests: a Boot, then the trainer's set-up.
#include <vector>

#include "support/sessiontest.h"
#include "support/trainersetup.h"

namespace support {

class TrainerTest : public SessionTest {
 protected:
  void SetUpWith(std::vector<ShortString> switches) { SetUpTrainerWith(std::move(switches)); }
};

}  // namespace support
