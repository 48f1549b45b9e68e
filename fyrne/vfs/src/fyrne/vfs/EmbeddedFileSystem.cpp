/*
 * Serves files whose bytes already lie in memory. addFile fills a path index, and getFile resolves
 * a path against the root, looks it up there and wraps the node it finds in an
 * EmbeddedFileAdapter. The adapter answers stat, size, read and listing requests from that node
 * alone. It holds the file system through a shared pointer, because the node lives inside the
 * index the file system owns.
 */
#include "fyrne/vfs/EmbeddedFileSystem.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "fyrne/Assert.h"
#include "fyrne/vfs/EmbeddedFileAdapter.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/detail/MemoryStream.h"
#include "fyrne/vfs/detail/StreamCopy.h"

namespace fyrne::vfs {

// totalSize is a running sum kept by addFile, so getTotalSpace needs no walk over the index.
struct EmbeddedFileSystem::Pimpl {
  Path root;
  EmbeddedPathTree index;
  unsigned long long totalSize = 0;
};

EmbeddedFileSystem::EmbeddedFileSystem(std::string_view name) : m_pimpl(std::make_unique<Pimpl>()) {
  m_pimpl->root = Path::makeRoot(name);
  FYRNE_ASSERT(getRootPath().valid() && getRootPath().isAbsolute());
}

EmbeddedFileSystem::~EmbeddedFileSystem() = default;

// getFile calls shared_from_this, which throws std::bad_weak_ptr unless a shared pointer already
// owns the object; a file system held only by a unique pointer has to pass through here first.
std::shared_ptr<EmbeddedFileSystem> EmbeddedFileSystem::makeShared(std::unique_ptr<EmbeddedFileSystem> fileSystem) {
  return std::shared_ptr<EmbeddedFileSystem>(std::move(fileSystem));
}

// The record stores the pointer and not a copy, so the bytes must outlive the file system and
// every File taken from it.
void EmbeddedFileSystem::addFile(const Path& path, const std::uint8_t* data, std::size_t size) {
  m_pimpl->index.add(path.makeAbsolute(m_pimpl->root), false, EmbeddedRecord{data, size});
  m_pimpl->totalSize += size;
}

const Path& EmbeddedFileSystem::getRootPath() const noexcept { return m_pimpl->root; }

std::string_view EmbeddedFileSystem::getPrefix() const { return m_pimpl->root.device(); }

// With mustExist false the device name alone decides, so a path under this root counts as owned
// even when nothing was added there.
bool EmbeddedFileSystem::owns(const Path& path, bool mustExist) const {
  if (path.device() != m_pimpl->root.device()) {
    return false;
  }
  if (!mustExist) {
    return true;
  }
  const auto resolution = EmbeddedPathTree::resolve(m_pimpl->root, path);
  return m_pimpl->index.find(resolution.key) != nullptr;
}

// A foreign or unknown path still yields a File, with a null entry behind it: its attributes are 0
// and reading it fails.
File EmbeddedFileSystem::getFile(const Path& path) {
  auto resolution = EmbeddedPathTree::resolve(m_pimpl->root, path);
  const EmbeddedPathTree::Entry* entry = resolution.foreign ? nullptr : m_pimpl->index.find(resolution.key);
  return File(std::make_unique<EmbeddedFileAdapter>(shared_from_this(), entry), std::move(resolution.filePath));
}

// Nothing is moved out of the argument; the cast selects the const overload, so the caller's path
// keeps its value.
File EmbeddedFileSystem::getFile(Path&& path) { return getFile(static_cast<const Path&>(path)); }

Path EmbeddedFileSystem::getSystemPath(const Path& path, SystemPathKind kind) const {
  static_cast<void>(path);
  return kind == SystemPathKind::kCurrentDirectory ? m_pimpl->root : Path();
}

std::vector<Path> EmbeddedFileSystem::getRoots() const { return {m_pimpl->root}; }

EmbeddedFileAdapter::EmbeddedFileAdapter(std::shared_ptr<EmbeddedFileSystem> owner,
                                         const EmbeddedPathTree::Entry* entry)
    : m_owner(std::move(owner)), m_node(entry ? &entry->second : nullptr) {}

EmbeddedFileAdapter::EmbeddedFileAdapter(std::shared_ptr<EmbeddedFileSystem> owner,
                                         const EmbeddedPathTree::Node* node)
    : m_owner(std::move(owner)), m_node(node) {}

// The node constructor is private, which std::make_unique can't reach, hence the plain new. Both
// adapters then share one node and one owner.
std::unique_ptr<FileAdapter> EmbeddedFileAdapter::clone() const {
  return std::unique_ptr<FileAdapter>(new EmbeddedFileAdapter(m_owner, m_node));
}

// No result carries the writable bit, so File::remove and File::removeDirectory refuse before they
// reach the adapter.
FileAttributes EmbeddedFileAdapter::stat() const {
  if (m_node == nullptr) {
    return 0;
  }
  if (m_node->isDirectory) {
    return FileAttribute::kReadable | FileAttribute::kExecutable | FileAttribute::kExists |
           FileAttribute::kDirectory;
  }
  return FileAttribute::kReadable | FileAttribute::kExists | FileAttribute::kFile;
}

unsigned long long EmbeddedFileAdapter::getSize() const { return m_node ? m_node->record.size : 0; }

unsigned long long EmbeddedFileAdapter::getTotalSpace() const { return m_owner->m_pimpl->totalSize; }

Result<Nothing> EmbeddedFileAdapter::readContent(const ContentSink& sink, std::size_t chunkSize) const {
  if (m_node == nullptr || m_node->isDirectory) {
    return Error("Invalid file");
  }
  // File passes at least 1; a direct caller's 0 is read as 1 too.
  const unsigned long long chunk = std::max<std::size_t>(chunkSize, 1);
  const std::uint8_t* data = m_node->record.data;
  // A record of 10 bytes read with chunk 4 reaches the sink as 4, 4 and 2 bytes. The cast below
  // can't lose bits, since the count is at most chunk, which came from a size_t.
  for (unsigned long long offset = 0; offset < m_node->record.size; offset += chunk) {
    const auto count = static_cast<std::size_t>(std::min(chunk, m_node->record.size - offset));
    if (!sink(std::span<const std::uint8_t>(data + offset, count))) {
      break;
    }
  }
  return Nothing{};
}

Result<Nothing> EmbeddedFileAdapter::copyFile(File target) { return detail::copyToFile(openInputStream(), target); }

std::unique_ptr<std::istream> EmbeddedFileAdapter::openInputStream() const {
  if (m_node == nullptr || m_node->isDirectory) {
    return nullptr;
  }
  return std::make_unique<detail::imemstream>(reinterpret_cast<const char*>(m_node->record.data),
                                              static_cast<std::size_t>(m_node->record.size));
}

void EmbeddedFileAdapter::forEachChild(const ChildCallback& callback) const {
  if (m_node == nullptr || !m_node->isDirectory) {
    return;
  }
  for (const auto& [name, isDirectory] : m_node->children) {
    callback(name, isDirectory);
  }
}

}  // namespace fyrne::vfs
