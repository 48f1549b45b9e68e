#pragma once

// The audio targets' input as a file of a file system in memory: the first byte picks the
// file's extension (decoders are chosen by it first) and a few settings, the rest is the file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fyrne/Path.h"
#include "fyrne/vfs/EmbeddedFileSystem.h"

namespace fuzzing {

struct AudioInput {
  std::shared_ptr<fyrne::vfs::EmbeddedFileSystem> fileSystem;
  fyrne::Path path;
  std::uint8_t settings = 0;  // the first byte, for the target's own choices
};

// None (a null file system) for an empty input.
inline AudioInput audioInput(const std::uint8_t* data, std::size_t size) {
  static constexpr const char* kExtensions[] = {"wav", "flac", "mp3", "opus", "ogg", "bin"};
  if (size < 1) {
    return {};
  }
  AudioInput input;
  input.settings = data[0];
  input.fileSystem =
      fyrne::vfs::EmbeddedFileSystem::makeShared(std::make_unique<fyrne::vfs::EmbeddedFileSystem>("mem"));
  const std::string name = std::string("sound.") + kExtensions[data[0] % std::size(kExtensions)];
  input.fileSystem->addFile(fyrne::Path(name), data + 1, size - 1);
  input.path = input.fileSystem->getRootPath().append(name);
  return input;
}

}  // namespace fuzzing
