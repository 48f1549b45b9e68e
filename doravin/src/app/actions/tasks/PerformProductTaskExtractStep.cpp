#include "app/actions/tasks/PerformProductTaskExtractStep.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/actions/Util.h"
#include "app/actions/localproducts/LoadExtractionProtocol.h"
#include "app/actions/localproducts/SaveExtractionProtocol.h"
#include "app/actions/tasks/ArchiveEntryTarget.h"
#include "app/actions/tasks/PackageArchiveFiles.h"
#include "app/actions/tasks/PartialFilePath.h"
#include "app/actions/tasks/ReplacedFiles.h"
#include "app/actions/tasks/TaskStepLimits.h"
#include "app/model/ExtractionProtocol.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskError.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Any.h"
#include "fyrne/Assert.h"
#include "fyrne/DenseMap.h"
#include "fyrne/DenseSet.h"
#include "fyrne/Storage.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeDb.h"
#include "fyrne/vfs/ContentCrc32.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/ZipFileSystem.h"

namespace qeth::app::actions {
namespace {

using fyrne::vfs::File;
using model::ExtractionProtocol;
using model::ExtractionProtocolItem;

constexpr std::size_t kChunkSize = 65536;
// The least time between two progress reports; a test hook may change it.
std::atomic<double> g_reportInterval{kReportInterval};
// ZIP's DOS times step by 2 seconds.
constexpr long long kTimeTolerance = 2'000'000'000;
constexpr char kCanceledMessage[] = "Action was canceled";

fyrne::Error internalError(std::string_view message) {
  return fyrne::Error(fyrne::Any(common::model::InternalError(fyrne::LogLevel::kError, message)));
}

fyrne::Error taskError(ProductTaskIssue issue, fyrne::Path relatedPath) {
  model::ProductTaskError record;
  record.issues.push_back(issue);
  record.relatedPath = std::move(relatedPath);
  return fyrne::Error(fyrne::Any(std::move(record)));
}

// The children of an archive folder in the order the walk handles them: folders first, then by
// path without regard to case; the stable sort keeps names equal but for case in index order.
std::vector<File> sortedChildren(const File& folder) {
  std::vector<File> children;
  fyrne::vfs::getChildrenInternal(folder, folder.adapter(), children);
  std::stable_sort(children.begin(), children.end(), &File::lessDirectoriesFirst);
  return children;
}

// The items of an earlier protocol of the same package, version and destination that this run
// has not recorded again, kept in the order they were loaded.
class EarlierItems {
public:
  void fill(fyrne::Array<ExtractionProtocolItem>&& items) {
    m_items.reserve(m_items.size() + items.size());
    m_index.reserve(m_index.size() + items.size());
    for (ExtractionProtocolItem& item : items) {
      if (m_index.try_emplace(item.path, m_items.size()).second) {
        m_items.push_back(std::move(item));
        m_taken.push_back(false);
      }
    }
  }

  bool contains(const fyrne::Path& path) const { return m_index.contains(path); }

  // Marks the item of `path` as recorded by this run.
  void take(const fyrne::Path& path) {
    if (const auto found = m_index.find(path); found != m_index.end()) {
      m_taken[found->second] = true;
    }
  }

  // Appends the items not taken, in the order they were loaded.
  void appendLeftovers(fyrne::Array<ExtractionProtocolItem>& out) const {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
      if (!m_taken[i]) {
        out.push_back(m_items[i]);
      }
    }
  }

private:
  std::vector<ExtractionProtocolItem> m_items;
  std::vector<bool> m_taken;
  fyrne::DenseMap<fyrne::Path, std::size_t> m_index;
};

// One run of the step: the protocol and the counts under construction, the earlier protocol's
// items and the walk.
class ExtractRun {
public:
  ExtractRun(const PerformProductTaskExtractStep& step, fyrne::ActionContext& context)
      : m_step(step), m_context(context), m_files(fyrne::vfs::NativeFileSystem::instance()) {}

  fyrne::Result<PackageExtractProgress> run();

private:
  // How the walk of one entry ended.
  enum class Outcome { kNext, kFailed, kCanceled };

  fyrne::Result<PackageExtractProgress> prepareAndWalk();
  void loadEarlierProtocol();
  fyrne::Result<fyrne::Nothing> survey(const File& root);
  Outcome handleEntry(const File& entry, const fyrne::Path& rootPath, std::deque<std::vector<File>>& queue);
  Outcome handleFolder(const File& entry, const fyrne::Path& relative, const fyrne::Path& target,
                       std::deque<std::vector<File>>& queue);
  Outcome handleFile(const File& entry, const fyrne::Path& relative, const fyrne::Path& target);
  bool holdsEntry(const File& entry, const fyrne::Path& relative, const File& target) const;
  Outcome keep(const File& entry, const fyrne::Path& relative, bool record);
  // Whether the file at `relative` was in place before the task (no earlier run of it wrote it)
  // and the replaced files do not know it yet.
  bool foundBeforeTheTask(const fyrne::Path& relative) const;
  // The files that the installed version's protocols list, read when first asked for; empty
  // for a download.
  const fyrne::DenseSet<fyrne::Path>& installedFiles();
  Outcome write(const File& entry, const fyrne::Path& relative, File target);
  Outcome writeFailed(const File& partial, const File& entry, const fyrne::Path& target,
                      unsigned long long remainingSpace);
  Outcome fail(ProductTaskIssue issue, fyrne::Path relatedPath);
  // The failure of a ReplacedFiles operation, which names its cause.
  Outcome fail(const fyrne::Error& error);
  // The archive is damaged: it is discarded, so that the task downloads it again.
  fyrne::Error damaged(ProductTaskIssue issue);
  Outcome damagedEntry();
  void record(fyrne::Array<ExtractionProtocolItem>& list, EarlierItems& earlier, const fyrne::Path& relative,
              long long size);
  fyrne::Result<PackageExtractProgress> stopped();
  // Whether the least time between two progress reports has passed.
  bool progressDue() const;
  void reportIfDue(float fraction);
  fyrne::Path target(const fyrne::Path& rootPath, const File& entry, fyrne::Path& relative) const;

  const PerformProductTaskExtractStep& m_step;
  fyrne::ActionContext& m_context;
  std::shared_ptr<fyrne::vfs::NativeFileSystem> m_files;
  std::optional<File> m_destination;
  std::optional<ReplacedFiles> m_replaced;
  std::shared_ptr<fyrne::vfs::ZipFileSystem> m_archive;
  bool m_isDownload = false;
  bool m_isUpdate = false;
  PackageExtractProgress m_progress;
  ExtractionProtocol m_protocol;
  model::ProductTaskError m_error;
  EarlierItems m_earlierFiles;
  EarlierItems m_earlierFolders;
  std::optional<fyrne::DenseSet<fyrne::Path>> m_installedFiles;
  // The number of index nodes of the archive; each entry moves the fraction by its inverse.
  std::uint32_t m_entryCount = 0;
  // The uncompressed size of the whole archive plus the margin.
  unsigned long long m_spaceFigure = 0;
  // The fraction at the start of the entry being handled.
  float m_entryFraction = 0.0f;
};

fyrne::Result<PackageExtractProgress> ExtractRun::run() {
  if (fyrne::Result<fyrne::Nothing> gate =
          checkActionPreconditions(m_context, AppStatus::kUnknown, ActionRequirement::kProductTask);
      !gate) {
    return gate.error();
  }
  const fyrne::EntityHandle entity = m_context.entity();
  const auto kind = entity.isStorageAlive()
                        ? entity.storage()->getField<&model::ProductTask::kind>(entity.entity())
                        : fyrne::Result<ProductTaskKind>(fyrne::Error("Storage is gone"));
  if (!kind || *kind == ProductTaskKind::kUnknown) {
    return internalError("Invalid product task");
  }
  m_isDownload = *kind == ProductTaskKind::kDownload;
  m_isUpdate = *kind == ProductTaskKind::kUpdate;
  return prepareAndWalk();
}

fyrne::Result<PackageExtractProgress> ExtractRun::prepareAndWalk() {
  using enum ProductTaskIssue;
  const fyrne::Path& destinationPath = m_step.destinationPath;
  if (!destinationPath.valid() || !destinationPath.isAbsolute()) {
    return taskError(kInvalidDestinationPath, destinationPath);
  }
  m_destination = m_files->getFile(destinationPath);
  File& destination = *m_destination;
  if (destination.exists() && !destination.isDirectory()) {
    return taskError(kDestinationPathExistsAndNotADirectory, destination.path());
  }
  const fyrne::EntityHandle entity = m_context.entity();
  auto local = entity.isStorageAlive() ? entity.storage()->get<model::LocalProductVariant>(entity.entity())
                                       : fyrne::Result<fyrne::ComponentData<model::LocalProductVariant>>(
                                             fyrne::Error("Storage is gone"));
  if (!local || local->value() == nullptr) {
    return internalError("Local product not found");
  }
  const fyrne::Path& archivePath = m_step.archivePath;
  if (!archivePath.valid() || !archivePath.isAbsolute() || archivePath.extension() != "zip") {
    return taskError(kInvalidArchivePath, archivePath);
  }
  // The controller names archives after their package, the id first.
  FYRNE_ASSERT(archivePath.fileName().starts_with(fmt::format("{}", m_step.packageId)));
  if (fyrne::Result<fyrne::Nothing> folder = checkArchiveFolder(archivePath); !folder) {
    return folder.error();
  }
  File archive = m_files->getFile(archivePath);
  if (!archive.exists() || !archive.isFile() || !archive.isReadable()) {
    return taskError(kArchiveFileNotFound, archivePath);
  }
  const unsigned long long archiveSize = archive.size();
  if (archiveSize != m_step.expectedArchiveSize.value) {
    return damaged(kInvalidArchiveSize);
  }
  m_archive = fyrne::vfs::ZipFileSystem::create(archive, [this] { return !m_context.shouldRun(); });
  if (!m_context.shouldRun()) {
    return fyrne::Error(kCanceledMessage);
  }
  if (!m_archive->isAvailable()) {
    return damaged(kInvalidArchive);
  }

  const model::LocalProductVariant& variant = *local->value();
  m_protocol.date = std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
  m_protocol.partnerId = variant.partnerId;
  m_protocol.variantId = variant.variantId;
  m_protocol.versionId = variant.versionId;
  m_protocol.packageId = m_step.packageId;
  m_protocol.archiveFileName = std::string(archivePath.fileName());
  m_protocol.archiveFileSize = fyrne::ByteSize(archiveSize);
  m_protocol.archiveRootPath = m_step.archiveRootPath;
  m_protocol.destPath = destination.path();
  m_replaced.emplace(destination.path());
  loadEarlierProtocol();

  const fyrne::Path rootPath = m_step.archiveRootPath.valid() ? m_step.archiveRootPath : fyrne::Path("/");
  const File root = m_archive->getFile(rootPath);
  if (!root.exists() || !root.isDirectory()) {
    return damaged(kInvalidArchive);
  }
  // Only an archive that passed its checks makes the install folder.
  if (!destination.exists()) {
    if (!destination.createDirectory()) {
      return taskError(kFailedToCreateDirectory, destination.path());
    }
    destination.refreshAttributes();
  }
  std::deque<std::vector<File>> queue;
  queue.push_back(sortedChildren(root));
  if (!m_context.shouldRun()) {
    return fyrne::Error(kCanceledMessage);
  }

  m_entryCount = m_archive->getEntryCount();
  m_spaceFigure = m_archive->getTotalSize() + kSpaceMargin;
  if (m_isDownload) {
    const unsigned long long freeSpace = destination.freeSpace();
    if (freeSpace < m_spaceFigure) {
      model::ProductTaskError record;
      record.issues.push_back(kInsufficientContentSpace);
      record.requiredContentSpace = fyrne::ByteSize(m_spaceFigure);
      record.availableContentSpace = fyrne::ByteSize(freeSpace);
      return fyrne::Error(fyrne::Any(std::move(record)));
    }
  }
  if (fyrne::Result<fyrne::Nothing> surveyed = survey(root); !surveyed) {
    return surveyed.error();
  }

  while (!queue.empty()) {
    const std::vector<File> listing = std::move(queue.front());
    queue.pop_front();
    for (const File& entry : listing) {
      switch (handleEntry(entry, root.path(), queue)) {
        case Outcome::kNext:
          break;
        case Outcome::kFailed:
        case Outcome::kCanceled:
          return stopped();
      }
    }
  }

  if (!m_step.dryRun) {
    fyrne::Result<fyrne::Path> saved =
        m_context.run(SaveExtractionProtocol{std::move(m_protocol), false}, fyrne::EntityId{0});
    if (!saved) {
      return internalError("Failed to save extraction protocol");
    }
    m_progress.protocolFilePath = std::move(*saved);
  }
  m_archive.reset();
  m_progress.currentItemPath = fyrne::Path();
  m_context.setProgress(1.0f, fyrne::Any(m_progress));
  return m_progress;
}

void ExtractRun::loadEarlierProtocol() {
  fyrne::Result<ExtractionProtocol> earlier = loadExtractionProtocol(
      m_context, model::makeExtractionProtocolFileName(m_protocol.variantId, m_protocol.packageId, true));
  if (!earlier) {
    earlier = loadExtractionProtocol(
        m_context, model::makeExtractionProtocolFileName(m_protocol.variantId, m_protocol.packageId, false));
  }
  if (!earlier || earlier->packageId != m_protocol.packageId || earlier->variantId != m_protocol.variantId ||
      earlier->versionId != m_protocol.versionId || earlier->destPath != m_protocol.destPath) {
    return;
  }
  m_earlierFiles.fill(std::move(earlier->filePaths));
  m_earlierFolders.fill(std::move(earlier->dirPaths));
}

// Sums the sizes of the files below the root, which the walk's processed size reaches at its
// end. Unless this is a dry run, it also lists, before anything is written, everything the walk
// may create: the earlier protocol's items and every folder and file below the root (not left
// out as undesired) whose target does not exist yet. A run killed at any later moment leaves
// this protocol behind.
fyrne::Result<fyrne::Nothing> ExtractRun::survey(const File& root) {
  ExtractionProtocol early = m_protocol;
  m_earlierFiles.appendLeftovers(early.filePaths);
  m_earlierFolders.appendLeftovers(early.dirPaths);
  std::deque<std::vector<File>> queue;
  queue.push_back(sortedChildren(root));
  while (!queue.empty()) {
    const std::vector<File> listing = std::move(queue.front());
    queue.pop_front();
    for (const File& entry : listing) {
      if (entry.isFile()) {
        m_progress.totalSize.value += entry.size();
      }
      if (m_step.skipUndesiredItems && isIgnoredArchiveEntry(entry)) {
        continue;
      }
      if (m_step.dryRun) {
        if (entry.isDirectory()) {
          queue.push_back(sortedChildren(entry));
        }
        continue;
      }
      fyrne::Path relative;
      const fyrne::Path targetPath = target(root.path(), entry, relative);
      const bool absent = targetPath.valid() && targetPath.isChildOf(m_destination->path()) &&
                          !m_files->getFile(targetPath).exists();
      if (entry.isDirectory()) {
        if (absent && !m_earlierFolders.contains(relative)) {
          early.dirPaths.push_back({relative, 0});
        }
        queue.push_back(sortedChildren(entry));
      } else if (entry.isFile() && absent && !m_earlierFiles.contains(relative)) {
        early.filePaths.push_back({relative, 0});
      }
    }
  }
  if (!m_step.dryRun && !m_context.run(SaveExtractionProtocol{std::move(early), true}, fyrne::EntityId{0})) {
    return internalError("Failed to save extraction protocol");
  }
  return fyrne::Nothing{};
}

fyrne::Path ExtractRun::target(const fyrne::Path& rootPath, const File& entry, fyrne::Path& relative) const {
  return archiveEntryTarget(m_destination->path(), rootPath, entry.path(), relative);
}

ExtractRun::Outcome ExtractRun::handleEntry(const File& entry, const fyrne::Path& rootPath,
                                            std::deque<std::vector<File>>& queue) {
  using enum ProductTaskIssue;
  if (!m_context.shouldRun()) {
    return Outcome::kCanceled;
  }
  m_entryFraction = static_cast<float>(m_progress.listedItemCount) / static_cast<float>(m_entryCount);
  ++m_progress.listedItemCount;
  m_progress.currentItemPath = entry.path();
  reportIfDue(m_entryFraction);

  if (entry.isLink()) {
    return fail(kInvalidArchive, entry.path());
  }
  fyrne::Path relative;
  const fyrne::Path targetPath = target(rootPath, entry, relative);
  if (!targetPath.valid()) {
    return fail(kInvalidDestinationPath, targetPath);
  }
  if (!targetPath.isChildOf(m_destination->path()) || ReplacedFiles::holds(relative)) {
    return fail(kDestinationPathIsNotAChildOfBasePath, targetPath);
  }
  if (m_step.skipUndesiredItems && isIgnoredArchiveEntry(entry)) {
    m_progress.processedSize.value += entry.size();
    ++m_progress.excludedItemCount;
    return Outcome::kNext;
  }
  if (entry.isDirectory()) {
    return handleFolder(entry, relative, targetPath, queue);
  }
  if (entry.isFile()) {
    return handleFile(entry, relative, targetPath);
  }
  return Outcome::kNext;
}

ExtractRun::Outcome ExtractRun::handleFolder(const File& entry, const fyrne::Path& relative,
                                             const fyrne::Path& targetPath, std::deque<std::vector<File>>& queue) {
  using enum ProductTaskIssue;
  ++m_progress.processedDirCount;
  File folder = m_files->getFile(targetPath);
  // A link reports itself, not what it points to: the walk never enters one.
  if (folder.exists() && !folder.isDirectory()) {
    return fail(kDestinationPathExistsAndNotADirectory, targetPath);
  }
  if (!m_step.dryRun && !folder.exists() && !folder.createDirectory()) {
    return fail(kFailedToCreateDirectory, targetPath);
  }
  record(m_protocol.dirPaths, m_earlierFolders, relative, 0);
  queue.push_back(sortedChildren(entry));
  return Outcome::kNext;
}

ExtractRun::Outcome ExtractRun::handleFile(const File& entry, const fyrne::Path& relative,
                                           const fyrne::Path& targetPath) {
  using enum ProductTaskIssue;
  ++m_progress.processedFileCount;
  File file = m_files->getFile(targetPath);
  if (file.exists()) {
    if (!file.isFile()) {
      return fail(kDestinationPathExistsAndNotAFile, targetPath);
    }
    const unsigned long long size = file.size();
    if (m_step.skipExistingIfSizeMatches && size == entry.size() && holdsEntry(entry, relative, file)) {
      return keep(entry, relative, true);
    }
    if (!m_context.shouldRun()) {
      return Outcome::kCanceled;
    }
    if (!(m_step.overwriteExistingIfEmpty && size == 0)) {
      switch (resolveExistingFilesPolicy(m_context.entity(), targetPath, m_step.existingFilesPolicy)) {
        case ExistingFilesPolicy::kStop:
          return fail(kDestinationFileConflict, targetPath);
        case ExistingFilesPolicy::kSkip:
          // The clean-up after an update removes what the new version does not list, so a file
          // the user chose to keep is listed.
          return keep(entry, relative, m_isUpdate);
        default:
          break;
      }
    }
    if (!file.isWritable()) {
      return fail(kDestinationPathExistsAndNotWritable, targetPath);
    }
  }
  if (m_step.dryRun) {
    m_progress.processedSize.value += entry.size();
    ++m_progress.extractedFileCount;
    return Outcome::kNext;
  }
  return write(entry, relative, std::move(file));
}

// Whether `target`, of the entry's size, holds the entry's bytes. A file that an earlier run of
// this task placed (its protocol lists it) and that still carries the entry's time stamp, which
// the step gives what it writes, is trusted without being read, so a resumed run is quick;
// any other file is read and its CRC-32 compared with the one the archive records. Equal size
// and time stamp alone prove nothing: two versions packed in the same second have both.
bool ExtractRun::holdsEntry(const File& entry, const fyrne::Path& relative, const File& target) const {
  const long long difference = target.lastWriteTime() - entry.lastWriteTime();
  if (m_earlierFiles.contains(relative) && difference >= -kTimeTolerance && difference <= kTimeTolerance) {
    return true;
  }
  const std::optional<std::uint32_t> recorded = m_archive->getCrc32(entry.path());
  if (!recorded) {
    return false;
  }
  return fyrne::vfs::contentCrc32(target, [this] { return m_context.shouldRun(); }) == recorded;
}

ExtractRun::Outcome ExtractRun::keep(const File& entry, const fyrne::Path& relative, bool recordIt) {
  // The protocol lists what the run found in place, which a rollback removes unless it is marked
  // as staying. An update's rollback leaves the installed version's files anyway: only another
  // file in place (the user's) is marked.
  if (recordIt && !m_step.dryRun && foundBeforeTheTask(relative) && !installedFiles().contains(relative)) {
    if (fyrne::Result<fyrne::Nothing> marked = m_replaced->markStays(relative); !marked) {
      return fail(marked.error());
    }
  }
  m_progress.processedSize.value += entry.size();
  ++m_progress.skippedFileCount;
  if (recordIt) {
    record(m_protocol.filePaths, m_earlierFiles, relative, 0);
  }
  return Outcome::kNext;
}

bool ExtractRun::foundBeforeTheTask(const fyrne::Path& relative) const {
  return !m_earlierFiles.contains(relative) && !m_replaced->protects(relative);
}

const fyrne::DenseSet<fyrne::Path>& ExtractRun::installedFiles() {
  if (m_installedFiles) {
    return *m_installedFiles;
  }
  m_installedFiles.emplace();
  const fyrne::EntityHandle entity = m_context.entity();
  if (!m_isUpdate || !entity.isStorageAlive()) {
    return *m_installedFiles;
  }
  const auto plan = entity.storage()->get<model::ProductInstallData>(entity.entity());
  if (!plan || plan->value() == nullptr || !plan->value()->previousLocalProductVariant) {
    return *m_installedFiles;
  }
  const model::LocalProductVariant installed = *plan->value()->previousLocalProductVariant;
  for (const auto& [key, name] : installed.extractionProtocolFileNames) {
    fyrne::Result<ExtractionProtocol> protocol = loadExtractionProtocol(m_context, name);
    if (protocol && protocol->variantId == installed.variantId) {
      for (const ExtractionProtocolItem& item : protocol->filePaths) {
        m_installedFiles->insert(item.path);
      }
    }
  }
  return *m_installedFiles;
}

ExtractRun::Outcome ExtractRun::write(const File& entry, const fyrne::Path& relative, File target) {
  using enum ProductTaskIssue;
  File partial = m_files->getFile(makePartialFilePath(target.path()));
  if (!partial.path().valid()) {
    return fail(kFailedToWriteToFile, target.path());
  }
  // A leftover of an interrupted run is replaced by a new file; nothing else is written through.
  if (partial.exists() && (!partial.isFile() || !partial.remove())) {
    return fail(kFailedToWriteToFile, target.path());
  }
  std::unique_ptr<std::ostream> stream = partial.openOutputStream(false);
  if (!stream) {
    return fail(kFailedToWriteToFile, target.path());
  }
  const unsigned long long entrySize = entry.size();
  const unsigned long long processed = m_progress.processedSize.value;
  const unsigned long long remainingSpace = m_spaceFigure > processed ? m_spaceFigure - processed : 0;
  unsigned long long written = 0;
  bool canceled = false;
  const float share = 1.0f / static_cast<float>(m_entryCount);
  const fyrne::Result<fyrne::Nothing> read = entry.readContent(
      [&](std::span<const std::uint8_t> chunk) {
        stream->write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
        if (!m_context.shouldRun()) {
          canceled = true;
          return false;
        }
        written += chunk.size();
        m_progress.processedSize.value += chunk.size();
        if (entrySize > 0 && progressDue()) {
          const float within = static_cast<float>(written) / static_cast<float>(entrySize);
          m_context.setProgress(m_entryFraction + within * share, fyrne::Any(m_progress));
        }
        return stream->good();
      },
      kChunkSize);
  stream->flush();
  if (auto* file = dynamic_cast<std::ofstream*>(stream.get())) {
    file->close();
  }
  const bool streamFailed = stream->fail();
  stream.reset();
  partial.refreshAttributes();
  if (canceled) {
    static_cast<void>(partial.remove());
    return Outcome::kCanceled;
  }
  if (streamFailed) {
    return writeFailed(partial, entry, target.path(), remainingSpace);
  }
  if (!read) {
    // The entry's bytes fail their size or CRC check: the archive arrived damaged.
    static_cast<void>(partial.remove());
    return damagedEntry();
  }
  if (partial.size() != entrySize) {
    static_cast<void>(partial.remove());
    return fail(kFailedToExtractFile, target.path());
  }
  static_cast<void>(partial.setLastWriteTime(entry.lastWriteTime()));
  // The file in place before the task is kept aside until the task ends, so that a cancel can
  // bring it back; one that an earlier run of the task wrote is simply replaced.
  target.refreshAttributes();
  if (target.exists() && foundBeforeTheTask(relative)) {
    if (fyrne::Result<fyrne::Nothing> kept = m_replaced->keep(target, relative); !kept) {
      static_cast<void>(partial.remove());
      return fail(kept.error());
    }
  }
  // One rename on one file system: the target holds the old or the complete new content.
  if (!partial.adapter().moveFile(target)) {
    partial.refreshAttributes();
    static_cast<void>(partial.remove());
    return fail(kFailedToWriteToFile, target.path());
  }
  ++m_progress.extractedFileCount;
  record(m_protocol.filePaths, m_earlierFiles, relative, static_cast<long long>(entrySize));
  return Outcome::kNext;
}

ExtractRun::Outcome ExtractRun::writeFailed(const File& partial, const File& entry, const fyrne::Path& target,
                                            unsigned long long remainingSpace) {
  File removable = partial;
  static_cast<void>(removable.remove());
  m_error.issues.push_back(ProductTaskIssue::kFailedToWriteToFile);
  m_error.relatedPath = target;
  m_destination->refreshAttributes();
  const unsigned long long freeSpace = m_destination->freeSpace();
  if (entry.size() > freeSpace) {
    m_error.issues.push_back(ProductTaskIssue::kInsufficientContentSpace);
    m_error.requiredContentSpace = fyrne::ByteSize(std::max(remainingSpace, entry.size()));
    m_error.availableContentSpace = fyrne::ByteSize(freeSpace);
  }
  return Outcome::kFailed;
}

fyrne::Error ExtractRun::damaged(ProductTaskIssue issue) {
  discardPackageArchive(m_step.archivePath);
  return taskError(issue, m_step.archivePath);
}

ExtractRun::Outcome ExtractRun::damagedEntry() {
  discardPackageArchive(m_step.archivePath);
  return fail(ProductTaskIssue::kInvalidArchive, m_step.archivePath);
}

ExtractRun::Outcome ExtractRun::fail(ProductTaskIssue issue, fyrne::Path relatedPath) {
  m_error.issues.push_back(issue);
  m_error.relatedPath = std::move(relatedPath);
  return Outcome::kFailed;
}

ExtractRun::Outcome ExtractRun::fail(const fyrne::Error& error) {
  const auto* record = error.payload().tryGet<model::ProductTaskError>();
  FYRNE_ASSERT(record != nullptr && !record->issues.empty());
  return fail(record->issues.front(), record->relatedPath);
}

void ExtractRun::record(fyrne::Array<ExtractionProtocolItem>& list, EarlierItems& earlier,
                        const fyrne::Path& relative, long long size) {
  list.push_back({relative, size});
  earlier.take(relative);
}

// The end of a walk that stopped: the protocol, with what the earlier one still holds, is saved
// under the temporary name (its result does not change the outcome).
fyrne::Result<PackageExtractProgress> ExtractRun::stopped() {
  if (!m_step.dryRun) {
    m_earlierFiles.appendLeftovers(m_protocol.filePaths);
    m_earlierFolders.appendLeftovers(m_protocol.dirPaths);
    static_cast<void>(m_context.run(SaveExtractionProtocol{std::move(m_protocol), true}, fyrne::EntityId{0}));
  }
  if (m_error.issues.empty()) {
    return fyrne::Error(kCanceledMessage);
  }
  return fyrne::Error(fyrne::Any(std::move(m_error)));
}

bool ExtractRun::progressDue() const {
  return m_context.secondsSinceLastProgress() >= g_reportInterval.load(std::memory_order_relaxed);
}

void ExtractRun::reportIfDue(float fraction) {
  if (progressDue()) {
    m_context.setProgress(fraction, fyrne::Any(m_progress));
  }
}

}  // namespace

void setExtractStepReportIntervalForTesting(double seconds) noexcept {
  g_reportInterval.store(seconds, std::memory_order_relaxed);
}

void clearExtractStepReportIntervalForTesting() noexcept {
  g_reportInterval.store(kReportInterval, std::memory_order_relaxed);
}

fyrne::Result<PackageExtractProgress> PerformProductTaskExtractStep::operator()(fyrne::ActionContext& context) const {
  return ExtractRun(*this, context).run();
}

void PerformProductTaskExtractStep::bindFields(fyrne::TypeBuilder<PerformProductTaskExtractStep>& t) {
  // The progress record is hidden: it is reported while the step runs, never saved.
  t.db().registerModel<PackageExtractProgress>(
      "PackageExtractProgress", fyrne::TypeOptions::kTransient, [](fyrne::TypeBuilder<PackageExtractProgress>& p) {
        p.bindField<&PackageExtractProgress::processedSize>("processedSize");
        p.bindField<&PackageExtractProgress::listedItemCount>("listedItemCount");
        p.bindField<&PackageExtractProgress::excludedItemCount>("excludedItemCount");
        p.bindField<&PackageExtractProgress::processedDirCount>("processedDirCount");
        p.bindField<&PackageExtractProgress::processedFileCount>("processedFileCount");
        p.bindField<&PackageExtractProgress::extractedFileCount>("extractedFileCount");
        p.bindField<&PackageExtractProgress::skippedFileCount>("skippedFileCount");
        p.bindField<&PackageExtractProgress::currentItemPath>("currentItemPath");
      });
  t.bindField<&PerformProductTaskExtractStep::expectedArchiveSize>("expectedArchiveSize");
  t.bindField<&PerformProductTaskExtractStep::archivePath>("archivePath");
  t.bindField<&PerformProductTaskExtractStep::archiveRootPath>("archiveRootPath");
  t.bindField<&PerformProductTaskExtractStep::destinationPath>("destinationPath");
  t.bindField<&PerformProductTaskExtractStep::existingFilesPolicy>("existingFilesPolicy");
  t.bindField<&PerformProductTaskExtractStep::skipExistingIfSizeMatches>("skipExistingIfSizeMatches");
  t.bindField<&PerformProductTaskExtractStep::overwriteExistingIfEmpty>("overwriteExistingIfEmpty");
  t.bindField<&PerformProductTaskExtractStep::skipUndesiredItems>("skipUndesiredItems");
  t.bindField<&PerformProductTaskExtractStep::dryRun>("dryRun");
}

}  // namespace qeth::app::actions
