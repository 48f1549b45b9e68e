/*
 * Makes sure that the packages of a local product have a protocol file on disk, and rebuilds the
 * files from the cloud's package listings if one is absent. The run goes from cheap to costly: it
 * checks the recorded file names first and ends there if all files are found. Otherwise it
 * collects every listing, derives one archive root from them, saves a protocol per package through
 * SaveExtractionProtocol and finally stores the new file names in the local product.
 */
#include "app/actions/localproducts/VerifyOrRestoreExtractionProtocols.h"

#include <fmt/format.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "app/actions/Util.h"
#include "app/actions/localproducts/SaveExtractionProtocol.h"
#include "app/model/ExtractionProtocol.h"
#include "app/model/LocalProductVariant.h"
#include "cloud/actions/ApiGetPackageFiles.h"
#include "cloud/actions/ApiGetPackages.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Assert.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {
namespace {

using cloud::model::Package;
using cloud::model::QvPackageFile;
using PackageFiles = fyrne::Array<QvPackageFile>;

// Whether the protocol named `name` can be found as a regular file with content; its content is
// not read.
bool isProtocolPresent(fyrne::ActionContext& context, const std::string& name) {
  if (name.empty()) {
    return false;
  }
  fyrne::Result<fyrne::vfs::File> file = getProtocolFilePath(context, name);
  // A failed lookup counts as absent, and so does an empty file, which LoadExtractionProtocol
  // would refuse as well.
  return file && file->exists() && file->size() != 0 && file->isFile();
}

// The protocol of one package rebuilt from its file listing: items from the last entry to the
// first, relative to the archive root. An invalid root (a bundle part) counts as "/".
model::ExtractionProtocol makeProtocol(const model::LocalProductVariant& local, const Package& package,
                                       const PackageFiles& files, const fyrne::Path& archiveRoot) {
  model::ExtractionProtocol protocol;
  protocol.date = std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
  protocol.partnerId = local.partnerId;
  protocol.variantId = local.variantId;
  protocol.versionId = local.versionId;
  protocol.packageId = package.id;
  protocol.archiveFileName = package.archiveFileName();
  // A negative size from the cloud is stored as 0 (ByteSize warns about it).
  protocol.archiveFileSize = fyrne::ByteSize(package.size);
  protocol.destPath = local.installPath;
  // A root of "/" has no segments and strips nothing, just like an invalid one; only a real top
  // folder is cut from the item paths.
  const bool hasRootFolder = archiveRoot.valid() && archiveRoot.segmentCount() > 0;
  protocol.archiveRootPath = archiveRoot.valid() ? archiveRoot : fyrne::Path("/");
  const fyrne::Path top("/");
  for (auto it = files.rbegin(); it != files.rend(); ++it) {
    // Made absolute first, so that listing paths with and without a leading slash compare alike
    // with the root. Example: "Piano/Samples/a.wav" becomes "Samples/a.wav" below root "/Piano",
    // but keeps its "Piano" folder when the root is "/".
    const fyrne::Path inArchive = it->path.makeAbsolute(top);
    fyrne::Path itemPath = inArchive.relativeTo(hasRootFolder ? archiveRoot : top);
    if (it->type == cloud::model::QvPackageFileType::kDirectory) {
      protocol.dirPaths.push_back(model::ExtractionProtocolItem{std::move(itemPath), 0});
    } else {
      // A file listed without a size is recorded with 0.
      protocol.filePaths.push_back(model::ExtractionProtocolItem{std::move(itemPath), it->size.value_or(0)});
    }
  }
  return protocol;
}

}  // namespace

fyrne::Result<fyrne::Nothing> VerifyOrRestoreExtractionProtocols::operator()(fyrne::ActionContext& context) const {
  if (auto gate = checkActionPreconditions(context, AppStatus::kUnknown, ActionRequirement::kLocalProduct); !gate) {
    return gate.error();
  }
  fyrne::Storage& storage = *context.storage();
  const fyrne::EntityId entity = context.entityId();
  auto component = storage.get<model::LocalProductVariant>(entity);
  FYRNE_ASSERT(component && component->value() != nullptr, "localProduct");
  // A copy, because other actions run below while these values are still needed; the protocols are
  // all built from this one state of the product.
  const model::LocalProductVariant local = *component->value();

  const fyrne::EntityId appEntity = getAppEntity(context);
  fyrne::Array<Package> packagesToCheck;
  // A caller that passes the packages spares the online check and the package request here. The
  // file listings further down are still requested if a protocol has to be restored.
  if (packages) {
    packagesToCheck = *packages;
  } else {
    // The package list comes from the cloud, which needs the online state.
    if (auto gate = checkActionPreconditions(context, AppStatus::kOnline, ActionRequirement::kLocalProduct); !gate) {
      return gate.error();
    }
    auto fetched = context.run(cloud::actions::ApiGetPackages{local.versionId}, appEntity);
    if (!fetched) {
      return fetched.error();
    }
    packagesToCheck = std::move(*fetched);
  }

  // Stays true for an empty package list, which therefore succeeds without touching the recorded
  // names.
  bool allPresent = true;
  for (const Package& package : packagesToCheck) {
    // The names are keyed by the package id as decimal text, the same form in which they are
    // written back below. A package without an entry counts as missing, like one whose file is
    // gone.
    const auto name = local.extractionProtocolFileNames.find(fmt::format("{}", package.id));
    if (name == local.extractionProtocolFileNames.end() || !isProtocolPresent(context, name->value)) {
      allPresent = false;
      break;
    }
  }
  if (allPresent) {
    return fyrne::Nothing{};
  }

  // One protocol is missing: all of them are rebuilt from the listings, with the one archive root
  // that the listings of every package share.
  fyrne::Path archiveRoot;
  std::vector<PackageFiles> allPackageFiles;
  // All listings are fetched before the first save, since the root is settled only after the last
  // one. A cancellation or failed request in this loop thus leaves files and recorded names as
  // they were.
  allPackageFiles.reserve(packagesToCheck.size());
  for (const Package& package : packagesToCheck) {
    if (!context.shouldRun()) {
      return fyrne::Error("Action was canceled");
    }
    auto files = context.run(cloud::actions::ApiGetPackageFiles{package.id}, appEntity);
    if (!files) {
      // A listing cut short by a cancellation is the cancellation.
      if (!context.shouldRun()) {
        return fyrne::Error("Action was canceled");
      }
      return fyrne::Error(fmt::format("Failed to get package file listing for package {}", package.id));
    }
    if (!local.variant.isBundlePart) {
      // The root found so far goes into the next call, which carries it from package to package.
      // For a bundle part it stays invalid, and makeProtocol records "/".
      archiveRoot = getCommonRootPath(*files, archiveRoot);
    }
    // Pushed once per package in list order: the save loop pairs package and listing by index.
    allPackageFiles.push_back(std::move(*files));
  }
  FYRNE_ASSERT(packagesToCheck.size() == allPackageFiles.size(), "packagesToCheck.size() == allPackageFiles.size()");

  // Starts empty and is stored only after the last save, so a failed save leaves the recorded
  // names unchanged, and names of packages outside the list are not carried over.
  fyrne::Dictionary<std::string> fileNames;
  for (std::size_t i = 0; i < packagesToCheck.size(); ++i) {
    const Package& package = packagesToCheck[i];
    // The false selects the regular file name rather than the temporary one.
    auto saved = context.run(
        SaveExtractionProtocol{makeProtocol(local, package, allPackageFiles[i], archiveRoot), false});
    if (!saved) {
      return fyrne::Error(fyrne::Any(common::model::InternalError(fyrne::LogLevel::kError,
                                                                   "Failed to save extraction protocol")));
    }
    fileNames[fmt::format("{}", package.id)] = std::string(saved->fileName());
  }
  (void)storage.setField(entity, fyrne::typeInfo<model::LocalProductVariant>().getField("extractionProtocolFileNames"),
                         fyrne::Any(std::move(fileNames)));
  return fyrne::Nothing{};
}

void VerifyOrRestoreExtractionProtocols::bindFields(fyrne::TypeBuilder<VerifyOrRestoreExtractionProtocols>& t) {
  t.bindField<&VerifyOrRestoreExtractionProtocols::packages>("packages");
}

}  // namespace qeth::app::actions
