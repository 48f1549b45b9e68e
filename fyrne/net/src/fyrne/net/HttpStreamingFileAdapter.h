#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "fyrne/Path.h"
#include "fyrne/net/HttpFileSystem.h"
#include "fyrne/vfs/FileAdapter.h"

namespace fyrne::net {

// The attribute bits of a resource answered without the cache: readable, exists, regular file
// and remote. No request is made to learn them.
inline constexpr vfs::FileAttributes kUncachedResourceAttributes =
    vfs::FileAttribute::kReadable | vfs::FileAttribute::kExists | vfs::FileAttribute::kFile | vfs::FileAttribute::kRemote;
static_assert(kUncachedResourceAttributes == 0x849);

// A file of the HTTP file system read straight from the network each time a stream is opened.
// Read-only, without children; every other operation is refused with "Not supported" or
// answered with a fixed value. No query makes a request.
class HttpStreamingFileAdapter : public vfs::FileAdapter {
public:
  HttpStreamingFileAdapter(std::shared_ptr<HttpFileSystem> fileSystem, Path path);

  vfs::FileSystem* getFileSystem() const override { return m_fileSystem.get(); }
  std::unique_ptr<vfs::FileAdapter> clone() const override;
  // Always 0x849; the size is 0.
  vfs::FileAttributes stat() const override { return kUncachedResourceAttributes; }
  // The URL (empty for an invalid path).
  std::optional<std::string_view> getNativePath() const override { return m_path.text(); }
  // A new stream on the URL; in its fail state when the request cannot be set up.
  std::unique_ptr<std::istream> openInputStream() const override;

private:
  std::shared_ptr<HttpFileSystem> m_fileSystem;
  Path m_path;
};

}  // namespace fyrne::net
