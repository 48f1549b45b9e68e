#pragma once

#include "fyrne/gfx/sdl/SDLMeshFilter.h"

namespace fyrne::gfx {

// 2D meshes: solid colour, one-channel textures and RGBA textures (the 2D vertex layout).
class SDLMesh2DFilter final : public SDLMeshFilter {
public:
  SDLMesh2DFilter();
};

}  // namespace fyrne::gfx
