#pragma once

#include "fyrne/ByteSize.h"
#include "fyrne/Path.h"

namespace qeth::app::actions {

// The progress of extracting one package archive, and the result of the extract step.
struct PackageExtractProgress {
  fyrne::ByteSize processedSize;
  int listedItemCount = 0;
  int excludedItemCount = 0;
  int processedDirCount = 0;
  int processedFileCount = 0;
  int extractedFileCount = 0;
  int skippedFileCount = 0;
  fyrne::Path currentItemPath;
};

}  // namespace qeth::app::actions
