/*
 * Parses the zip records needed to list an archive and find its data, using only a callback that
 * reads bytes at an offset. readCentralDirectory searches backwards for the end record, follows
 * the ZIP64 records when needed, and turns each central record into an entry. readLocalHeader then
 * takes such an entry and refines its name and time from the local extra field, while
 * localDataOffset computes where the data begins. Sizes and offsets from the archive are checked
 * against known bounds before the parser uses them to index its buffers.
 */
#include "fyrne/vfs/detail/ZipRecords.h"

#include <algorithm>
#include <array>
#include <ctime>

#include "fyrne/platform/TimeZone.h"

namespace fyrne::vfs::detail {
namespace {

// Signatures are compared as little-endian numbers, so 0x04034b50 is stored as the bytes 50 4b 03
// 04.
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
// The record sizes cover the fixed part only; names, extra fields and comments follow it.
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
// The comment length is a 16-bit field, which bounds how far from the end of the archive the end
// record can start.
constexpr std::size_t kMaxCommentSize = 65535;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint16_t kUnicodePathExtraId = 0x7075;
constexpr std::uint16_t kTimestampExtraId = 0x5455;
constexpr std::uint32_t kDosDirectoryAttribute = 0x10;
constexpr long long kNanosecondsPerSecond = 1000000000;

std::uint16_t read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Assembled byte by byte, so neither the host's byte order nor the alignment of p matters. Each
// byte is widened before shifting, because a top byte of 0x80 or more shifted by 24 would not fit
// in an int.
std::uint32_t read32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t read64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(read32(p)) | (static_cast<std::uint64_t>(read32(p + 4)) << 32);
}

// A short read counts as a failure just like -1. A size of 0 succeeds without a call, which lets
// an empty directory pass.
bool readExactly(const ArchiveReader& read, unsigned long long offset, std::uint8_t* buffer, std::size_t size) {
  return size == 0 || read(offset, buffer, size) == static_cast<long long>(size);
}

// Replaces the values of `entry` that the central record marks as stored in the ZIP64 extra
// field. False when the field is missing or too short.
bool applyZip64(ZipCentralEntry& entry, const std::uint8_t* extra, std::size_t extraSize, bool usize, bool csize,
                bool offset) {
  // The extra field is a chain of records, each with a 2-byte id, a 2-byte data size and the data.
  // Other ids are stepped over until the ZIP64 one turns up.
  for (std::size_t pos = 0; pos + 4 <= extraSize;) {
    const std::uint16_t id = read16(extra + pos);
    const std::uint16_t size = read16(extra + pos + 2);
    const std::uint8_t* data = extra + pos + 4;
    if (pos + 4 + size > extraSize) {
      return false;
    }
    if (id == kZip64ExtraId) {
      std::size_t at = 0;
      auto take = [&](unsigned long long& value) {
        if (at + 8 > size) {
          return false;
        }
        value = read64(data + at);
        at += 8;
        return true;
      };
      // Only the marked values are present, packed in this fixed order, so the order of the calls
      // matters. With just the offset marked it sits at bytes 0 to 7; with the uncompressed size
      // marked as well, it moves to bytes 8 to 15.
      return (!usize || take(entry.uncompressedSize)) && (!csize || take(entry.compressedSize)) &&
             (!offset || take(entry.localHeaderOffset));
    }
    pos += 4 + size;
  }
  return false;
}

}  // namespace

bool ZipCentralEntry::isDirectory() const {
  // Either sign is enough: a trailing slash in the name, or the DOS directory attribute.
  return (!name.empty() && name.back() == '/') || (externalAttributes & kDosDirectoryAttribute) != 0;
}

std::optional<std::vector<ZipCentralEntry>> readCentralDirectory(const ArchiveReader& read,
                                                                 unsigned long long archiveSize) {
  // The subtractions of kEndSize below are unsigned and rely on this check.
  if (archiveSize < kEndSize) {
    return std::nullopt;
  }
  // The end record is the last one whose signature is found within the comment's reach.
  const auto tailSize = static_cast<std::size_t>(std::min<unsigned long long>(archiveSize, kEndSize + kMaxCommentSize));
  const unsigned long long tailOffset = archiveSize - tailSize;
  std::vector<std::uint8_t> tail(tailSize);
  if (!readExactly(read, tailOffset, tail.data(), tailSize)) {
    return std::nullopt;
  }
  // Starts one past the last possible place, because the loop decrements first. A tail of 100
  // bytes is tested from 78 down to 0.
  std::size_t endPos = tailSize - kEndSize + 1;
  do {
    --endPos;
  } while (endPos > 0 && read32(tail.data() + endPos) != kEndSignature);
  // The loop also stops at position 0 without a match, so the signature has to be tested once
  // more.
  if (read32(tail.data() + endPos) != kEndSignature) {
    return std::nullopt;
  }
  const std::uint8_t* end = tail.data() + endPos;
  const unsigned long long endOffset = tailOffset + endPos;
  unsigned long long count = read16(end + 10);
  unsigned long long directorySize = read32(end + 12);
  unsigned long long directoryOffset = read32(end + 16);
  unsigned long long directoryLimit = endOffset;

  // A field at its maximum means that the real value did not fit and lies in the ZIP64 end record.
  // One such field is enough to take all three values from there.
  if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
    std::array<std::uint8_t, kZip64LocatorSize> locator{};
    std::array<std::uint8_t, kZip64EndSize> zip64End{};
    // The locator has no pointer to it; it is expected in the 20 bytes right before the end
    // record, and it holds the offset of the ZIP64 end record.
    if (endOffset < kZip64LocatorSize ||
        !readExactly(read, endOffset - kZip64LocatorSize, locator.data(), locator.size()) ||
        read32(locator.data()) != kZip64LocatorSignature) {
      return std::nullopt;
    }
    const unsigned long long zip64EndOffset = read64(locator.data() + 8);
    if (zip64EndOffset > archiveSize - kZip64EndSize ||
        !readExactly(read, zip64EndOffset, zip64End.data(), zip64End.size()) ||
        read32(zip64End.data()) != kZip64EndSignature) {
      return std::nullopt;
    }
    count = read64(zip64End.data() + 32);
    directorySize = read64(zip64End.data() + 40);
    directoryOffset = read64(zip64End.data() + 48);
    // The directory has to end before the ZIP64 end record, which comes ahead of the ordinary one.
    directoryLimit = zip64EndOffset;
  }
  // The size is compared with a difference, since adding two 64-bit values from the archive could
  // wrap; the first test keeps that difference from going negative. The count is limited by the
  // smallest possible record, so 460 bytes allow at most 10 entries and the reserve below stays in
  // proportion to the directory.
  if (directoryOffset > directoryLimit || directorySize > directoryLimit - directoryOffset ||
      count > directorySize / kCentralHeaderSize) {
    return std::nullopt;
  }

  std::vector<std::uint8_t> directory(static_cast<std::size_t>(directorySize));
  if (!readExactly(read, directoryOffset, directory.data(), directory.size())) {
    return std::nullopt;
  }
  std::vector<ZipCentralEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  std::size_t pos = 0;
  for (unsigned long long i = 0; i < count; ++i) {
    if (pos + kCentralHeaderSize > directory.size()) {
      return std::nullopt;
    }
    const std::uint8_t* record = directory.data() + pos;
    if (read32(record) != kCentralHeaderSignature) {
      return std::nullopt;
    }
    const std::size_t nameSize = read16(record + 28);
    const std::size_t extraSize = read16(record + 30);
    const std::size_t commentSize = read16(record + 32);
    // The three lengths come from the record itself, so the whole record must fit before its name
    // or extra field is touched.
    if (pos + kCentralHeaderSize + nameSize + extraSize + commentSize > directory.size()) {
      return std::nullopt;
    }
    ZipCentralEntry entry;
    entry.flags = read16(record + 8);
    entry.method = read16(record + 10);
    entry.dosTime = read16(record + 12);
    entry.dosDate = read16(record + 14);
    entry.crc32 = read32(record + 16);
    entry.compressedSize = read32(record + 20);
    entry.uncompressedSize = read32(record + 24);
    entry.externalAttributes = read32(record + 38);
    entry.localHeaderOffset = read32(record + 42);
    entry.name.assign(reinterpret_cast<const char*>(record + kCentralHeaderSize), nameSize);
    const bool usize = entry.uncompressedSize == 0xFFFFFFFF;
    const bool csize = entry.compressedSize == 0xFFFFFFFF;
    const bool offset = entry.localHeaderOffset == 0xFFFFFFFF;
    // The markers are taken before this call because applyZip64 overwrites the fields they are
    // derived from. An entry with a marker but no usable ZIP64 field rejects the whole directory.
    if ((usize || csize || offset) &&
        !applyZip64(entry, record + kCentralHeaderSize + nameSize, extraSize, usize, csize, offset)) {
      return std::nullopt;
    }
    entries.push_back(std::move(entry));
    pos += kCentralHeaderSize + nameSize + extraSize + commentSize;
  }
  return entries;
}

// Starts from the central entry's DOS time and lets a timestamp in the local extra field replace
// it. The name comes from a Unicode path field if there is one, otherwise from the central entry.
Result<ZipLocalInfo> readLocalHeader(const ArchiveReader& read, const ZipCentralEntry& entry) {
  std::array<std::uint8_t, kLocalHeaderSize> header{};
  if (!readExactly(read, entry.localHeaderOffset, header.data(), header.size()) ||
      read32(header.data()) != kLocalHeaderSignature) {
    return Error("Zip file entry has invalid local header");
  }
  const std::uint16_t nameSize = read16(header.data() + 26);
  const std::uint16_t extraSize = read16(header.data() + 28);

  ZipLocalInfo info;
  info.time = dosTimeToNanoseconds(entry.dosTime, entry.dosDate);
  bool haveName = false;
  bool haveTime = false;
  if (extraSize != 0 && nameSize < 4096) {
    std::vector<std::uint8_t> extra(extraSize);
    if (!readExactly(read, entry.localHeaderOffset + kLocalHeaderSize + nameSize, extra.data(), extra.size())) {
      return Error("Zip file entry has invalid local header");
    }
    if (extra.size() >= 5) {
      // A field counts only when its data lies inside the extra field.
      for (std::size_t pos = 0; pos + 4 <= extra.size() && !(haveName && haveTime);) {
        const std::uint16_t id = read16(extra.data() + pos);
        const std::size_t size = read16(extra.data() + pos + 2);
        const std::uint8_t* data = extra.data() + pos + 4;
        // A field that overruns the extra data is ignored rather than treated as an error. Adding
        // its size then moves pos past the end, which finishes the loop.
        if (pos + 4 + size <= extra.size()) {
          if (id == kUnicodePathExtraId && !haveName && size >= 6 && data[0] == 1) {
            // After the version byte comes the central name's checksum, which is not verified.
            info.name.assign(reinterpret_cast<const char*>(data + 5), size - 5);
            // The first usable field of each kind wins, and the loop stops once both are found.
            haveName = true;
          } else if (id == kTimestampExtraId && !haveTime && size >= 5 && (data[0] & 1) != 0) {
            // The low flag bit says that a modification time in seconds follows the flag byte. The
            // value is widened before the multiplication, which would overflow 32 bits.
            info.time = static_cast<long long>(read32(data + 1)) * kNanosecondsPerSecond;
            haveTime = true;
          }
        }
        pos += 4 + size;
      }
    }
  }
  if (!haveName) {
    // Only the lengths are compared; the local name's bytes are not read. The check is skipped
    // when the extra field supplied the name.
    if (entry.name.size() != nameSize) {
      return Error("Invalid filename length in zip file, local header might be damaged");
    }
    info.name = entry.name;
  }
  return info;
}

std::optional<unsigned long long> localDataOffset(const std::uint8_t* header, unsigned long long localHeaderOffset) {
  if (read32(header) != kLocalHeaderSignature) {
    return std::nullopt;
  }
  // Uses the lengths in the local header. A header at 100 with an 8-byte name and 28 bytes of
  // extra data puts the entry's data at 166.
  return localHeaderOffset + kLocalHeaderSize + read16(header + 26) + read16(header + 28);
}

long long dosTimeToNanoseconds(std::uint16_t time, std::uint16_t date) {
  platform::loadTimeZone();
  std::tm parts{};
  // The DOS fields hold local time with no daylight saving flag, so mktime is left to work it out.
  parts.tm_isdst = -1;
  // DOS years count from 1980 and tm_year from 1900, hence the 80. Months are 1-based in DOS and
  // 0-based in tm.
  parts.tm_year = ((date >> 9) & 0x7F) + 80;
  parts.tm_mon = ((date >> 5) & 0x0F) - 1;
  parts.tm_mday = date & 0x1F;
  parts.tm_hour = (time >> 11) & 0x1F;
  parts.tm_min = (time >> 5) & 0x3F;
  // Seconds are stored halved, so they come out even. The time 0x6C3D gives hour 13, minute 33
  // and, from a stored 29, second 58.
  parts.tm_sec = (time << 1) & 0x3E;
  return static_cast<long long>(std::mktime(&parts)) * kNanosecondsPerSecond;
}

}  // namespace fyrne::vfs::detail
