/*
 * Registers each entry of the embedded shader table, by name, data pointer and size, with a new
 * in-memory file system and returns that as a shared one.
 */
#include "fyrne/gfx/ShaderRegistry.h"

#include "embeddedShaders.h"
#include "fyrne/vfs/EmbeddedFileSystem.h"

namespace fyrne::gfx {

std::shared_ptr<vfs::FileSystem> createShaderFileSystem() {
  auto fileSystem = std::make_unique<vfs::EmbeddedFileSystem>("Shaders");
  for (const detail::EmbeddedFile& file : detail::embeddedShaders()) {
    fileSystem->addFile(Path(file.name), file.bytes.data(), file.bytes.size());
  }
  return vfs::EmbeddedFileSystem::makeShared(std::move(fileSystem));
}

}  // namespace fyrne::gfx
