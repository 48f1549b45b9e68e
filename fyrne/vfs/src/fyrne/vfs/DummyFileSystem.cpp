/*
 * Answers every path with a File over a stateless adapter that reads as empty; clones and child
 * iterators are given the same owner.
 */
#include "fyrne/vfs/DummyFileSystem.h"

#include "fyrne/vfs/File.h"

namespace fyrne::vfs {

const std::shared_ptr<DummyFileSystem>& DummyFileSystem::instance() {
  // The object must be held by a shared_ptr before getFile runs, because shared_from_this throws
  // otherwise; concurrent first calls still construct it once.
  static const std::shared_ptr<DummyFileSystem> shared(new DummyFileSystem());
  return shared;
}

bool DummyFileSystem::owns(const Path& path, bool mustExist) const {
  static_cast<void>(path);
  return mustExist;
}

File DummyFileSystem::getFile(const Path& path) {
  return File(std::make_unique<DummyFileAdapter>(shared_from_this()), path);
}

File DummyFileSystem::getFile(Path&& path) {
  return File(std::make_unique<DummyFileAdapter>(shared_from_this()), std::move(path));
}

std::unique_ptr<FileAdapter> DummyFileAdapter::clone() const { return std::make_unique<DummyFileAdapter>(m_owner); }

// Reports success without ever calling the sink, so a caller accumulating chunks keeps its
// starting value.
Result<Nothing> DummyFileAdapter::readContent(const ContentSink& sink, std::size_t chunkSize) const {
  static_cast<void>(sink);
  static_cast<void>(chunkSize);
  return Nothing{};
}

std::unique_ptr<FileIteratorAdapter> DummyFileAdapter::getChildIterator() const {
  return std::make_unique<DummyFileIteratorAdapter>(m_owner);
}

std::unique_ptr<FileIteratorAdapter> DummyFileIteratorAdapter::clone() const {
  return std::make_unique<DummyFileIteratorAdapter>(m_owner);
}

}  // namespace fyrne::vfs
