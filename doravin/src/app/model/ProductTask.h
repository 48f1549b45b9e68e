#pragma once

#include <cstdint>

#include "app/model/ExistingFilesPolicy.h"
#include "fyrne/ByteSize.h"
#include "fyrne/Path.h"
#include "fyrne/TimePoint.h"
#include "fyrne/fwd.h"

namespace qeth::app {

// What a product task does.
enum class ProductTaskKind : std::uint32_t {
  kUnknown = 0,
  kDownload = 1,
  kUpdate = 2,
};

// Processing packages, or cleaning up after the last one (or after a cancel).
enum class ProductTaskStage : std::uint32_t {
  kProcess = 0,
  kCleanup = 1,
};

// A task's state for display and bulk actions, derived from its stage, tags and error.
enum class ProductTaskPhase : std::uint32_t {
  kPending = 0,
  kSuspended = 1,
  kActive = 2,
  kError = 3,
  kComplete = 4,
};

}  // namespace qeth::app

namespace qeth::app::model {

// The state of one installation of a product variant; a component of the variant's entity,
// saved with the user data so that an unfinished task survives a restart.
struct ProductTask {
  // When the task was built.
  fyrne::TimePoint startTime{};
  // When the last package finished extracting; zero for a cancelled task.
  fyrne::TimePoint finishTime{};
  ProductTaskKind kind = ProductTaskKind::kUnknown;
  ProductTaskStage stage = ProductTaskStage::kProcess;
  ProductTaskPhase phase = ProductTaskPhase::kPending;
  // Tasks are considered for their next step in ascending order.
  int queueOrder = 0;
  ExistingFilesPolicy existingFilesPolicy = ExistingFilesPolicy::kStop;
  bool removePreviousVersionFiles = false;
  // Receives the package archives.
  fyrne::Path tempPath;
  // Receives the extracted packages.
  fyrne::Path installPath;
  // Packages done, counted in the install plan's order; also the index of the next one.
  int downloadedPackageCount = 0;
  int extractedPackageCount = 0;
  int removedFileCount = 0;
  // The finished sizes and counts cover the completed packages; the running ones add the
  // package in progress.
  fyrne::ByteSize finishedDownloadedSize;
  fyrne::ByteSize downloadedSize;
  fyrne::ByteSize finishedExtractedSize;
  fyrne::ByteSize extractedSize;
  int finishedExtractedFileCount = 0;
  int extractedFileCount = 0;
  // Fractions from 0 to 1.
  float downloadProgress = 0.0F;
  float extractionProgress = 0.0F;
  float cleanupProgress = 0.0F;
  // Bytes per second of the running download; 0 between packages.
  fyrne::ByteSize downloadBps;
};

// Registers "ProductTask" with its nested enums "ProductTaskKind", "ProductTaskStage" and
// "ProductTaskPhase"; the two time points bind after `removePreviousVersionFiles`.
void registerProductTask(fyrne::TypeDb& db);

}  // namespace qeth::app::model
