#pragma once

#include <memory>

namespace fyrne::vfs {
class FileSystem;
}

namespace fyrne::gfx {

// The in-memory file system "Shaders" with the shader set compiled at build time: per shader
// the Metal source ("blur.frag.msl") and the SPIR-V module ("blur.frag.spv"), added in a fixed
// order. The bytes are static for the process and never copied.
std::shared_ptr<vfs::FileSystem> createShaderFileSystem();

}  // namespace fyrne::gfx
