#pragma once

#include <functional>

#include "app/actions/tasks/PackageDownloadProgress.h"
#include "fyrne/ByteSize.h"
#include "fyrne/Nothing.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Downloads one package of the task of the context's entity into its final file over HTTPS,
// resuming a partial file with a range request and repeating interrupted attempts that lasted
// 30 seconds or more (at most 128 attempts). A resume carries the validator of the answer that
// began the file ("If-Range"), so a package that changed since comes whole and rewrites it. A
// package whose size on the service differs from `expectedSize` is downloaded at its new size,
// which the result's `totalSize` reports. A file that cannot be the package (the server sends
// more than its size, or less) is discarded; a request that does not resume rewrites it.
struct PerformProductTaskDownloadStep {
  long long packageId = 0;
  fyrne::ByteSize expectedSize;
  // Absolute; its extension must be "zip".
  fyrne::Path destinationPath;

  fyrne::Result<PackageDownloadProgress> operator()(fyrne::ActionContext& context) const;

  // Registers the progress record, then binds the fields, while this action is registered.
  static void bindFields(fyrne::TypeBuilder<PerformProductTaskDownloadStep>& t);

private:
  // One attempt; updates `progress` in place.
  fyrne::Result<fyrne::Nothing> tryDownload(fyrne::ActionContext& context, PackageDownloadProgress& progress) const;
};

// Test hook: the step reads its monotonic clock (nanoseconds) from `clock` instead of the
// system's steady clock, until it is cleared. Set it while no step runs.
void setDownloadStepClockForTesting(std::function<long long()> clock);
void clearDownloadStepClockForTesting() noexcept;

}  // namespace qeth::app::actions
