/*
 * Supplies the fallback behaviour of a storage adapter. An operation that a kind of storage
 * doesn't override reports "Not supported" or hands back null, which callers have to expect. The
 * exception is readContent, which works for any adapter that provides openInputStream.
 */
#include "fyrne/vfs/FileAdapter.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <vector>

#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileIteratorAdapter.h"

namespace fyrne::vfs {
namespace {

// The largest buffer the common read allocates, whatever chunk size is asked for.
constexpr std::size_t kMaxReadBuffer = 4194304;

}  // namespace

Result<Nothing> FileAdapter::createDirectories() { return Error("Not supported"); }

Result<Nothing> FileAdapter::createOwnerOnlyDirectories() { return Error("Not supported"); }

Result<Nothing> FileAdapter::copyFile(File target) {
  static_cast<void>(target);
  return Error("Not supported");
}

Result<Nothing> FileAdapter::moveFile(File target) {
  static_cast<void>(target);
  return Error("Not supported");
}

// A sink that returns false makes this version fail with "Canceled", while EmbeddedFileAdapter's
// own version ends with success.
Result<Nothing> FileAdapter::readContent(const ContentSink& sink, std::size_t chunkSize) const {
  auto stream = openInputStream();
  if (!stream) {
    return Error("Failed to create input stream");
  }
  std::vector<std::uint8_t> buffer(std::min(chunkSize, kMaxReadBuffer));
  // With chunk 4, content of 10 bytes arrives as 4, 4 and 2, the short read setting the end flag;
  // content of 8 bytes arrives as 4, 4 and an empty chunk.
  while (stream->good()) {
    stream->read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
    const auto count = static_cast<std::size_t>(stream->gcount());
    if (count == 0 && !stream->eof()) {
      return Error("Failed to read from input stream");
    }
    // At the end of the content this hands over an empty chunk once.
    if (!sink(std::span<const std::uint8_t>(buffer.data(), count))) {
      return Error("Canceled");
    }
  }
  // A stream that was never good, such as one whose file failed to open, skips the loop and is
  // reported here.
  if (!stream->eof() || stream->bad()) {
    return Error("Failed to read from input stream");
  }
  return Nothing{};
}

Result<Nothing> FileAdapter::remove() { return Error("Not supported"); }

std::unique_ptr<std::istream> FileAdapter::openInputStream() const { return nullptr; }

std::unique_ptr<std::ostream> FileAdapter::openOutputStream(bool append) {
  static_cast<void>(append);
  return nullptr;
}

// Adds no restriction of its own. File::write calls createOwnerOnlyFile beforehand, whose default
// refuses.
std::unique_ptr<std::ostream> FileAdapter::openOwnerOnlyOutputStream(bool append) { return openOutputStream(append); }

Result<Nothing> FileAdapter::createOwnerOnlyFile() { return Error("Not supported"); }

std::unique_ptr<FileIteratorAdapter> FileAdapter::getChildIterator() const { return nullptr; }

}  // namespace fyrne::vfs
