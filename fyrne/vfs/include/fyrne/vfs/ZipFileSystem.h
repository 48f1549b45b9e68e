#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "fyrne/Error.h"
#include "fyrne/vfs/FileSystem.h"

namespace fyrne::vfs {

// A read-only file system over a ZIP archive that is itself a File of another file system (a
// native file, an embedded block). Construction reads the central directory, checks every
// entry's local header, takes Unicode names and modification times from the local extra
// fields, and indexes files and directories under the root; content is inflated on demand
// through entry streams that each read the archive on their own. Indexing stops at the first
// bad entry (names that would leave the root included) and leaves the file system
// unavailable. Afterwards nothing changes, so it may be used from several threads.
class ZipFileSystem : public FileSystem, public std::enable_shared_from_this<ZipFileSystem> {
public:
  // Returns true to stop indexing.
  using CancelCheck = std::function<bool()>;

  // Indexes `archive` under the root made from `prefix` ("res:/" for "res").
  static std::shared_ptr<ZipFileSystem> create(std::string_view prefix, File archive);
  // Indexes `archive` under "/", asking `cancelCheck` before each entry.
  static std::shared_ptr<ZipFileSystem> create(File archive, CancelCheck cancelCheck);

  ~ZipFileSystem() override;
  ZipFileSystem(const ZipFileSystem&) = delete;
  ZipFileSystem& operator=(const ZipFileSystem&) = delete;

  // The number of index nodes: the root, implied directories and entries (0 when indexing
  // failed).
  std::uint32_t getEntryCount() const noexcept;
  // The sum of the uncompressed sizes of the entries indexed.
  unsigned long long getTotalSize() const noexcept;
  // The CRC-32 that the central directory records for the file at `path`; none for a folder
  // or a path the archive lacks.
  std::optional<std::uint32_t> getCrc32(const Path& path) const;
  // The error that ended indexing, if any.
  const std::optional<Error>& getError() const noexcept;

  // False when indexing failed or was cancelled, or the archive is no ZIP archive.
  bool isAvailable() const override;
  std::string_view getPrefix() const override;
  bool owns(const Path& path, bool mustExist) const override;
  // Never fails: a missing entry gives a File that does not exist.
  File getFile(const Path& path) override;
  File getFile(Path&& path) override;
  using FileSystem::getSystemPath;
  // The root for kCurrentDirectory, an invalid path otherwise.
  Path getSystemPath(const Path& path, SystemPathKind kind) const override;
  std::vector<Path> getRoots() const override;
  // Fails with "Read-only file system".
  Result<File> getTempFile(const Path& directory) override;

private:
  friend class ZipFileAdapter;
  friend class ZipFileIteratorAdapter;
  struct Pimpl;

  ZipFileSystem(std::string_view prefix, File archive, CancelCheck cancelCheck);

  std::unique_ptr<Pimpl> m_pimpl;
};

}  // namespace fyrne::vfs
