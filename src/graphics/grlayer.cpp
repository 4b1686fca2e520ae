#include "graphics/grlayer.h"

namespace {
GrLayerState g_layer;
}  // namespace

void GrLayerState::reset() { *this = GrLayerState{}; }

GrLayerState& GrLayer() { return g_layer; }

void GrLayerReset() { g_layer.reset(); }
