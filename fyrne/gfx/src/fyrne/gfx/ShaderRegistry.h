#pragma once

#include <memory>

namespace fyrne::vfs {
class FileSystem;
}

namespace fyrne::gfx {

// The in-memory file system "Shaders" serving the shaders compiled at build time ("clip.vert.spv"
// and its like). The bytes are static for the process.
std::shared_ptr<vfs::FileSystem> createShaderFileSystem();

}  // namespace fyrne::gfx
