#include "fyrne/gfx/ShaderRegistry.h"

#include "embeddedShaders.h"
#include "fyrne/vfs/EmbeddedFileSystem.h"

namespace fyrne::gfx {

std::shared_ptr<vfs::FileSystem> createShaderFileSystem() {
  auto fileSystem = std::make_unique<vfs::EmbeddedFileSystem>("Shaders");
  for (const EmbeddedShader& shader : embeddedShaders()) {
    fileSystem->addFile(Path(shader.name), shader.bytes.data(), shader.bytes.size());
  }
  return vfs::EmbeddedFileSystem::makeShared(std::move(fileSystem));
}

}  // namespace fyrne::gfx
