#pragma once
// The graphics layer's part of a session: the graphics library, layer, windows and buttons.
#include "input/inputpart.h"
#include "graphics/bgi.h"
#include "graphics/grlayer.h"
#include "graphics/winsman.h"
#include "graphics/windowsl.h"
#include "graphics/buttons.h"

struct GraphicsPart : InputPart {
  BgiState bgi;
  GrLayerState layer;
  WindowsLState windowsL;
  WinsManState winsMan;
  ButtonsState buttons;

 protected:
  explicit GraphicsPart(std::unique_ptr<pc::Machine> machine) : InputPart(std::move(machine)) {}
};
