#pragma once

#include "app/actions/tasks/PackageExtractProgress.h"
#include "app/model/ExistingFilesPolicy.h"
#include "fyrne/ByteSize.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Extracts one package archive of the task of the context's entity into its folder, breadth-first
// below the archive's root folder, and records what it placed in an extraction protocol: under
// its final name on success, under its temporary name when the walk stops. Each file is written
// to a temporary sibling and moved over its target once complete, so no partial file ever stands
// under a final name and a failed overwrite leaves the previous file as it was. Before the walk
// writes anything a temporary protocol lists every target the run may create, so that a killed
// run is still covered by a protocol. A file that was in place before the task is moved aside
// into the install folder's ReplacedFiles before its replacement goes in, so that a cancelled
// task gives it back. An archive that fails its checks (its size, its index, an entry's size or
// CRC) is discarded, so that the task downloads it again.
struct PerformProductTaskExtractStep {
  // Not a registered field; the archive's file name begins with its decimal text.
  long long packageId = 0;
  // Absolute; its extension must be exactly "zip".
  fyrne::Path archivePath;
  // The folder inside the archive whose content is extracted; an invalid path means "/".
  fyrne::Path archiveRootPath;
  // Absolute; created when missing.
  fyrne::Path destinationPath;
  fyrne::ByteSize expectedArchiveSize;
  // The decision for an existing file unless a per-file decision of the task says otherwise.
  ExistingFilesPolicy existingFilesPolicy = ExistingFilesPolicy::kStop;
  bool skipExistingIfSizeMatches = false;
  bool overwriteExistingIfEmpty = false;
  bool skipUndesiredItems = false;
  // Walks and counts without creating folders below the destination, writing files or saving a
  // protocol.
  bool dryRun = false;

  fyrne::Result<PackageExtractProgress> operator()(fyrne::ActionContext& context) const;

  // Registers the progress record, then binds the fields, while this action is registered.
  static void bindFields(fyrne::TypeBuilder<PerformProductTaskExtractStep>& t);
};

// Test hook: the step reports progress when `seconds` have passed since its last report instead
// of 0.25 s (0: at the start of every entry and after every chunk written), until it is cleared.
// Set it while no step runs.
void setExtractStepReportIntervalForTesting(double seconds) noexcept;
void clearExtractStepReportIntervalForTesting() noexcept;

}  // namespace qeth::app::actions
