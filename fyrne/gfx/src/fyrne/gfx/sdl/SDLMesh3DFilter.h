#pragma once

#include "fyrne/gfx/sdl/SDLMeshFilter.h"

namespace fyrne::gfx {

// 3D meshes with the depth test (the 3D vertex layout); blended variants leave the depth
// buffer as it was.
class SDLMesh3DFilter final : public SDLMeshFilter {
public:
  SDLMesh3DFilter();
};

}  // namespace fyrne::gfx
