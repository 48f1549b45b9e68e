#pragma once

#include <memory>
#include <string_view>

#include "fyrne/vfs/FileAdapter.h"
#include "fyrne/vfs/FileIteratorAdapter.h"
#include "fyrne/vfs/FileSystem.h"

namespace fyrne::vfs {

// The null file system: the answer of path resolution for paths that nothing serves. Its Files
// keep their paths but do not exist and refuse every change; one instance serves the process.
class DummyFileSystem : public FileSystem, public std::enable_shared_from_this<DummyFileSystem> {
public:
  // The process-wide instance, created on first use and kept until the process ends.
  static const std::shared_ptr<DummyFileSystem>& instance();

  std::string_view getPrefix() const override { return {}; }
  // Answers with `mustExist` itself; nothing in the file system asks with it set.
  bool owns(const Path& path, bool mustExist) const override;
  File getFile(const Path& path) override;
  File getFile(Path&& path) override;

private:
  DummyFileSystem() = default;
};

// The adapter of the null file system: every query answers its default.
class DummyFileAdapter : public FileAdapter {
public:
  explicit DummyFileAdapter(std::shared_ptr<DummyFileSystem> owner) : m_owner(std::move(owner)) {}

  FileSystem* getFileSystem() const override { return m_owner.get(); }
  std::unique_ptr<FileAdapter> clone() const override;
  // Succeeds without calling the sink.
  Result<Nothing> readContent(const ContentSink& sink, std::size_t chunkSize) const override;
  std::unique_ptr<FileIteratorAdapter> getChildIterator() const override;

private:
  std::shared_ptr<DummyFileSystem> m_owner;
};

// A listing without entries.
class DummyFileIteratorAdapter : public FileIteratorAdapter {
public:
  explicit DummyFileIteratorAdapter(std::shared_ptr<DummyFileSystem> owner) : m_owner(std::move(owner)) {}

  FileSystem* getFileSystem() const override { return m_owner.get(); }
  std::unique_ptr<FileIteratorAdapter> clone() const override;
  void advance() override {}
  std::string_view getName() const override { return {}; }
  bool isDirectory() const override { return false; }
  long long getLastWriteTime() const override { return 0; }
  bool isValid() const override { return false; }

private:
  std::shared_ptr<DummyFileSystem> m_owner;
};

}  // namespace fyrne::vfs
