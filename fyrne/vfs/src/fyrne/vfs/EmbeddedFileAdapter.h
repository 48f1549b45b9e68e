#pragma once

#include <cstdint>
#include <memory>

#include "fyrne/vfs/EmbeddedFileSystem.h"
#include "fyrne/vfs/FileAdapter.h"
#include "fyrne/vfs/detail/PathTree.h"

namespace fyrne::vfs {

// What the embedded file system keeps per path: the bytes of a file, none for a directory.
struct EmbeddedRecord {
  const std::uint8_t* data = nullptr;
  unsigned long long size = 0;
};

using EmbeddedPathTree = detail::PathTree<EmbeddedRecord>;

// The adapter of one path of an embedded file system; reads straight from memory.
class EmbeddedFileAdapter : public FileAdapter {
public:
  // `entry` is the path's index entry, or null when the path is not present; it lives as long
  // as the file system.
  EmbeddedFileAdapter(std::shared_ptr<EmbeddedFileSystem> owner, const EmbeddedPathTree::Entry* entry);

  FileSystem* getFileSystem() const override { return m_owner.get(); }
  std::unique_ptr<FileAdapter> clone() const override;
  // A file 0x49 (readable, exists, file), a directory 0x8D (also listable), else 0.
  FileAttributes stat() const override;
  unsigned long long getSize() const override;
  // The sum of the sizes of every file added.
  unsigned long long getTotalSpace() const override;
  // Hands out views of the stored bytes in chunks; an empty file calls the sink not at all, and
  // a sink returning false ends the read with success.
  Result<Nothing> readContent(const ContentSink& sink, std::size_t chunkSize) const override;
  Result<Nothing> copyFile(File target) override;
  // None for a missing path and for a directory.
  std::unique_ptr<std::istream> openInputStream() const override;
  // Children by name, files before directories of the same name.
  void forEachChild(const ChildCallback& callback) const override;

private:
  EmbeddedFileAdapter(std::shared_ptr<EmbeddedFileSystem> owner, const EmbeddedPathTree::Node* node);

  std::shared_ptr<EmbeddedFileSystem> m_owner;
  const EmbeddedPathTree::Node* m_node;  // null when the path is not present
};

}  // namespace fyrne::vfs
