#pragma once
// The services' part of a session: the states of the strings, lists, files, exit chain and
// error units, the toolkit's language.
#include "platform/sessioncore.h"
#include "services/error.h"
#include "services/exitchain.h"
#include "services/files.h"
#include "services/lists.h"
#include "services/strnum.h"
#include "services/toolkittexts.h"

struct ServicesPart : SessionCore {
  StrNumState strNum;
  ListsState lists;
  FilesState files;
  ExitChainState exitChain;
  ErrorState error;
  ToolkitTextsState toolkitTexts;

 protected:
  explicit ServicesPart(std::unique_ptr<pc::Machine> machine) : SessionCore(std::move(machine)) {}
};
