#pragma once

#include "fyrne/ByteSize.h"
#include "fyrne/Path.h"

namespace qeth::app::actions {

// The progress of extracting one package archive, and the result of the extract step.
struct PackageExtractProgress {
  // Bytes written, plus the sizes of entries left out, of files kept and of files a dry run
  // passed over.
  fyrne::ByteSize processedSize;
  // Entries taken from the walk so far, each counted before it is examined.
  int listedItemCount = 0;
  int excludedItemCount = 0;
  int processedDirCount = 0;
  int processedFileCount = 0;
  // Files written (in a dry run: files that would have been written).
  int extractedFileCount = 0;
  int skippedFileCount = 0;
  // The entry being handled, as a path inside the archive; empty in the final result.
  fyrne::Path currentItemPath;
  // The protocol file saved at the end of a successful run; not a registered field.
  fyrne::Path protocolFilePath;
  // What `processedSize` reaches at the end of a successful run: the sizes of the files the walk
  // meets below the archive root, known before the first entry; not a registered field.
  fyrne::ByteSize totalSize;
};

}  // namespace qeth::app::actions
