#pragma once

#include <cstdint>
#include <memory>

#include "fyrne/vfs/FileAdapter.h"
#include "fyrne/vfs/FileIteratorAdapter.h"
#include "fyrne/vfs/ZipFileSystem.h"
#include "fyrne/vfs/detail/PathTree.h"

namespace fyrne::vfs {

// What the ZIP file system keeps per path; zero for a directory implied by its entries.
struct ZipRecord {
  std::uint32_t fileIndex = 0;  // index in the central directory
  unsigned long long size = 0;  // uncompressed
  long long time = 0;           // nanoseconds since 1970-01-01 UTC
};

using ZipPathTree = detail::PathTree<ZipRecord>;

// The adapter of one path of a ZIP file system.
class ZipFileAdapter : public FileAdapter {
public:
  // `entry` is the path's index entry, or null when the path is not in the archive; it lives as
  // long as the file system.
  ZipFileAdapter(std::shared_ptr<ZipFileSystem> owner, const ZipPathTree::Entry* entry);

  FileSystem* getFileSystem() const override { return m_owner.get(); }
  std::unique_ptr<FileAdapter> clone() const override;
  // A file 0x49 (readable, exists, file), a directory 0x8D (also listable), else 0.
  FileAttributes stat() const override;
  unsigned long long getSize() const override;
  long long getLastWriteTime() const override;
  Result<Nothing> copyFile(File target) override;
  // Reads through a forward-only entry stream; a directory reads as one empty chunk, and a
  // sink returning false ends the read with success.
  Result<Nothing> readContent(const ContentSink& sink, std::size_t chunkSize) const override;
  // A seekable entry stream; none without an entry or when the archive cannot be opened again.
  std::unique_ptr<std::istream> openInputStream() const override;
  void forEachChild(const ChildCallback& callback) const override;
  std::unique_ptr<FileIteratorAdapter> getChildIterator() const override;

private:
  std::shared_ptr<ZipFileSystem> m_owner;
  const ZipPathTree::Entry* m_entry;
};

// A listing of one directory of a ZIP file system, from the index.
class ZipFileIteratorAdapter : public FileIteratorAdapter {
public:
  ZipFileIteratorAdapter(std::shared_ptr<ZipFileSystem> owner, const ZipPathTree::Entry* directory);

  FileSystem* getFileSystem() const override { return m_owner.get(); }
  std::unique_ptr<FileIteratorAdapter> clone() const override;
  void advance() override;
  std::string_view getName() const override;
  bool isDirectory() const override;
  // The time of the current child's own entry.
  long long getLastWriteTime() const override;
  bool isValid() const override;

private:
  std::shared_ptr<ZipFileSystem> m_owner;
  const ZipPathTree::Entry* m_directory;
  std::size_t m_position = 0;
};

}  // namespace fyrne::vfs
