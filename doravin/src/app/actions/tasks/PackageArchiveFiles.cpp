/*
 * Looks after a package archive and the validator file that lies beside it. One function judges
 * the folder, one moves aside entries that are not the user's own files, and one deletes the pair.
 * Setting aside and deleting both derive the validator's path through makeArchiveValidatorPath, so
 * the two files are handled together. Only the deletion checks the folder by itself; setting aside
 * does not.
 */
#include "app/actions/tasks/PackageArchiveFiles.h"

#include <fmt/format.h>

#include "app/model/ProductTaskError.h"
#include "fyrne/Any.h"
#include "fyrne/Logger.h"
#include "fyrne/platform/OwnFile.h"
#include "fyrne/platform/PrivateFolder.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"

namespace qeth::app::actions {

fyrne::Path makeArchiveValidatorPath(const fyrne::Path& archive) {
  // An archive `pkg.zip` gets `.pkg.zip.validator` in the same folder.
  return archive.getSibling(fmt::format(".{}.validator", archive.fileName()));
}

fyrne::Result<fyrne::Nothing> checkArchiveFolder(const fyrne::Path& archive) {
  const fyrne::Path folder = archive.parent();
  // An empty string means that the folder is usable; any other text goes to the log first and is
  // then moved into the error record.
  if (std::string problem = fyrne::platform::renameProblem(std::string(folder.text())); !problem.empty()) {
    fyrne::getLogger("app.tasks")->error("The temporary folder of {} cannot be used: {}", archive, problem);
    model::ProductTaskError record;
    record.issues.push_back(ProductTaskIssue::kInvalidTempPath);
    record.relatedPath = folder;
    record.requestErrorDetails = std::move(problem);
    return fyrne::Error(fyrne::Any(std::move(record)));
  }
  return fyrne::Nothing{};
}

fyrne::Result<fyrne::Nothing> setAsideUntrustedArchiveFiles(const fyrne::Path& archive) {
  for (const fyrne::Path& path : {archive, makeArchiveValidatorPath(archive)}) {
    const std::string native(path.text());
    const fyrne::platform::EntryTrust trust = fyrne::platform::entryTrust(native);
    // A missing entry needs no action, so a first download, with neither file present, passes both
    // rounds.
    if (trust == fyrne::platform::EntryTrust::kMissing || trust == fyrne::platform::EntryTrust::kOwnFile) {
      continue;
    }
    const std::string_view what = fyrne::platform::describeEntryTrust(trust);
    // A failure ends the loop at once: if the validator cannot be moved, the archive may already
    // have been set aside.
    if (const std::string failure = fyrne::platform::setAsideEntry(native); !failure.empty()) {
      fyrne::getLogger("app.tasks")->error("{} is {}, not a file of this user's, and cannot be set aside: {}", path,
                                           what, failure);
      return fyrne::Error("Cannot set aside {}: {}", path, failure);
    }
    fyrne::getLogger("app.tasks")->warn("{} is {}, not a file of this user's: set aside, the package is downloaded afresh",
                                        path, what);
  }
  return fyrne::Nothing{};
}

void discardPackageArchive(const fyrne::Path& archive) {
  // With an unusable folder nothing is deleted, and the caller is not told; the reason is only
  // logged by the check.
  if (!checkArchiveFolder(archive)) {
    return;
  }
  const auto& files = fyrne::vfs::NativeFileSystem::instance();
  for (const fyrne::Path& path : {archive, makeArchiveValidatorPath(archive)}) {
    if (!path.valid()) {
      continue;
    }
    // Only an existing plain file is removed, so a folder of that name stays. A failed removal is
    // ignored, and the other file still gets its turn.
    if (fyrne::vfs::File file = files->getFile(path); file.exists() && file.isFile()) {
      static_cast<void>(file.remove());
    }
  }
}

}  // namespace qeth::app::actions
