#pragma once
// Variants: a number that fixes the run's problems, so a whole class can work on the same
// ones. /VAR=n on the command line wins over the teacher's [Trainer] Variant=n or
// Variants=a-b (a range each run draws one from by the clock). With a variant the
// generator runs unchanged, its clock replaced by a time derived from the variant and the
// problem's number; without one the problems come from the clock as always.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/clock.h"
#include "services/shortstr.h"
#include "trainer/teacherini.h"
#include "trainer/texts.h"

inline constexpr std::string_view kVariantSwitch = "/VAR=";
inline constexpr TextRef kVariantLabel{TextId::VariantLabel};
inline constexpr TextRef kBadVariantSetting{TextId::BadVariantSetting};

struct VariantState {
  int32_t Number = 0;  // 0: no variant
  int ProblemNumber = 0;  // the method whose problem the generator is making
};

VariantState& Variant();

// The variant a run draws from first..last with the clock's seed.
int32_t DrawVariant(int32_t first, int32_t last, uint32_t clockSeed);
// The time the generator reads for the problem of method 1, 2, ... of variant n: different
// variants give different times for the same method.
pc::DosDateTime VariantClock(int32_t n, int problem);

// A /VAR= word that cannot be read ends the program before it starts: the message on err
// and exit code 2; else -1.
int VariantOption(int argc, const char* const* argv, std::FILE* err);
// The run's variant: /VAR=, else the first teacher's file that has Variant or Variants
// (a fixed one before a range; both empty there: none).
// A teacher's value that cannot be read goes to the error log and sets no variant.
void ChooseVariant();
// The problem of a method's exercise in Transport(): the run's problem from outside when
// there is one, else from the variant and the method's number
// when there is a variant (so it does not depend on which other methods run); its table
// starts from the start sizes.
void GenerateRunProblem(int method);
// "Вариант 17", or empty without a variant.
ShortString VariantText();
