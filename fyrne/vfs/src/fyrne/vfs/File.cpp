/*
 * Pairs a path with the adapter that does the storage work and adds the checks that are the same
 * for every storage kind. Attributes are fetched from the adapter on first use and cached;
 * operations that create, write or remove drop the cache so that the next query asks again. Most
 * preconditions are tested on those cached bits before the adapter is called. Whole-content writes
 * go to a temporary file first and reach the target by a move.
 */
#include "fyrne/vfs/File.h"

#include <algorithm>
#include <climits>
#include <ostream>
#include <utility>

#include "fyrne/Unicode.h"
#include "fyrne/vfs/DummyFileSystem.h"
#include "fyrne/vfs/FileIteratorAdapter.h"

namespace fyrne::vfs {
namespace {

// Whole-file reads: pieces large enough that the stream is asked rarely, and no reservation
// beyond what a size figure of a damaged or odd file system could make absurd.
constexpr std::size_t kBinaryReadChunk = 1 << 16;
// NativeFileAdapter::getSize reports ~0 when a size can't be read; with this limit such a figure
// reserves 1 GiB at most.
constexpr unsigned long long kBinaryReserveLimit = 1ULL << 30;

}  // namespace

File::File(std::unique_ptr<FileAdapter> adapter, const Path& path) : m_adapter(std::move(adapter)), m_path(path) {}

File::File(std::unique_ptr<FileAdapter> adapter, Path&& path)
    : m_adapter(std::move(adapter)), m_path(std::move(path)) {}

File File::invalid() { return DummyFileSystem::instance()->getFile(Path()); }

// The cached attributes are copied too, so a copy can be as out of date as its source until
// refreshAttributes is called.
File::File(const File& other)
    : m_adapter(other.m_adapter->clone()),
      m_path(other.m_path),
      m_attributes(other.m_attributes),
      m_attributesValid(other.m_attributesValid) {}

File& File::operator=(const File& other) {
  if (this != &other) {
    m_adapter = other.m_adapter->clone();
    m_path = other.m_path;
    m_attributes = other.m_attributes;
    m_attributesValid = other.m_attributesValid;
  }
  return *this;
}

// An invalid path gets 0 without asking the adapter. The reference points at the cache itself, so
// its value changes when the attributes are next fetched.
const FileAttributes& File::attributes() const {
  if (!m_attributesValid) {
    m_attributes = m_path.valid() ? m_adapter->stat() : 0;
    m_attributesValid = true;
  }
  return m_attributes;
}

void File::refreshAttributes() {
  invalidateAttributes();
  attributes();
}

// Unlike the attributes, the size is not cached: each call asks the adapter.
unsigned long long File::size() const { return m_adapter->getSize(); }

long long File::lastWriteTime() const { return m_adapter->getLastWriteTime(); }

bool File::setLastWriteTime(long long time) { return m_adapter->setLastWriteTime(time); }

unsigned long long File::freeSpace() const { return m_adapter->getFreeSpace(); }

File File::child(std::string_view name) const { return fileSystem()->getFile(m_path.append(name)); }

void File::getChildren(std::vector<File>& children) const { getChildrenInternal(*this, *m_adapter, children); }

void File::getChildren(std::list<File>& children) const { getChildrenInternal(*this, *m_adapter, children); }

FileIterator File::iterate() const { return FileIterator(m_adapter->getChildIterator(), m_path, {}, false); }

// The last argument makes name matching case-sensitive. An empty pattern text filters nothing, so
// it lists the same entries as the overload without patterns.
FileIterator File::iterate(std::string_view patterns) const {
  return FileIterator(m_adapter->getChildIterator(), m_path, std::string(patterns), true);
}

// Directories sort before everything else, then path texts compare without case: directory "b"
// comes before file "A", and file "a" before file "B". Paths that differ only in case count as
// equal, so their mutual order is left to the sort.
bool File::lessDirectoriesFirst(const File& a, const File& b) {
  const bool aIsDirectory = a.isDirectory();
  const bool bIsDirectory = b.isDirectory();
  if (aIsDirectory != bIsDirectory) {
    return aIsDirectory;
  }
  return unicode::compareNoCase(a.path().text(), b.path().text()) < 0;
}

// An existing file is a success whatever access is asked for: neither its content nor its
// permissions are changed.
Result<Nothing> File::createFile(WriteAccess access) {
  if (exists()) {
    if (isDirectory()) {
      return Error("A directory with the same name exists");
    }
    return Nothing{};
  }
  // exists() has just cached the answer "missing", which creation is about to make wrong.
  invalidateAttributes();
  if (access == WriteAccess::kOwnerOnly) {
    Result<Nothing> created = m_adapter->createOwnerOnlyFile();
    invalidateAttributes();
    if (!created) {
      return Error("Failed to create owner-only file: {}", created.error().message());
    }
    return Nothing{};
  }
  auto stream = m_adapter->openOutputStream(false);
  // A stream object that could not open its file is a failure too.
  const bool opened = stream && stream->good();
  // Destroying the stream closes the file, so the attributes fetched after the next line are those
  // of the finished file.
  stream.reset();
  invalidateAttributes();
  if (!opened) {
    return Error("Failed to create file output stream");
  }
  return Nothing{};
}

Result<Nothing> File::createDirectory(WriteAccess access) {
  if (!exists()) {
    invalidateAttributes();
    return access == WriteAccess::kOwnerOnly ? m_adapter->createOwnerOnlyDirectories()
                                             : m_adapter->createDirectories();
  }
  if (isFile()) {
    return Error("Can't create directory since a file with the same name exists");
  }
  return Nothing{};
}

// The file bit is required, so a link, which NativeFileAdapter::stat reports without that bit, is
// refused here.
Result<Nothing> File::remove() {
  if (!isFile() || !exists() || !isWritable()) {
    return Error("File doesn't exist or isn't writable");
  }
  invalidateAttributes();
  return m_adapter->remove();
}

// Removes a tree only if it consists of nothing but directories; the first other entry stops the
// walk with an error. Removal runs from the innermost level outwards, and what is gone stays gone:
// with an empty "b" and a "c" that holds a file, "b" is already deleted if it was visited before
// "c" failed.
Result<Nothing> File::removeDirectory() {
  if (!isDirectory() || !isWritable()) {
    return Error("Directory doesn't exist or isn't writable");
  }
  for (File entry : iterate()) {
    // A link is not a directory here, so the walk never leaves this tree through one.
    if (!entry.isDirectory()) {
      return Error("Directory is not empty");
    }
    if (auto removed = entry.removeDirectory(); !removed) {
      return removed;
    }
  }
  invalidateAttributes();
  return m_adapter->remove();
}

// The source is checked in full before the target is touched, so an unreadable source never costs
// the caller the old target.
Result<Nothing> File::copyTo(File target) {
  if (!isFile() || !exists() || !isReadable()) {
    return Error("File doesn't exist or isn't readable");
  }
  // Removing the target first would delete the source itself: a copy onto itself is done.
  if (target.fileSystem() == fileSystem() && target.path() == m_path) {
    return Nothing{};
  }
  if (target.exists()) {
    if (target.isDirectory()) {
      return Error("Target location exists as directory");
    }
    if (!target.isWritable()) {
      return Error("Can't overwrite file at target location");
    }
    // The target has to be gone before the copy: the native adapter copies with
    // copy_options::none, which fails on an existing file.
    if (!target.remove()) {
      return Error("Failed to delete file at target location");
    }
  }
  return m_adapter->copyFile(std::move(target));
}

// Replaces the whole content. The bytes go to a temporary file requested for the target's own
// directory, are checked there, and only then take the target's place through moveFile. Until that
// move the old content stays as it was, so a failed write doesn't damage it.
Result<Nothing> File::write(std::span<const std::uint8_t> content, WriteAccess access) {
  auto tempResult = fileSystem()->getTempFile(m_path.parent());
  if (!tempResult) {
    return Error("Temp file not available: {}", tempResult.error().message());
  }
  File temp = std::move(tempResult.value());
  // A name already taken belongs to someone else; going on would truncate that file and, on
  // failure, delete it.
  if (temp.exists()) {
    return Error("Temp file already exists");
  }
  // Checked before the stream creates the temporary file, so a refusal leaves nothing behind.
  if (content.size() > static_cast<std::size_t>(LLONG_MAX)) {
    return Error("Content to be written is too large");
  }
  if (access == WriteAccess::kOwnerOnly) {
    // Created restricted and empty, so no content is ever readable by others; the truncating
    // stream below keeps the mode.
    if (auto created = temp.adapter().createOwnerOnlyFile(); !created) {
      return Error("Failed to create owner-only temp file: {}", created.error().message());
    }
  }
  // An owner-only temporary file is reopened without following a link.
  auto stream = temp.openOutputStream(false, access);
  if (!stream) {
    if (access == WriteAccess::kOwnerOnly) {
      // remove tests the attributes first, so they have to reflect the file that was just created.
      temp.refreshAttributes();
      static_cast<void>(temp.remove());
    }
    return Error("Failed to create file output stream");
  }
  stream->write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
  stream->flush();
  // Closing comes before the size check below, so that all buffered bytes have been handed to the
  // file.
  stream.reset();

  // From here on the temporary file sits beside the target: it is removed on every failure.
  auto fail = [&temp](Error error) -> Result<Nothing> {
    temp.refreshAttributes();
    static_cast<void>(temp.remove());
    return error;
  };
  temp.refreshAttributes();
  // The stream's own state is not consulted; the resulting size decides. If 100 bytes were given
  // and the disk filled up after 60, 60 differs from 100 and the temporary file is dropped.
  if (!temp.exists() || !temp.isFile() || temp.size() != content.size()) {
    return fail(Error("Failed to write temp file"));
  }
  // The target may have changed since its attributes were last cached, so they are fetched anew
  // before deciding whether it may be replaced.
  invalidateAttributes();
  if (exists()) {
    if (isDirectory()) {
      return fail(Error("Target location exists as directory"));
    }
    if (!isWritable()) {
      return fail(Error("Can't overwrite file at target location"));
    }
    // Stops links and special entries, which exist but carry no file bit; the move would otherwise
    // replace the entry itself.
    if (!isFile()) {
      return fail(Error("Failed to delete file at target location"));
    }
  }
  auto moved = temp.adapter().moveFile(File(*this));
  invalidateAttributes();
  if (!moved) {
    return fail(moved.error());
  }
  return Nothing{};
}

// Opening may create or truncate the file, so cached attributes are dropped beforehand. The result
// can be null, as with adapters that don't support writing.
std::unique_ptr<std::ostream> File::openOutputStream(bool append, WriteAccess access) {
  invalidateAttributes();
  return access == WriteAccess::kOwnerOnly ? m_adapter->openOwnerOnlyOutputStream(append)
                                           : m_adapter->openOutputStream(append);
}

// The chunk size is raised to at least 1 because the common read in FileAdapter would fail with an
// empty buffer.
Result<Nothing> File::readContent(const ContentSink& sink, std::size_t chunkSize) const {
  if (!exists()) {
    return Error("File does not exist");
  }
  if (!isReadable()) {
    return Error("File is not readable");
  }
  return m_adapter->readContent(sink, std::max<std::size_t>(chunkSize, 1));
}

Result<std::string> File::readContentAsString() const {
  std::string text;
  // Bytes are appended as they come, without any check or conversion of their encoding; zero bytes
  // stay in the string.
  auto read = readContent(
      [&text](std::span<const std::uint8_t> chunk) {
        text.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
        return true;
      },
      4096);
  if (!read) {
    return read.error();
  }
  return text;
}

// A failed read returns only the error; the bytes gathered up to then are discarded.
Result<std::vector<std::uint8_t>> File::readContentAsBinary() const {
  std::vector<std::uint8_t> bytes;
  // The size is a hint (the file may change meanwhile): one buffer for the usual case.
  bytes.reserve(static_cast<std::size_t>(std::min<unsigned long long>(size(), kBinaryReserveLimit)));
  auto read = readContent(
      [&bytes](std::span<const std::uint8_t> chunk) {
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        return true;
      },
      kBinaryReadChunk);
  if (!read) {
    return read.error();
  }
  return bytes;
}

}  // namespace fyrne::vfs
