#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fyrne/gfx/Vector2.h"

namespace fyrne::gfx {

// Facts about a render back end's device, textures and fonts, for diagnostics.
struct RenderBackendDebugInfo {
  struct TextureInfo {
    std::uint32_t id = 0;
    std::int32_t format = 0;
    Vector2<int> size;
    // width x bytes per pixel x height x max(layer count, 1)
    unsigned long long byteSize = 0;
    std::uint32_t layerCount = 0;
  };
  struct FontInfo {
    std::uint32_t index = 0;
    std::string name;
    std::vector<std::string> names;
    unsigned long long dataSize = 0;
    unsigned long long variationCount = 0;
    unsigned long long atlasBytes = 0;
  };

  std::string driverName;
  std::uint32_t textureCapacity = 0;
  std::uint32_t filterCapacity = 0;
  std::vector<TextureInfo> textures;  // in pool order
  std::vector<FontInfo> fonts;        // non-empty font-list entries
};

}  // namespace fyrne::gfx
