#include "app/actions/tasks/PerformProductTaskCleanupStep.h"

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/actions/localproducts/LoadExtractionProtocol.h"
#include "app/actions/tasks/LinkFreePath.h"
#include "app/actions/tasks/PackageArchiveFiles.h"
#include "app/actions/tasks/PartialFilePath.h"
#include "app/actions/tasks/ReplacedFiles.h"
#include "app/actions/tasks/TaskStepLimits.h"
#include "app/model/ExtractionProtocol.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstallData.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Any.h"
#include "fyrne/DenseSet.h"
#include "fyrne/Logger.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"
#include "fyrne/gui/actions/GetAppSettingsPath.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"

namespace qeth::app::actions {
namespace {

using fyrne::vfs::File;
using model::LocalProductVariant;
using model::ProductInstallData;

std::mutex g_hookMutex;
std::function<void(CleanupStepBoundary)> g_boundaryHook;

void reachBoundary(CleanupStepBoundary boundary) {
  std::function<void(CleanupStepBoundary)> hook;
  {
    std::scoped_lock lock(g_hookMutex);
    hook = g_boundaryHook;
  }
  if (hook) {
    hook(boundary);
  }
}

template <typename T>
std::optional<T> readComponent(const fyrne::EntityHandle& entity) {
  if (!entity.isStorageAlive()) {
    return std::nullopt;
  }
  auto component = entity.storage()->get<T>(entity.entity());
  if (!component || component->value() == nullptr) {
    return std::nullopt;
  }
  return *component->value();
}

// One run of the step over the entity's local product and install plan.
class CleanupRun {
public:
  CleanupRun(const PerformProductTaskCleanupStep& step, fyrne::ActionContext& context)
      : m_step(step), m_context(context), m_files(fyrne::vfs::NativeFileSystem::instance()) {}

  bool run();

private:
  void removeArchives(const ProductInstallData& installData);
  bool versionCleanupAllowed() const;
  void cleanUpVersion();
  // Whether the run goes on past the boundary: not once it was canceled.
  bool passes(CleanupStepBoundary boundary);
  void gather();
  void addSources(const model::ExtractionProtocol& protocol);
  void takeOutKept(const model::ExtractionProtocol& protocol);
  std::optional<model::ExtractionProtocol> loadOwn(const std::string& name);
  bool removeCandidateFiles(const ReplacedFiles& replaced);
  bool removeCandidateFolders();
  void removeFileIfPresent(const fyrne::Path& path);
  void removeTemporaryProtocols();
  void removeObsoleteProtocols();
  void restoreLocalProduct();
  void removeAllProtocols();
  void handled(const fyrne::Path& path);
  std::vector<File> protocolsMatching(const std::string& pattern) const;
  std::optional<File> protocolFile(const std::string& name) const;

  const PerformProductTaskCleanupStep& m_step;
  fyrne::ActionContext& m_context;
  std::shared_ptr<fyrne::vfs::NativeFileSystem> m_files;
  LocalProductVariant m_local;
  std::optional<ProductInstallData> m_installData;
  bool m_complete = false;
  // A rollback that gave back everything the installation replaced.
  bool m_givenBack = false;
  fyrne::Path m_base;
  std::optional<File> m_protocolFolder;
  std::vector<std::string> m_sources;
  std::vector<std::string> m_kept;
  fyrne::DenseSet<std::string> m_obsolete;
  fyrne::DenseSet<fyrne::Path> m_candidateFiles;
  fyrne::DenseSet<fyrne::Path> m_candidateFolders;
  // Files of a rollback that the version returned to keeps: only what an interrupted extraction
  // left beside them goes (it may have been writing any of them, listed or not).
  std::vector<fyrne::Path> m_keptFiles;
  ProductTaskCleanupProgress m_progress;
};

bool CleanupRun::run() {
  const fyrne::EntityHandle entity = m_context.entity();
  std::optional<LocalProductVariant> local = readComponent<LocalProductVariant>(entity);
  if (!local) {
    return false;
  }
  m_local = std::move(*local);
  m_installData = readComponent<ProductInstallData>(entity);
  m_complete = m_local.isComplete;
  m_base = m_local.installPath;
  if (m_step.rollBackOnly && m_complete) {
    return false;
  }

  if (m_step.deleteTemporaryData && m_installData) {
    removeArchives(*m_installData);
  }
  const fyrne::Path settings = m_context.run(fyrne::gui::actions::GetAppSettingsPath{});
  if (settings.valid() && settings.isAbsolute()) {
    m_protocolFolder = m_files->getFile(settings.append("protocol"));
  }
  if ((m_step.deletePreviousVersionData || m_step.deleteIncompleteData) && versionCleanupAllowed()) {
    cleanUpVersion();
  }
  if (m_step.deleteProtocols) {
    removeAllProtocols();
  }
  return m_step.rollBackOnly ? m_givenBack : m_complete;
}

// The archive of each package in the temporary folder; nothing else there is touched.
void CleanupRun::removeArchives(const ProductInstallData& installData) {
  const fyrne::Path& tempPath = installData.tempPath;
  if (!tempPath.valid() || !tempPath.isAbsolute()) {
    return;
  }
  for (const cloud::model::Package& package : installData.packages) {
    if (!m_context.shouldRun()) {
      return;
    }
    const fyrne::Path archivePath = tempPath.append(package.archiveFileName());
    if (!archivePath.valid() || archivePath.parent() != tempPath) {
      continue;
    }
    discardPackageArchive(archivePath);
  }
}

// The install paths come from the saved user data: a damaged record leaves the product's files
// alone instead of removing below a folder that may not be the product's.
bool CleanupRun::versionCleanupAllowed() const {
  const auto logger = fyrne::getLogger("app");
  if (!m_base.isAbsolute()) {
    logger->error("Cleanup of variant {} skipped: the install path \"{}\" is not absolute", m_local.variantId,
                  m_base.text());
    return false;
  }
  if (m_installData && m_installData->installPath != m_base) {
    logger->error("Cleanup of variant {} skipped: the task's install path \"{}\" differs from \"{}\"",
                  m_local.variantId, m_installData->installPath.text(), m_base.text());
    return false;
  }
  // Whatever the link leads to is not the folder the protocols describe.
  if (m_files->getFile(m_base).isLink()) {
    logger->error("Cleanup of variant {} skipped: the install path \"{}\" is a symbolic link", m_local.variantId,
                  m_base.text());
    return false;
  }
  return true;
}

bool CleanupRun::passes(CleanupStepBoundary boundary) {
  reachBoundary(boundary);
  return m_context.shouldRun();
}

// What the run records of its work (the temporary and obsolete protocols, the replaced files
// with their markers) goes last, after everything it describes: a run canceled or ended at any
// point leaves what the next run needs to finish.
void CleanupRun::cleanUpVersion() {
  gather();
  for (const std::string& name : m_sources) {
    if (!m_context.shouldRun()) {
      return;
    }
    if (std::optional<model::ExtractionProtocol> protocol = loadOwn(name)) {
      addSources(*protocol);
    }
  }
  for (const std::string& name : m_kept) {
    if (!m_context.shouldRun()) {
      return;
    }
    if (std::optional<model::ExtractionProtocol> protocol = loadOwn(name)) {
      takeOutKept(*protocol);
    }
  }
  if (!passes(CleanupStepBoundary::kGathered)) {
    return;
  }
  m_progress.totalItemCount = static_cast<int>(m_candidateFiles.size() + m_candidateFolders.size());
  m_progress.processedItemCount = 0;
  // A rollback first gives back what the extraction replaced, each file marked as staying: until
  // the protocols are gone the markers tell a run after an interruption what to leave. A kept
  // file that could not go back stays kept, and its place keeps what the task put there.
  const ReplacedFiles replaced(m_base);
  const bool givenBack = m_complete || replaced.restore();
  if (!passes(CleanupStepBoundary::kGivenBack) || !removeCandidateFiles(replaced) ||
      !passes(CleanupStepBoundary::kFilesRemoved) || !removeCandidateFolders() ||
      !passes(CleanupStepBoundary::kFoldersRemoved)) {
    return;
  }
  removeTemporaryProtocols();
  removeObsoleteProtocols();
  if (!passes(CleanupStepBoundary::kProtocolsRemoved)) {
    return;
  }
  if (givenBack) {
    replaced.remove();
  } else {
    replaced.removeMarkers();
    fyrne::getLogger("app")->error("Cleanup of variant {}: what the task replaced could not all go back; it stays in \"{}\"",
                                   m_local.variantId, replaced.folder().text());
  }
  if (!passes(CleanupStepBoundary::kRecordsRemoved)) {
    return;
  }
  m_progress.currentItemPath = fyrne::Path();
  m_context.setProgress(1.0f, fyrne::Any(m_progress));
  m_givenBack = givenBack;
  if (!m_complete && !m_step.rollBackOnly) {
    restoreLocalProduct();
  }
}

void CleanupRun::gather() {
  const std::optional<LocalProductVariant>& previous =
      m_installData ? m_installData->previousLocalProductVariant : std::nullopt;
  if (!m_complete) {
    for (const File& file : protocolsMatching(fmt::format("{}_*.temp.protocol", m_local.variantId))) {
      m_sources.emplace_back(file.path().fileName());
    }
    if (previous) {
      for (const auto& [key, name] : previous->extractionProtocolFileNames) {
        m_kept.push_back(name);
      }
    } else {
      m_candidateFolders.insert(fyrne::Path(""));
    }
    // The final protocols of this task's own extractions: packages extracted completely are
    // rolled back too, and their protocols go with the temporary ones.
    if (m_installData) {
      fyrne::DenseSet<std::string> kept(m_kept.begin(), m_kept.end());
      for (const cloud::model::Package& package : m_installData->packages) {
        std::string name = model::makeExtractionProtocolFileName(m_local.variantId, package.id, false);
        if (!kept.contains(name) && m_obsolete.insert(name).second) {
          m_sources.push_back(std::move(name));
        }
      }
    }
    return;
  }
  if (previous) {
    for (const auto& [key, name] : previous->extractionProtocolFileNames) {
      m_obsolete.insert(name);
      if (m_step.deletePreviousVersionData) {
        m_sources.push_back(name);
      }
    }
  }
  for (const auto& [key, name] : m_local.extractionProtocolFileNames) {
    m_kept.push_back(name);
    m_obsolete.erase(name);
  }
}

// The protocol `name` when it loads and belongs to this variant.
std::optional<model::ExtractionProtocol> CleanupRun::loadOwn(const std::string& name) {
  fyrne::Result<model::ExtractionProtocol> protocol = loadExtractionProtocol(m_context, name);
  if (!protocol || protocol->variantId != m_local.variantId) {
    return std::nullopt;
  }
  return std::move(*protocol);
}

void CleanupRun::addSources(const model::ExtractionProtocol& protocol) {
  m_candidateFiles.reserve(m_candidateFiles.size() + protocol.filePaths.size());
  m_candidateFolders.reserve(m_candidateFolders.size() + protocol.dirPaths.size());
  for (auto item = protocol.filePaths.rbegin(); item != protocol.filePaths.rend(); ++item) {
    m_candidateFiles.insert(item->path);
  }
  for (auto item = protocol.dirPaths.rbegin(); item != protocol.dirPaths.rend(); ++item) {
    m_candidateFolders.insert(item->path);
  }
}

void CleanupRun::takeOutKept(const model::ExtractionProtocol& protocol) {
  for (const model::ExtractionProtocolItem& item : protocol.filePaths) {
    m_candidateFiles.erase(item.path);
    if (!m_complete) {
      m_keptFiles.push_back(item.path);
    }
  }
  for (const model::ExtractionProtocolItem& item : protocol.dirPaths) {
    m_candidateFolders.erase(item.path);
  }
}

// Removes the candidate files, each with what an interrupted extraction left beside it, and
// what it left beside the kept files of a rollback; a rollback leaves the files that were in
// place before the task. An item that leads out of the install folder (only a damaged or
// foreign protocol holds one) is passed over. False once the run was canceled.
bool CleanupRun::removeCandidateFiles(const ReplacedFiles& replaced) {
  for (const fyrne::Path& relative : m_candidateFiles) {
    if (!m_context.shouldRun()) {
      return false;
    }
    const fyrne::Path path = m_base.resolve(relative);
    if (isReachedWithoutLinks(m_base, path)) {
      if (m_complete || !replaced.protects(relative)) {
        removeFileIfPresent(path);
      }
      removeFileIfPresent(makePartialFilePath(path));
    }
    handled(path);
  }
  for (const fyrne::Path& relative : m_keptFiles) {
    if (!m_context.shouldRun()) {
      return false;
    }
    const fyrne::Path path = m_base.resolve(relative);
    if (isReachedWithoutLinks(m_base, path)) {
      removeFileIfPresent(makePartialFilePath(path));
    }
  }
  return true;
}

// Removes the candidate folders that hold no file.
bool CleanupRun::removeCandidateFolders() {
  for (const fyrne::Path& relative : m_candidateFolders) {
    if (!m_context.shouldRun()) {
      return false;
    }
    const fyrne::Path path = m_base.resolve(relative);
    if (path == m_base || isReachedWithoutLinks(m_base, path)) {
      File folder = m_files->getFile(path);
      if (folder.isDirectory()) {
        static_cast<void>(folder.removeDirectory());
      }
    }
    handled(path);
  }
  return true;
}

void CleanupRun::removeFileIfPresent(const fyrne::Path& path) {
  if (File file = m_files->getFile(path); path.valid() && file.exists()) {
    static_cast<void>(file.remove());
  }
}

void CleanupRun::handled(const fyrne::Path& path) {
  ++m_progress.processedItemCount;
  if (m_context.secondsSinceLastProgress() >= kReportInterval) {
    m_progress.currentItemPath = path;
    m_context.setProgress(static_cast<float>(m_progress.processedItemCount) /
                              static_cast<float>(m_progress.totalItemCount),
                          fyrne::Any(m_progress));
  }
}

// The protocols go together, whether or not the run was canceled meanwhile: what they list is
// done.
void CleanupRun::removeTemporaryProtocols() {
  for (File& file : protocolsMatching(fmt::format("{}_*.temp.protocol", m_local.variantId))) {
    static_cast<void>(file.remove());
  }
}

void CleanupRun::removeObsoleteProtocols() {
  for (const std::string& name : m_obsolete) {
    if (std::optional<File> file = protocolFile(name); file && file->exists() && file->isFile()) {
      static_cast<void>(file->remove());
    }
  }
}

// Returns the variant to the version installed before the task, or forgets it.
void CleanupRun::restoreLocalProduct() {
  const fyrne::EntityHandle entity = m_context.entity();
  if (!entity.isStorageAlive()) {
    return;
  }
  const std::optional<ProductInstallData> installData = readComponent<ProductInstallData>(entity);
  if (installData && installData->previousLocalProductVariant) {
    static_cast<void>(entity.storage()->assignOrUpdate(entity.entity(), *installData->previousLocalProductVariant));
  } else {
    entity.storage()->remove(entity.entity(), fyrne::typeInfo<LocalProductVariant>().id);
  }
}

void CleanupRun::removeAllProtocols() {
  for (File& file : protocolsMatching(fmt::format("{}_*protocol", m_local.variantId))) {
    if (!m_context.shouldRun()) {
      return;
    }
    if (file.isFile()) {
      static_cast<void>(file.remove());
    }
  }
}

// The children of the protocol folder that match `pattern`, listed before any is removed.
std::vector<File> CleanupRun::protocolsMatching(const std::string& pattern) const {
  std::vector<File> files;
  if (m_protocolFolder && m_protocolFolder->isDirectory()) {
    for (File file : m_protocolFolder->iterate(pattern)) {
      files.push_back(std::move(file));
    }
  }
  return files;
}

// The file of the protocol `name` (as the protocol loader names it), when the name stays inside
// the protocol folder; names come from the saved user data.
std::optional<File> CleanupRun::protocolFile(const std::string& name) const {
  if (!m_protocolFolder) {
    return std::nullopt;
  }
  const fyrne::Path path = m_protocolFolder->path().append(name).replaceExtension("protocol");
  if (!path.valid() || path.parent() != m_protocolFolder->path()) {
    return std::nullopt;
  }
  return m_files->getFile(path);
}

}  // namespace

void setCleanupStepBoundaryHookForTesting(std::function<void(CleanupStepBoundary)> hook) {
  std::scoped_lock lock(g_hookMutex);
  g_boundaryHook = std::move(hook);
}

void clearCleanupStepBoundaryHookForTesting() noexcept {
  std::scoped_lock lock(g_hookMutex);
  g_boundaryHook = nullptr;
}

fyrne::Result<bool> PerformProductTaskCleanupStep::operator()(fyrne::ActionContext& context) const {
  return CleanupRun(*this, context).run();
}

void PerformProductTaskCleanupStep::bindFields(fyrne::TypeBuilder<PerformProductTaskCleanupStep>& t) {
  t.db().registerModel<ProductTaskCleanupProgress>(
      "ProductTaskCleanupProgress", fyrne::TypeOptions::kTransient,
      [](fyrne::TypeBuilder<ProductTaskCleanupProgress>& p) {
        p.bindField<&ProductTaskCleanupProgress::totalItemCount>("totalItemCount");
        p.bindField<&ProductTaskCleanupProgress::processedItemCount>("processedItemCount");
        p.bindField<&ProductTaskCleanupProgress::currentItemPath>("currentItemPath");
      });
  t.bindField<&PerformProductTaskCleanupStep::deletePreviousVersionData>("deletePreviousVersionData");
  t.bindField<&PerformProductTaskCleanupStep::deleteIncompleteData>("deleteIncompleteData");
  t.bindField<&PerformProductTaskCleanupStep::deleteTemporaryData>("deleteTemporaryData");
  t.bindField<&PerformProductTaskCleanupStep::deleteProtocols>("deleteProtocols");
}

}  // namespace qeth::app::actions
