#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "fyrne/EntityHandle.h"
#include "fyrne/Path.h"
#include "fyrne/net/CacheFileState.h"
#include "fyrne/net/HttpFileSystem.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileAdapter.h"

namespace fyrne::net {

// A file of the HTTP file system that has an entry in the disk cache. Opening a stream serves
// the complete copy in the cache folder; otherwise the first reader becomes the fetcher, whose
// stream fills the cache file while it reads, and later readers wait for it (or read the
// network themselves when it stalls or gives up). An entry removed meanwhile (cleared, cleaned
// up, or its storage gone) makes the adapter answer as for a resource that is not cached.
//
// The storage holding the entry must outlive the adapter's use; its lock guards the choice
// between hit, fetcher and waiter. One adapter is used by one thread at a time.
class HttpCachedFileAdapter : public vfs::FileAdapter {
public:
  // Only the cache makes these. `storage` holds `entry` and must not be null.
  HttpCachedFileAdapter(std::shared_ptr<HttpFileSystem> fileSystem, Path path, ComponentHandle<CacheFileState> entry,
                        Storage* storage);

  vfs::FileSystem* getFileSystem() const override { return m_fileSystem.get(); }
  std::unique_ptr<vfs::FileAdapter> clone() const override;
  // The cache file's bits when it exists and the entry is complete; else 0x849.
  vfs::FileAttributes stat() const override;
  // The cache file's size when it exists and the entry is complete; else 0.
  unsigned long long getSize() const override;
  // The entry's creation time; 0 when the entry is gone.
  long long getLastWriteTime() const override;
  // The URL, never the cache file.
  std::optional<std::string_view> getNativePath() const override { return m_path.text(); }
  std::unique_ptr<std::istream> openInputStream() const override;

private:
  // The entry's file in the cache folder.
  vfs::File cacheFileOf(const CacheFileState& state) const;
  // Whether the storage lives and the entity still carries its entry.
  bool entryExists() const;
  // Whether the entry is complete and its file exists (attribute bits as cached in m_file).
  bool servesCopy() const;
  std::unique_ptr<std::istream> waitForFetcher() const;

  std::shared_ptr<HttpFileSystem> m_fileSystem;
  mutable ComponentHandle<CacheFileState> m_handle;
  mutable vfs::File m_file;
  Path m_path;
  Storage* m_storage;
};

}  // namespace fyrne::net
