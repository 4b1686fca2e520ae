#pragma once
// The dialogs' part of a session: the line editor, boxes, help window and viewer.
#include "graphics/graphicspart.h"
#include "dialogs/setbox.h"
#include "dialogs/gredstr.h"
#include "dialogs/grhelp.h"
#include "dialogs/viewer.h"

struct DialogsPart : GraphicsPart {
  SetBoxState setBox;
  GrEdStrState grEdStr;
  GrHelpState grHelp;
  ViewerState viewer;

 protected:
  explicit DialogsPart(std::unique_ptr<pc::Machine> machine) : GraphicsPart(std::move(machine)) {}
};
