#pragma once
// Names for the trainer's enums in test failures ("WrongCell" rather than a byte).
#include <ostream>

#include "trainer/northwest.h"
#include "trainer/optimize.h"
#include "trainer/prompts.h"
#include "trainer/trainer.h"

void PrintTo(ExerciseAction v, std::ostream* os);
void PrintTo(AnswerVerdict v, std::ostream* os);
void PrintTo(CellFault v, std::ostream* os);
void PrintTo(ExerciseEnd v, std::ostream* os);
void PrintTo(OptimizeAction v, std::ostream* os);
void PrintTo(OptimizeVerdict v, std::ostream* os);
void PrintTo(OptimizeStep v, std::ostream* os);
void PrintTo(QuantityItemKind v, std::ostream* os);
void PrintTo(TrainerHotKey v, std::ostream* os);

namespace transport {

// A cost as a textbook writes it: "M+5".
void PrintTo(const Cost& c, std::ostream* os);

}  // namespace transport
