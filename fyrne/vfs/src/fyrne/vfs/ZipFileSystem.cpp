#include "fyrne/vfs/ZipFileSystem.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fyrne/Unicode.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/ZipFileAdapter.h"
#include "fyrne/vfs/detail/ZipEntryStream.h"
#include "fyrne/vfs/detail/ZipArchiveReader.h"
#include "fyrne/vfs/detail/ZipRecords.h"

namespace fyrne::vfs {
namespace {

constexpr std::size_t kMaxReadChunk = 4194304;
constexpr std::size_t kCopyChunk = 65536;

// The message for a name that is not valid UTF-8, quoting the part before the first invalid
// code point when there is one.
Error invalidUnicodeError(const std::string& name) {
  std::u32string decoded;
  const char* end = name.data() + name.size();
  for (const char* p = name.data(); p != end;) {
    auto [next, codePoint] = unicode::decodeUtf8CodePoint(p, end);
    if (codePoint > 0x10FFFF || codePoint == unicode::kReplacementCharacter) {
      break;
    }
    decoded.push_back(codePoint);
    p = next;
  }
  if (decoded.empty()) {
    return Error("At least one filename contains invalid unicode");
  }
  return Error("At least one filename contains invalid unicode. Filename up to the invalid codepoint is \"{}\"",
               unicode::utf32ToUtf8(decoded));
}

// Whether an entry name has a ".." segment, which could place the entry outside the archive
// root. An absolute name or one with a drive prefix is no danger: it loses its root and prefix.
bool hasParentSegment(std::string_view name) {
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = name.find_first_of("/\\", start);
    const std::size_t stop = end == std::string_view::npos ? name.size() : end;
    if (name.substr(start, stop - start) == "..") {
      return true;
    }
    start = stop + 1;
  }
  return false;
}

}  // namespace

struct ZipFileSystem::Pimpl {
  Path root;
  File archive;
  ZipPathTree index;
  // The reader of indexing; kept open, with its stream, until the file system goes.
  std::unique_ptr<detail::ZipArchiveReader> reader;
  // The archive's central directory could not be read: no ZIP archive.
  bool readerFailed = false;
  std::optional<Error> error;
  // Where each entry's data lies, by central directory index.
  std::vector<detail::ZipEntryLocation> locations;
  std::uint32_t entryCount = 0;
  unsigned long long totalSize = 0;

  Pimpl(std::string_view prefix, File archiveFile)
      : root(Path::makeRoot(prefix)), archive(std::move(archiveFile)) {}

  void buildIndex(const ZipFileSystem::CancelCheck& cancelCheck);
  detail::ZipEntrySource entrySource(std::shared_ptr<const FileSystem> owner, const ZipPathTree::Node& node) const {
    detail::ZipEntrySource source;
    source.owner = std::move(owner);
    source.archive = &archive;
    if (!node.isDirectory) {
      source.location = locations[node.record.fileIndex];
    }
    return source;
  }
};

void ZipFileSystem::Pimpl::buildIndex(const ZipFileSystem::CancelCheck& cancelCheck) {
  auto stream = archive.adapter().openInputStream();
  if (!stream) {
    return;  // available, with an empty index
  }
  reader = std::make_unique<detail::ZipArchiveReader>(std::move(stream), archive.size());
  detail::ArchiveReader readAt = [this](unsigned long long offset, void* buffer, std::size_t size) {
    return reader->readAt(offset, buffer, size);
  };
  // The central directory is read once, here; entry streams find their data through the
  // locations kept from it.
  auto central = detail::readCentralDirectory(readAt, reader->size());
  if (!central) {
    readerFailed = true;
    return;
  }
  for (std::size_t i = 0; i < central->size(); ++i) {
    if (cancelCheck && cancelCheck()) {
      error = Error("Indexing cancelled");
      break;
    }
    const detail::ZipCentralEntry& entry = (*central)[i];
    auto local = detail::readLocalHeader(readAt, entry);
    if (!local) {
      error = local.error();
      break;
    }
    const std::string& name = local->name;
    if (!unicode::isValidUtf8(name)) {
      error = invalidUnicodeError(name);
      break;
    }
    const Path path = Path(name).makeAbsolute(root);
    if (!path.valid() || hasParentSegment(name)) {
      error = Error("At least one filename does not form a valid path: \"{}\"", name);
      break;
    }
    // A file and a folder of one name cannot both be extracted: the archive is refused whole.
    if (!index.add(path, entry.isDirectory(),
                   ZipRecord{static_cast<std::uint32_t>(i), entry.uncompressedSize, local->time})) {
      error = Error("At least one filename names both a file and a folder: \"{}\"", name);
      break;
    }
    totalSize += entry.uncompressedSize;
  }
  if (error) {
    index.clear();
  } else {
    locations.reserve(central->size());
    for (const detail::ZipCentralEntry& entry : *central) {
      locations.push_back(entry.location());
    }
  }
  entryCount = static_cast<std::uint32_t>(index.size());
}

ZipFileSystem::ZipFileSystem(std::string_view prefix, File archive, CancelCheck cancelCheck)
    : m_pimpl(std::make_unique<Pimpl>(prefix, std::move(archive))) {
  m_pimpl->buildIndex(cancelCheck);
}

ZipFileSystem::~ZipFileSystem() = default;

std::shared_ptr<ZipFileSystem> ZipFileSystem::create(std::string_view prefix, File archive) {
  return std::shared_ptr<ZipFileSystem>(new ZipFileSystem(prefix, std::move(archive), nullptr));
}

std::shared_ptr<ZipFileSystem> ZipFileSystem::create(File archive, CancelCheck cancelCheck) {
  return std::shared_ptr<ZipFileSystem>(new ZipFileSystem({}, std::move(archive), std::move(cancelCheck)));
}

std::uint32_t ZipFileSystem::getEntryCount() const noexcept { return m_pimpl->entryCount; }

unsigned long long ZipFileSystem::getTotalSize() const noexcept { return m_pimpl->totalSize; }

std::optional<std::uint32_t> ZipFileSystem::getCrc32(const Path& path) const {
  const auto resolution = ZipPathTree::resolve(m_pimpl->root, path);
  const ZipPathTree::Entry* entry = resolution.foreign ? nullptr : m_pimpl->index.find(resolution.key);
  if (entry == nullptr || entry->second.isDirectory) {
    return std::nullopt;
  }
  return m_pimpl->locations[entry->second.record.fileIndex].crc32;
}

const std::optional<Error>& ZipFileSystem::getError() const noexcept { return m_pimpl->error; }

bool ZipFileSystem::isAvailable() const { return !m_pimpl->error && !m_pimpl->readerFailed; }

std::string_view ZipFileSystem::getPrefix() const { return m_pimpl->root.device(); }

bool ZipFileSystem::owns(const Path& path, bool mustExist) const {
  if (!isAvailable() || path.device() != m_pimpl->root.device()) {
    return false;
  }
  if (!mustExist) {
    return true;
  }
  return m_pimpl->index.find(ZipPathTree::resolve(m_pimpl->root, path).key) != nullptr;
}

File ZipFileSystem::getFile(const Path& path) {
  auto resolution = ZipPathTree::resolve(m_pimpl->root, path);
  const ZipPathTree::Entry* entry = resolution.foreign ? nullptr : m_pimpl->index.find(resolution.key);
  return File(std::make_unique<ZipFileAdapter>(shared_from_this(), entry), std::move(resolution.filePath));
}

File ZipFileSystem::getFile(Path&& path) { return getFile(static_cast<const Path&>(path)); }

Path ZipFileSystem::getSystemPath(const Path& path, SystemPathKind kind) const {
  static_cast<void>(path);
  return kind == SystemPathKind::kCurrentDirectory ? m_pimpl->root : Path();
}

std::vector<Path> ZipFileSystem::getRoots() const { return {m_pimpl->root}; }

Result<File> ZipFileSystem::getTempFile(const Path& directory) {
  static_cast<void>(directory);
  return Error("Read-only file system");
}

ZipFileAdapter::ZipFileAdapter(std::shared_ptr<ZipFileSystem> owner, const ZipPathTree::Entry* entry)
    : m_owner(std::move(owner)), m_entry(entry) {}

std::unique_ptr<FileAdapter> ZipFileAdapter::clone() const { return std::make_unique<ZipFileAdapter>(m_owner, m_entry); }

FileAttributes ZipFileAdapter::stat() const {
  if (m_entry == nullptr) {
    return 0;
  }
  if (m_entry->second.isDirectory) {
    return FileAttribute::kReadable | FileAttribute::kExecutable | FileAttribute::kExists |
           FileAttribute::kDirectory;
  }
  return FileAttribute::kReadable | FileAttribute::kExists | FileAttribute::kFile;
}

unsigned long long ZipFileAdapter::getSize() const { return m_entry ? m_entry->second.record.size : 0; }

long long ZipFileAdapter::getLastWriteTime() const { return m_entry ? m_entry->second.record.time : 0; }

Result<Nothing> ZipFileAdapter::readContent(const ContentSink& sink, std::size_t chunkSize) const {
  if (m_entry == nullptr) {
    return Error("Failed to create input stream");
  }
  detail::ZipEntryInputStream stream(m_owner->m_pimpl->entrySource(m_owner, m_entry->second));
  if (!stream.buffer().isArchiveOpen()) {
    return Error("Failed to create input stream");
  }
  // A chunk size of 0 reads in the smallest chunks, as File::readContent does. A chunk never
  // needs more than the entry's size and one byte, which reads a small entry and its end at once.
  const unsigned long long needed = std::min<unsigned long long>(m_entry->second.record.size, kMaxReadChunk) + 1;
  const auto wanted = std::min<unsigned long long>(chunkSize, needed);
  const std::size_t bufferSize = std::clamp<std::size_t>(static_cast<std::size_t>(wanted), 1, kMaxReadChunk);
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(bufferSize);
  while (stream.good()) {
    stream.read(reinterpret_cast<char*>(buffer.get()), static_cast<std::streamsize>(bufferSize));
    const auto count = static_cast<std::size_t>(stream.gcount());
    if (count == 0 && !stream.eof()) {
      return Error("Failed to read from input stream");
    }
    if (!sink(std::span<const std::uint8_t>(buffer.get(), count))) {
      return Nothing{};
    }
    if (stream.eof()) {
      break;
    }
  }
  if (!stream.eof() || stream.bad()) {
    return Error("Failed to read from input stream");
  }
  return Nothing{};
}

Result<Nothing> ZipFileAdapter::copyFile(File target) {
  if (m_entry == nullptr) {
    return Error("Failed to create input stream");
  }
  auto output = target.openOutputStream(false);
  if (!output) {
    return Error("Failed to create output stream");
  }
  std::ostream& out = *output;
  auto read = readContent(
      [&out](std::span<const std::uint8_t> chunk) {
        out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
        return out.good();
      },
      kCopyChunk);
  if (!read) {
    return read;
  }
  if (!out.good() || !out.flush()) {
    return Error("Failed to write to output stream");
  }
  return Nothing{};
}

std::unique_ptr<std::istream> ZipFileAdapter::openInputStream() const {
  if (m_entry == nullptr) {
    return nullptr;
  }
  auto stream = std::make_unique<detail::SeekableZipEntryInputStream>(
      m_owner->m_pimpl->entrySource(m_owner, m_entry->second));
  if (!stream->buffer().isArchiveOpen()) {
    return nullptr;
  }
  return stream;
}

void ZipFileAdapter::forEachChild(const ChildCallback& callback) const {
  if (m_entry == nullptr || !m_entry->second.isDirectory) {
    return;
  }
  for (const auto& [name, isDirectory] : m_entry->second.children) {
    callback(name, isDirectory);
  }
}

std::unique_ptr<FileIteratorAdapter> ZipFileAdapter::getChildIterator() const {
  if (m_entry == nullptr || !m_entry->second.isDirectory) {
    return nullptr;
  }
  return std::make_unique<ZipFileIteratorAdapter>(m_owner, m_entry);
}

ZipFileIteratorAdapter::ZipFileIteratorAdapter(std::shared_ptr<ZipFileSystem> owner,
                                               const ZipPathTree::Entry* directory)
    : m_owner(std::move(owner)), m_directory(directory) {}

std::unique_ptr<FileIteratorAdapter> ZipFileIteratorAdapter::clone() const {
  auto copy = std::make_unique<ZipFileIteratorAdapter>(m_owner, m_directory);
  copy->m_position = m_position;
  return copy;
}

void ZipFileIteratorAdapter::advance() {
  if (isValid()) {
    ++m_position;
  }
}

std::string_view ZipFileIteratorAdapter::getName() const {
  return isValid() ? std::string_view(m_directory->second.children[m_position].first) : std::string_view();
}

bool ZipFileIteratorAdapter::isDirectory() const {
  return isValid() && m_directory->second.children[m_position].second;
}

long long ZipFileIteratorAdapter::getLastWriteTime() const {
  if (!isValid()) {
    return 0;
  }
  const std::string& directoryKey = m_directory->first;
  std::string key = directoryKey == "/" ? directoryKey : directoryKey + "/";
  key += m_directory->second.children[m_position].first;
  const ZipPathTree::Entry* child = m_owner->m_pimpl->index.find(key);
  return child ? child->second.record.time : 0;
}

bool ZipFileIteratorAdapter::isValid() const { return m_position < m_directory->second.children.size(); }

}  // namespace fyrne::vfs
