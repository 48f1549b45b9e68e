#pragma once

#include <memory>

#include <miniaudio.h>

#include "fyrne/vfs/FileSystem.h"

namespace fyrne::audio {

// miniaudio's VFS over a framework file system: every path the file system understands (archive
// members, native folders, files over HTTP) opens as a read-only file for the resource manager.
// Results are miniaudio codes: a missing file is MA_INVALID_FILE, writing MA_IO_ERROR, a short
// read at the end MA_AT_END. The callbacks run on the thread that initialises a data source and
// on miniaudio's job thread; each open file is used by one data source at a time.
class MiniAudioVfs {
public:
  explicit MiniAudioVfs(std::shared_ptr<vfs::FileSystem> fileSystem);
  MiniAudioVfs(const MiniAudioVfs&) = delete;
  MiniAudioVfs& operator=(const MiniAudioVfs&) = delete;

  // What the resource manager takes as its VFS.
  ma_vfs* vfs() noexcept { return &m_callbacks; }
  const std::shared_ptr<vfs::FileSystem>& fileSystem() const noexcept { return m_fileSystem; }

private:
  // First member, so the object's address is the ma_vfs miniaudio hands back to the callbacks.
  ma_vfs_callbacks m_callbacks;
  std::shared_ptr<vfs::FileSystem> m_fileSystem;
};

}  // namespace fyrne::audio
