#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fyrne/Result.h"

namespace fyrne::vfs::detail {

// Reads up to `size` bytes at `offset` of the archive into `buffer`; the count read, or -1.
using ArchiveReader = std::function<long long(unsigned long long offset, void* buffer, std::size_t size)>;

// Where an entry's data lies in the archive and how it is coded, from the central directory.
struct ZipEntryLocation {
  unsigned long long localHeaderOffset = 0;
  unsigned long long compressedSize = 0;
  unsigned long long size = 0;  // uncompressed
  std::uint32_t crc32 = 0;
  std::uint16_t flags = 0;   // general purpose bits; bit 0 marks encryption
  std::uint16_t method = 0;  // 0 stored, 8 deflated
};

// One record of an archive's central directory, with ZIP64 values already applied.
struct ZipCentralEntry {
  std::string name;  // the raw bytes of the name
  unsigned long long localHeaderOffset = 0;
  unsigned long long compressedSize = 0;
  unsigned long long uncompressedSize = 0;
  std::uint32_t crc32 = 0;
  std::uint16_t flags = 0;   // general purpose bits; bit 0 marks encryption
  std::uint16_t method = 0;  // 0 stored, 8 deflated
  std::uint16_t dosTime = 0;
  std::uint16_t dosDate = 0;
  std::uint32_t externalAttributes = 0;

  // A name ending with "/" or the DOS directory attribute.
  bool isDirectory() const;
  ZipEntryLocation location() const {
    return {localHeaderOffset, compressedSize, uncompressedSize, crc32, flags, method};
  }
};

// The name and modification time of an entry after its local header was checked.
struct ZipLocalInfo {
  std::string name;
  long long time = 0;  // nanoseconds since 1970-01-01 UTC
};

// The central directory's records in archive order (ZIP64 included); none when the end record
// or a record cannot be found or does not fit the archive.
std::optional<std::vector<ZipCentralEntry>> readCentralDirectory(const ArchiveReader& read,
                                                                 unsigned long long archiveSize);

inline constexpr std::size_t kZipLocalHeaderSize = 30;

// The archive offset of an entry's data, given the first kZipLocalHeaderSize bytes of its local
// header found at `localHeaderOffset`; none when the signature is wrong.
std::optional<unsigned long long> localDataOffset(const std::uint8_t* header, unsigned long long localHeaderOffset);

// Checks the entry's local header and takes the Unicode path (0x7075) and extended timestamp
// (0x5455) fields from its extra field. Without a Unicode path the name is the central one,
// whose length must equal the local header's; without a timestamp the time is the central DOS
// time read as local time.
Result<ZipLocalInfo> readLocalHeader(const ArchiveReader& read, const ZipCentralEntry& entry);

// A DOS date and time, read as local time, in nanoseconds since 1970-01-01 UTC.
long long dosTimeToNanoseconds(std::uint16_t time, std::uint16_t date);

}  // namespace fyrne::vfs::detail
