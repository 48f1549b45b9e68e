#pragma once

#include "app/actions/PackageExtractProgress.h"
#include "app/model/ExistingFilesPolicy.h"
#include "fyrne/ByteSize.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Extracts one package archive of the task of the context's entity into its folder.
struct PerformProductTaskExtractStep {
  fyrne::ByteSize expectedArchiveSize;
  fyrne::Path archivePath;
  fyrne::Path archiveRootPath;
  fyrne::Path destinationPath;
  ExistingFilesPolicy existingFilesPolicy = ExistingFilesPolicy::kStop;
  bool skipExistingIfSizeMatches = false;
  bool overwriteExistingIfEmpty = false;
  bool skipUndesiredItems = false;
  bool dryRun = false;

  fyrne::Result<PackageExtractProgress> operator()(fyrne::ActionContext& context) const;

  // Registers the progress record, then binds the fields, while this action is registered.
  static void bindFields(fyrne::TypeBuilder<PerformProductTaskExtractStep>& t);
};

}  // namespace qeth::app::actions
