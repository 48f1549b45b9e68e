/*
 * Serves miniaudio's file callbacks from a framework file system, for reading only. Opening a
 * path, narrow or wide, allocates a handle that owns the file and its input stream; reads, seeks,
 * position and size queries work on that stream until closing deletes the handle. Those calls
 * first turn away a handle whose stream is missing or broken. The stream's state flags carry over
 * from one call to the next, so reading and seeking clear them where a later call has to go on.
 */
#include "fyrne/audio/backend/MiniAudioVfs.h"

#include <cstddef>
#include <istream>
#include <string>

#include "fyrne/Assert.h"
#include "fyrne/Logger.h"
#include "fyrne/Path.h"
#include "fyrne/Unicode.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileAttributes.h"

namespace fyrne::audio {
namespace {

// Created at the first use; the initialisation of a local static is thread-safe, which matters
// because callbacks may come from more than one thread.
const std::shared_ptr<spdlog::logger>& logger() {
  static const std::shared_ptr<spdlog::logger> instance = getLogger("miniAudioVfs");
  return instance;
}

// One open file: the file and the stream the data source reads.
struct OpenFile {
  // Declared before the stream, so it is destroyed after the stream that was opened from it.
  vfs::File file;
  std::unique_ptr<std::istream> stream;
};

MiniAudioVfs& bridgeOf(ma_vfs* vfs) { return *static_cast<MiniAudioVfs*>(vfs); }

// Null for a null handle, a missing stream or a set badbit. An eofbit or failbit alone passes, so
// that a seek can still recover a stream that ran into its end.
std::istream* usableStream(ma_vfs_file handle) {
  auto* open = static_cast<OpenFile*>(handle);
  if (open == nullptr || open->stream == nullptr || open->stream->bad()) {
    return nullptr;
  }
  return open->stream.get();
}

ma_result openFile(ma_vfs* vfs, const char* path, ma_uint32 mode, ma_vfs_file* out) {
  if (out == nullptr || path == nullptr) {
    return MA_INVALID_ARGS;
  }
  *out = nullptr;
  // Held for the call, so the file system outlives it even if the engine lets go meanwhile.
  const std::shared_ptr<vfs::FileSystem> fileSystem = bridgeOf(vfs).fileSystem();
  vfs::File file = fileSystem->getFile(Path(std::string_view(path)));
  // Tested before the mode, so a missing file asked for writing gives MA_INVALID_FILE and not
  // MA_IO_ERROR.
  if (!file.exists()) {
    return MA_INVALID_FILE;
  }
  // Read and write together are refused too: the read bit passes the first test, the write bit
  // fails the second.
  if ((mode & MA_OPEN_MODE_READ) == 0 || (mode & MA_OPEN_MODE_WRITE) != 0) {
    return MA_IO_ERROR;
  }
  std::unique_ptr<std::istream> stream = file.adapter().openInputStream();
  if (stream == nullptr) {
    return MA_IO_ERROR;
  }
  *out = new OpenFile{std::move(file), std::move(stream)};
  return MA_SUCCESS;
}

ma_result openFileWide(ma_vfs* vfs, const wchar_t* path, ma_uint32 mode, ma_vfs_file* out) {
  if (path == nullptr) {
    return MA_INVALID_ARGS;
  }
  // The cast below reads each wchar_t as one UTF-32 unit; a platform with 16-bit wchar_t stops
  // here at compile time.
  static_assert(sizeof(wchar_t) == sizeof(char32_t), "wide paths are UTF-32 here");
  const std::wstring_view wide(path);
  const std::string utf8 = unicode::utf32ToUtf8(std::u32string_view(reinterpret_cast<const char32_t*>(wide.data()), wide.size()));
  return openFile(vfs, utf8.c_str(), mode, out);
}

// A null handle is accepted: deleting it does nothing and the result is still MA_SUCCESS.
ma_result closeFile(ma_vfs*, ma_vfs_file handle) {
  delete static_cast<OpenFile*>(handle);
  return MA_SUCCESS;
}

ma_result readFile(ma_vfs*, ma_vfs_file handle, void* destination, std::size_t count, std::size_t* bytesRead) {
  if (bytesRead != nullptr) {
    *bytesRead = 0;
  }
  std::istream* stream = usableStream(handle);
  if (stream == nullptr) {
    return MA_IO_ERROR;
  }
  if (stream->eof()) {
    return MA_SUCCESS;
  }
  // Only a warning: the read goes on, gets 0 bytes and ends in MA_SUCCESS, as 0 < 0 does not hold.
  if (count == 0) {
    logger()->warn("Request to read zero bytes!");
  }
  stream->read(static_cast<char*>(destination), static_cast<std::streamsize>(count));
  const auto got = static_cast<std::size_t>(stream->gcount());
  if (bytesRead != nullptr) {
    *bytesRead = got;
  }
  ma_result result = MA_SUCCESS;
  if (got < count) {
    // The flags must be looked at before clear() wipes them. With 40 bytes left and 100 asked for,
    // got is 40 and eofbit is set, so the caller sees MA_AT_END together with a count of 40.
    result = stream->bad() ? MA_IO_ERROR : stream->eof() ? MA_AT_END : MA_SUCCESS;
  }
  // A later seek must work after the end was reached.
  stream->clear();
  return result;
}

// Fills its slot in the callback table; openFile refuses write modes, so no handle it returns is
// meant to get here.
ma_result writeFile(ma_vfs*, ma_vfs_file, const void*, std::size_t, std::size_t*) {
  FYRNE_ASSERT(false, "files of the audio VFS are opened only for reading");
  return MA_IO_ERROR;
}

// Moves the stream. A stream that cannot go there (an HTTP answer without a length asked for its
// end) reports the failure and stays readable where it was.
ma_result seekStream(std::istream& stream, ma_int64 offset, ma_seek_origin origin) {
  // With a failbit left from an earlier call, seekg would not move the stream.
  stream.clear();
  switch (origin) {
    case ma_seek_origin_start:
      stream.seekg(offset, std::ios::beg);
      break;
    case ma_seek_origin_current:
      stream.seekg(offset, std::ios::cur);
      break;
    case ma_seek_origin_end:
      stream.seekg(offset, std::ios::end);
      break;
  }
  if (stream.fail()) {
    // A set badbit is kept, so usableStream refuses the handle from then on.
    if (!stream.bad()) {
      stream.clear();
    }
    return MA_BAD_SEEK;
  }
  return MA_SUCCESS;
}

ma_result seekFile(ma_vfs*, ma_vfs_file handle, ma_int64 offset, ma_seek_origin origin) {
  std::istream* stream = usableStream(handle);
  if (stream == nullptr) {
    return MA_IO_ERROR;
  }
  return seekStream(*stream, offset, origin);
}

ma_result tellFile(ma_vfs*, ma_vfs_file handle, ma_int64* cursor) {
  std::istream* stream = usableStream(handle);
  if (stream == nullptr) {
    return MA_IO_ERROR;
  }
  *cursor = static_cast<ma_int64>(stream->tellg());
  return MA_SUCCESS;
}

ma_result fileInfo(ma_vfs*, ma_vfs_file handle, ma_file_info* info) {
  std::istream* stream = usableStream(handle);
  if (stream == nullptr) {
    return MA_IO_ERROR;
  }
  const auto& file = static_cast<OpenFile*>(handle)->file;
  if ((file.attributes() & vfs::FileAttribute::kRemote) != 0) {
    // A remote file reports no size of its own; its stream knows the length, unless the answer
    // came without one (size 0).
    long long end = -1;
    if (seekStream(*stream, 0, ma_seek_origin_end) == MA_SUCCESS) {
      end = static_cast<long long>(stream->tellg());
    }
    // The seek to the end moved the stream; without this rewind the next read would begin at the
    // end.
    seekStream(*stream, 0, ma_seek_origin_start);
    info->sizeInBytes = end < 0 ? 0 : static_cast<ma_uint64>(end);
  } else {
    info->sizeInBytes = file.size();
  }
  return MA_SUCCESS;
}

}  // namespace

// The callbacks are matched to the fields of ma_vfs_callbacks by position, so their order here
// must follow that struct.
MiniAudioVfs::MiniAudioVfs(std::shared_ptr<vfs::FileSystem> fileSystem)
    : m_callbacks{openFile, openFileWide, closeFile, readFile, writeFile, seekFile, tellFile, fileInfo}, m_fileSystem(std::move(fileSystem)) {
  // Checks the member, since the parameter is empty after the move.
  FYRNE_ASSERT(m_fileSystem != nullptr, "the audio VFS needs a file system");
}

}  // namespace fyrne::audio
