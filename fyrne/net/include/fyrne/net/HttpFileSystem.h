#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "fyrne/Nothing.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/net/CacheConfiguration.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileSystem.h"

namespace fyrne {
struct SystemContext;
}

namespace fyrne::net {

class HttpCachedFileAdapter;

// Every "http://" and "https://" path as a read-only file. Nothing is requested until a stream
// is opened and read. With the disk cache enabled, a File carries a cached adapter that serves
// the copy in the cache folder or fills it while reading; otherwise a streaming adapter that
// reads the network on every open. The cache's files (the copies and the state file, which
// names every address fetched) are created readable by their owner alone (mode 0600).
//
// Always owned by a std::shared_ptr (create()): every adapter keeps its file system alive. The
// cache's bookkeeping lives as entities in the storage of the context given to enableCache;
// that storage's re-entrant lock serialises the decisions on one entry between threads.
class HttpFileSystem : public vfs::FileSystem, public std::enable_shared_from_this<HttpFileSystem> {
public:
  struct Pimpl;

  // A file system with the cache disabled.
  static std::shared_ptr<HttpFileSystem> create();
  ~HttpFileSystem() override;
  HttpFileSystem(const HttpFileSystem&) = delete;
  HttpFileSystem& operator=(const HttpFileSystem&) = delete;

  // Switches the disk cache on in the existing native folder `configuration.cacheDirectory`,
  // loads its state file ".httpcache", cleans it up and registers the CleanCache and ClearCache
  // hooks on the context's action runner. Main thread only. `maxCacheSize` must be above 0.
  // "Storage is not available", "Native File System is not available" and "Invalid cache
  // directory" leave the cache off; after "Failed to store cache configuration: {}" it stays on.
  // A state file that cannot be read or loaded is removed with a warning and the cache starts
  // empty.
  Result<Nothing> enableCache(const SystemContext& context, CacheConfiguration configuration);
  // Writes the cache's entries to the state file, replacing it in one step. Main thread only.
  // "Invalid cache directory" when the cache is off.
  Result<Nothing> saveCacheState();

  // "https", also for "http://" paths.
  std::string_view getPrefix() const override;
  // True for a valid path whose scheme is exactly "http" or "https" and whose root is "//".
  bool owns(const Path& path, bool mustExist) const override;
  // The invalid File for a path not owned. Never sends a request.
  vfs::File getFile(const Path& path) override;
  vfs::File getFile(Path&& path) override;
  // "https://" and "http://", in this order.
  std::vector<Path> getRoots() const override;

private:
  friend class HttpCachedFileAdapter;

  HttpFileSystem();
  // The cache folder; invalid while the cache is off. Written only by enableCache.
  const vfs::File& cacheFolder() const;

  std::unique_ptr<Pimpl> m_pimpl;
};

}  // namespace fyrne::net
