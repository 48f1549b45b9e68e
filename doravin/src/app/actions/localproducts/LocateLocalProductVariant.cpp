#include "app/actions/localproducts/LocateLocalProductVariant.h"

#include <cstddef>
#include <optional>
#include <vector>

#include "app/actions/Util.h"
#include "app/actions/localproducts/LoadExtractionProtocol.h"
#include "app/actions/localproducts/UpdateLocalProductTags.h"
#include "app/actions/localproducts/VerifyOrRestoreExtractionProtocols.h"
#include "app/model/ExtractionProtocol.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductTaskError.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"
#include "fyrne/vfs/NativeFileSystem.h"

namespace qeth::app::actions {
namespace {

using model::ExtractionProtocol;
using model::ExtractionProtocolItem;

// Paths longer than this need the system's long-path support.
constexpr std::size_t kClassicPathLimit = 260;

// The findings of one run; a failure hands them over as the error's payload.
struct Findings {
  model::ProductTaskError error;
  // The longest path the long-path check looked at; once beyond the limit, the check is done.
  std::size_t longestPath = 0;

  void add(ProductTaskIssue issue) { error.issues.push_back(issue); }
  fyrne::Error fail() { return fyrne::Error(fyrne::Any(error)); }

  // Whether `path` is missing because it is too long for the system: adds kLongPathSupportIsRequired
  // then. The system is asked once per run at most.
  bool missingForLength(const fyrne::Path& path) {
    if (longestPath >= kClassicPathLimit) {
      return false;
    }
    const std::size_t length = path.valid() ? path.text().size() : 0;
    if (length <= kClassicPathLimit) {
      return false;
    }
    longestPath = length;
    if (fyrne::vfs::NativeFileSystem::isLongPathsEnabled()) {
      return false;
    }
    add(ProductTaskIssue::kLongPathSupportIsRequired);
    return true;
  }
};

fyrne::Error localProductNotFound() {
  return fyrne::Error(fyrne::Any(common::model::InternalError(fyrne::LogLevel::kError, "Local product not found")));
}

fyrne::vfs::File nativeFile(const fyrne::Path& path) { return fyrne::vfs::NativeFileSystem::instance()->getFile(path); }

bool isDirectory(const fyrne::Path& path) { return nativeFile(path).isDirectory(); }

// The archive root that every protocol shares; invalid without protocols or when two differ.
fyrne::Path commonArchiveRoot(const std::vector<ExtractionProtocol>& protocols) {
  if (protocols.empty()) {
    return {};
  }
  const fyrne::Path& first = protocols.front().archiveRootPath;
  for (const ExtractionProtocol& protocol : protocols) {
    if (!(protocol.archiveRootPath == first)) {
      return {};
    }
  }
  return first;
}

// Checks the protocol's items below `candidate`. The first missing folder and the first missing
// file each add their issue and become the related path; every file is looked at, so that the
// findings count the missing ones.
void checkProtocol(Findings& findings, const fyrne::Path& candidate, const ExtractionProtocol& protocol) {
  model::ProductTaskError& error = findings.error;
  for (const ExtractionProtocolItem& item : protocol.dirPaths) {
    const fyrne::Path path = candidate.resolve(item.path);
    if (!nativeFile(path).isDirectory()) {
      (void)findings.missingForLength(path);
      findings.add(ProductTaskIssue::kMissingDirectory);
      error.relatedPath = path;
      if (!error.missingDirectoryPath.valid()) {
        error.missingDirectoryPath = path;
      }
      break;
    }
  }
  bool fileMissing = false;
  for (const ExtractionProtocolItem& item : protocol.filePaths) {
    ++error.expectedFileCount;
    const fyrne::Path path = candidate.resolve(item.path);
    if (nativeFile(path).isFile()) {
      continue;
    }
    ++error.missingFileCount;
    if (!fileMissing) {
      fileMissing = true;
      (void)findings.missingForLength(path);
      findings.add(ProductTaskIssue::kMissingFile);
      error.relatedPath = path;
      if (!error.missingFilePath.valid()) {
        error.missingFilePath = path;
      }
    }
  }
}

}  // namespace

fyrne::Result<fyrne::Nothing> LocateLocalProductVariant::operator()(fyrne::ActionContext& context) const {
  if (auto gate = checkActionPreconditions(context, AppStatus::kUnknown, ActionRequirement::kLocalProduct); !gate) {
    return gate.error();
  }
  if (auto gate = checkActionPreconditions(context, AppStatus::kUnknown, ActionRequirement::kNoPendingTask); !gate) {
    return gate.error();
  }
  Findings findings;
  if (!destinationPath.valid() || !destinationPath.isAbsolute()) {
    findings.add(ProductTaskIssue::kInvalidDestinationPath);
    return findings.fail();
  }
  const fyrne::vfs::File destination = nativeFile(destinationPath);
  if (!destination.exists()) {
    if (!findings.missingForLength(destinationPath)) {
      findings.add(ProductTaskIssue::kInvalidDestinationPath);
    }
    return findings.fail();
  }
  if (!destination.isDirectory()) {
    findings.add(ProductTaskIssue::kDestinationPathExistsAndNotADirectory);
    return findings.fail();
  }

  fyrne::Storage& storage = *context.storage();
  const fyrne::EntityId entity = context.entityId();
  const auto readLocal = [&]() -> std::optional<model::LocalProductVariant> {
    auto component = storage.get<model::LocalProductVariant>(entity);
    if (!component || component->value() == nullptr) {
      return std::nullopt;
    }
    return *component->value();
  };
  const auto adopt = [&](const fyrne::Path& path) {
    (void)storage.patch<model::LocalProductVariant>(entity,
                                                    [&path](model::LocalProductVariant& local) { local.installPath = path; });
    // The product's tags follow its new folder (a missing folder is found).
    (void)context.run(UpdateLocalProductTags{}, entity);
    return fyrne::Nothing{};
  };
  std::optional<model::LocalProductVariant> local = readLocal();
  if (!local) {
    return localProductNotFound();
  }
  if (local->installPath == destinationPath) {
    return fyrne::Nothing{};
  }
  if (!verifyContents) {
    return adopt(destinationPath);
  }

  // Every package of the installed version gets a protocol, named in the local product.
  if (!context.run(VerifyOrRestoreExtractionProtocols{}, entity)) {
    findings.add(ProductTaskIssue::kMissingExtractionProtocols);
    return findings.fail();
  }
  local = readLocal();
  if (!local) {
    return localProductNotFound();
  }

  // The picked folder, its subfolder named like the current install folder, and below both the
  // archives' common top folder.
  std::vector<fyrne::Path> candidates{destinationPath};
  if (const std::string_view name = local->installPath.fileName(); !name.empty()) {
    const fyrne::Path named = destinationPath.resolve(fyrne::Path(name));
    if (isDirectory(named)) {
      candidates.push_back(named);
    }
  }

  std::vector<ExtractionProtocol> protocols;
  for (const auto& entry : local->extractionProtocolFileNames) {
    auto loaded = loadExtractionProtocol(context, entry.value);
    if (!loaded) {
      findings.add(ProductTaskIssue::kMissingExtractionProtocols);
      return findings.fail();
    }
    protocols.push_back(std::move(*loaded));
  }

  const model::ProductVariant& variant = local->variant;
  if (!variant.isBundlePart) {
    const fyrne::Path root = commonArchiveRoot(protocols);
    if (root.valid() && root.segmentCount() == 1) {
      const std::size_t earlier = candidates.size();
      for (std::size_t i = 0; i < earlier; ++i) {
        const fyrne::Path inner = candidates[i].append(root.fileName());
        if (isDirectory(inner) && !(inner == candidates.back())) {
          candidates.push_back(inner);
        }
      }
    }
  }

  std::vector<fyrne::Path> kept;
  const long long bundleProductId = variant.isBundlePart ? variant.productId : 0;
  for (const fyrne::Path& candidate : candidates) {
    if (auto other = findLocalProductByInstallPath(context, candidate, entity, bundleProductId)) {
      findings.error.relatedEntity = *other;
      findings.add(ProductTaskIssue::kDestinationPathConflictWithOtherProduct);
    } else {
      kept.push_back(candidate);
    }
  }
  if (kept.empty()) {
    return findings.fail();
  }

  for (const fyrne::Path& candidate : kept) {
    // The findings tell of the last candidate; the related path and entity keep what was found.
    findings.error.issues.clear();
    findings.error.missingDirectoryPath = {};
    findings.error.missingFilePath = {};
    findings.error.missingFileCount = 0;
    findings.error.expectedFileCount = 0;
    for (const ExtractionProtocol& protocol : protocols) {
      checkProtocol(findings, candidate, protocol);
    }
    if (findings.error.issues.empty()) {
      return adopt(candidate);
    }
  }
  return findings.fail();
}

void LocateLocalProductVariant::bindFields(fyrne::TypeBuilder<LocateLocalProductVariant>& t) {
  t.bindField<&LocateLocalProductVariant::destinationPath>("destinationPath");
  t.bindField<&LocateLocalProductVariant::verifyContents>("verifyContents");
}

}  // namespace qeth::app::actions
