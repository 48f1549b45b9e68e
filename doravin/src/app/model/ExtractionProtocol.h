#pragma once

#include <cstdint>
#include <string>

#include "fyrne/Array.h"
#include "fyrne/ByteSize.h"
#include "fyrne/Path.h"
#include "fyrne/TimePoint.h"
#include "fyrne/fwd.h"

namespace qeth::app::model {

// One file or folder that an extraction placed on disk.
struct ExtractionProtocolItem {
  // Relative to the protocol's `archiveRootPath` inside the archive, and so to `destPath` on disk.
  fyrne::Path path;
  // Bytes written; 0 for a folder and for a file found in place with the expected size.
  long long size = 0;

  // Items are identified by their path: the item hashes like it.
  std::uint32_t hash() const noexcept { return path.hash(); }
};

// What one package archive put on disk; saved as a file of its own in the "protocol" folder.
struct ExtractionProtocol {
  // The start of the extraction, or the moment of a restore.
  fyrne::TimePoint date{};
  long long partnerId = 0;
  long long variantId = 0;
  long long versionId = 0;
  long long packageId = 0;
  // The archive's file name (last path segment).
  std::string archiveFileName;
  fyrne::ByteSize archiveFileSize;
  // The folder on disk that received the content.
  fyrne::Path destPath;
  // The folder inside the archive whose content was extracted ("/" for the archive's root).
  fyrne::Path archiveRootPath;
  // Files and folders in the order they were placed.
  fyrne::Array<ExtractionProtocolItem> filePaths;
  fyrne::Array<ExtractionProtocolItem> dirPaths;
};

// The file name of a protocol: "{variantId}_{packageId}.protocol", or
// "{variantId}_{packageId}.temp.protocol" for the protocol of an unfinished attempt.
std::string makeExtractionProtocolFileName(long long variantId, long long packageId, bool temporary);

// Registers "ExtractionProtocol" with its nested record "ExtractionProtocolItem";
// `archiveRootPath` binds before `destPath`.
void registerExtractionProtocol(fyrne::TypeDb& db);

}  // namespace qeth::app::model
