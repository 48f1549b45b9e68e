/*
 * Gives random access to an archive over one seekable stream, with a single cached block for small
 * reads. readAt answers from that block or refills it through readStream, while large requests go
 * straight to readStream and leave the block alone.
 */
#include "fyrne/vfs/detail/ZipArchiveReader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "fyrne/Assert.h"

namespace fyrne::vfs::detail {
namespace {

constexpr std::size_t kBlockSize = 65536;

}  // namespace

ZipArchiveReader::ZipArchiveReader(std::unique_ptr<std::istream> stream, unsigned long long size)
    : m_stream(std::move(stream)), m_size(size) {}

long long ZipArchiveReader::readStream(unsigned long long offset, char* buffer, std::size_t count) {
  FYRNE_ASSERT(m_stream != nullptr, "reader != nullptr");
  // A read that hit the end leaves eof and fail set, and the next seek would then fail.
  m_stream->clear();
  if (!m_stream->seekg(static_cast<std::streamoff>(offset))) {
    return -1;
  }
  m_stream->read(buffer, static_cast<std::streamsize>(count));
  if (m_stream->bad()) {
    return -1;
  }
  return static_cast<long long>(m_stream->gcount());
}

long long ZipArchiveReader::readAt(unsigned long long offset, void* buffer, std::size_t count) {
  auto* out = static_cast<char*>(buffer);
  if (count == 0) {
    return 0;
  }
  // Requests above 32768 bytes gain little from the block and would evict it.
  if (count > kBlockSize / 2) {
    return readStream(offset, out, count);
  }
  // The block must hold the whole request. With 65536 bytes cached from 0, a read of 30 at 65520
  // refills from 65520.
  if (offset < m_blockStart || offset + count > m_blockStart + m_blockFill) {
    if (offset >= m_size) {
      return 0;
    }
    m_block.resize(kBlockSize);
    const auto wanted = static_cast<std::size_t>(std::min<unsigned long long>(kBlockSize, m_size - offset));
    const long long read = readStream(offset, m_block.data(), wanted);
    m_blockStart = offset;
    // A failed read empties the block, so stale bytes are not served later.
    m_blockFill = read < 0 ? 0 : static_cast<std::size_t>(read);
    if (read < 0) {
      return -1;
    }
  }
  const auto available = static_cast<std::size_t>(m_blockStart + m_blockFill - offset);
  const std::size_t copied = std::min(count, available);
  std::memcpy(out, m_block.data() + (offset - m_blockStart), copied);
  return static_cast<long long>(copied);
}

}  // namespace fyrne::vfs::detail
