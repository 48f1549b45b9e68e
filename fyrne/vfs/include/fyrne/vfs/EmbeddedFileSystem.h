#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "fyrne/vfs/FileSystem.h"

namespace fyrne::vfs {

// A read-only file system over byte blocks already in memory, usually data linked into the
// executable. Files are added under the root named at construction; directories exist only as
// the parents of files. The bytes are referenced, never copied: they must outlive the file
// system. Filled right after creation on one thread, then only read, so it may be shared.
class EmbeddedFileSystem : public FileSystem, public std::enable_shared_from_this<EmbeddedFileSystem> {
public:
  // The root is `name` followed by ":/" ("embedded:/"); a name that makes no valid absolute root
  // ends the process.
  explicit EmbeddedFileSystem(std::string_view name);
  ~EmbeddedFileSystem() override;
  EmbeddedFileSystem(const EmbeddedFileSystem&) = delete;
  EmbeddedFileSystem& operator=(const EmbeddedFileSystem&) = delete;

  // Puts a new file system into a shared pointer, as its adapters need.
  static std::shared_ptr<EmbeddedFileSystem> makeShared(std::unique_ptr<EmbeddedFileSystem> fileSystem);

  // Adds the `size` bytes at `data` as the file `path`, placed under the root (a relative path
  // is appended, an absolute one loses its own prefix and root). A path added before keeps its
  // first bytes; the total size counts both.
  void addFile(const Path& path, const std::uint8_t* data, std::size_t size);

  const Path& getRootPath() const noexcept;

  std::string_view getPrefix() const override;
  bool owns(const Path& path, bool mustExist) const override;
  File getFile(const Path& path) override;
  File getFile(Path&& path) override;
  using FileSystem::getSystemPath;
  // The root for kCurrentDirectory, an invalid path otherwise.
  Path getSystemPath(const Path& path, SystemPathKind kind) const override;
  std::vector<Path> getRoots() const override;

private:
  friend class EmbeddedFileAdapter;
  struct Pimpl;
  std::unique_ptr<Pimpl> m_pimpl;
};

}  // namespace fyrne::vfs
