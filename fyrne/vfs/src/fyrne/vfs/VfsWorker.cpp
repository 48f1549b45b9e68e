/*
 * Mirrors a file system into the storage: entries become child entities with FileDetails, and
 * volumes carry VolumeDetails as well. run takes items from a queue, and scanVolumes and scanFile
 * each handle one item and enqueue further ones instead of recursing. Items must therefore be
 * queued before run is called. Calls to tick between the steps hand results to the runner and let
 * a cancellation take effect.
 */
#include "VfsWorker.h"

#include <spdlog/spdlog.h>

#include <string>
#include <vector>

#include "fyrne/ActionContext.h"
#include "fyrne/Any.h"
#include "fyrne/Assert.h"
#include "fyrne/ComponentData.h"
#include "fyrne/Logger.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileDetails.h"
#include "fyrne/vfs/FileSystem.h"
#include "fyrne/vfs/VolumeDetails.h"

namespace fyrne::vfs {
namespace {

// Entries are handed to the runner, and cancellation is noticed, after this many entries of one
// folder.
constexpr int kEntriesPerTick = 16;

// Each flag lifts one ban, so an entry that is both hidden and a link passes only when the item
// includes hidden files and links.
bool isExcluded(FileAttributes attributes, const WorkItem& item) {
  return ((attributes & FileAttribute::kHidden) != 0 && !item.includeHiddenFiles) ||
         ((attributes & FileAttribute::kLink) != 0 && !item.includeLinks);
}

}  // namespace

// The context must have a storage, as it is dereferenced here. The file system and the context
// have to outlive the worker.
VfsWorker::VfsWorker(FileSystem& fileSystem, ActionContext& context)
    : m_storage(*context.storage()), m_fileSystem(fileSystem), m_context(context), m_logger(getLogger("vfs.worker")) {}

// Returns true when the queue was worked off and false when the context asked to stop, in which
// case unhandled items may remain queued.
bool VfsWorker::run() {
  m_logger->debug("Vfs Worker started");
  while (m_context.shouldRun() && !m_queue.empty()) {
    // Copied before the pop, which destroys the queued element; the scans also add to this queue
    // while they use the item.
    const WorkItem item = m_queue.front();
    m_queue.pop_front();
    if (item.kind == WorkItem::kVolumes) {
      // Entity 0 means volumes without a parent. Any other entity may have been destroyed since
      // the item was queued, so it is checked again.
      if (item.entity == EntityId{0} || m_storage.contains(item.entity)) {
        scanVolumes(item);
      }
    } else if (item.kind == WorkItem::kFile && item.entity != EntityId{0}) {
      // One item refreshes both records of a volume. A failed volume update is logged and the file
      // part still runs.
      if (m_storage.has(item.entity, typeInfo<VolumeDetails>().id) && !updateVolumeDetails(item.entity)) {
        m_logger->error("Failed to update Vfs volume info");
      }
      if (m_storage.has(item.entity, typeInfo<FileDetails>().id)) {
        scanFile(item);
      }
    }
    // The result can be ignored because the loop condition asks the context again.
    static_cast<void>(m_context.tick());
  }
  m_logger->debug("Vfs Worker exiting");
  return m_context.shouldRun();
}

bool VfsWorker::updateVolumeDetails(EntityId entity) {
  // patch detaches the value first, so holders of earlier copies keep the record as it was.
  return m_storage.patch<VolumeDetails>(entity,
                                        [this](VolumeDetails& details) { refreshVolumeDetails(details, m_fileSystem); });
}

void VfsWorker::scanVolumes(const WorkItem& item) {
  const EntityId parent = item.entity;
  // Existing volumes are refreshed by their own items; a volume entity is never destroyed here.
  for (const auto& child : m_storage.view<FileDetails>(parent)) {
    WorkItem volume = item;
    volume.entity = child.entity();
    volume.kind = WorkItem::kFile;
    // With both depths 0, scanFile refreshes the volume's own record and returns before listing
    // its content. Depth 0 also protects the volume entity from being destroyed.
    volume.depth = 0;
    volume.maxDepth = 0;
    volume.includeHiddenFiles = false;
    volume.includeLinks = false;
    enqueue(volume);
  }
  if (!item.createChildren) {
    return;
  }
  const TypeId detailsType = typeInfo<FileDetails>().id;
  for (const Path& root : m_fileSystem.getRoots()) {
    // Roots that already have an entity are skipped, so repeated scans add no duplicates.
    if (m_storage.find(parent, detailsType, Any(root))) {
      continue;
    }
    const EntityId newEnt = m_storage.create();
    FYRNE_ASSERT(newEnt != EntityId{0});
    if (parent != EntityId{0}) {
      const bool setParentRes = static_cast<bool>(m_storage.setParent(newEnt, parent));
      FYRNE_ASSERT(setParentRes);
    }
    FileDetails fileDetails;
    // The path goes in first, because the refresh has nothing but the record and the file system
    // to work from.
    fileDetails.path = root;
    refreshFileDetails(fileDetails, m_fileSystem);
    if (!m_storage.assign<FileDetails>(newEnt, ComponentData<FileDetails>(std::move(fileDetails)))) {
      m_logger->error("Failed to create Vfs root device file info component");
      return;
    }
    VolumeDetails volumeDetails;
    volumeDetails.path = root;
    refreshVolumeDetails(volumeDetails, m_fileSystem);
    if (!m_storage.assign<VolumeDetails>(newEnt, ComponentData<VolumeDetails>(std::move(volumeDetails)))) {
      m_logger->error("Failed to create Vfs root device volume info component");
      return;
    }
    if (!m_context.tick()) {
      return;
    }
  }
}

// The order matters: refresh the record, prune what is gone, queue the known children, then list
// the folder for new ones. Pruning relies on fresh attributes, and pruning first keeps destroyed
// children out of the queue.
void VfsWorker::scanFile(const WorkItem& item) {
  const EntityId entity = item.entity;
  if (!m_storage.patch<FileDetails>(entity,
                                    [this](FileDetails& details) { refreshFileDetails(details, m_fileSystem); })) {
    m_logger->error("Failed to update Vfs file");
    return;
  }
  const Result<ComponentData<FileDetails>> details = m_storage.get<FileDetails>(entity);
  if (!details || details->value() == nullptr) {
    m_logger->error("Failed to get Vfs file data");
    return;
  }
  // Both values are copied out, since the storage is changed further down.
  const FileAttributes attributes = (*details)->attributes;
  const Path path = (*details)->path;

  // An excluded entry is treated like a missing one: a hidden folder is pruned when
  // destroyChildren is set and hidden files are not included.
  const bool gone = (attributes & FileAttribute::kExists) == 0 || isExcluded(attributes, item);
  if (item.destroyChildren && gone) {
    if (item.depth == 0) {
      // The start of the scan (or a volume) stays; only what lies below it goes.
      m_storage.destroyChildren(entity);
    } else {
      // With the entity gone there is nothing left to list into.
      m_storage.destroy(entity);
      return;
    }
  }
  // With maxDepth 1 the start at depth 0 lists its children, and those at depth 1 are refreshed
  // but not listed. With maxDepth 0 just the start is refreshed.
  if (item.depth >= item.maxDepth) {
    return;
  }

  // Runs even if the entry is no longer a directory, so that children whose files have vanished
  // get refreshed, and destroyed if the item asks for it.
  for (const auto& child : m_storage.view<FileDetails>(entity)) {
    m_logger->trace("Adding existing child to queue ...");
    WorkItem next = item;
    next.entity = child.entity();
    next.depth = item.depth + 1;
    enqueue(next);
  }

  if ((attributes & FileAttribute::kDirectory) == 0 || !item.createChildren) {
    return;
  }
  std::vector<File> entries;
  m_fileSystem.getFile(path).getChildren(entries);
  const TypeId detailsType = typeInfo<FileDetails>().id;
  int countdown = kEntriesPerTick;
  for (const File& entry : entries) {
    // Known entries were queued by the loop above and must not get a second entity.
    if (!m_storage.find(entity, detailsType, Any(entry.path())) && !isExcluded(entry.attributes(), item)) {
      const EntityId newEnt = m_storage.create();
      FYRNE_ASSERT(newEnt != EntityId{0});
      if (!m_storage.setParent(newEnt, entity)) {
        // Without a parent the new entity would be a stray, so it is removed and the listing goes
        // on.
        m_storage.destroy(newEnt);
        m_logger->warn("Failed to set parent");
        continue;
      }
      FileDetails entryDetails;
      entryDetails.path = Path(std::string(entry.path().text()));
      refreshFileDetails(entryDetails, m_fileSystem);
      if (!m_storage.assign<FileDetails>(newEnt, ComponentData<FileDetails>(std::move(entryDetails)))) {
        m_logger->error("Failed to create Vfs file component");
        return;
      }
      // A new file is complete at this point; a directory needs its own item to have its content
      // listed.
      if (entry.isDirectory()) {
        WorkItem next = item;
        next.entity = newEnt;
        next.depth = item.depth + 1;
        enqueue(next);
      }
    }
    // Known and excluded entries count as well, so a long folder with nothing new still notices
    // cancellation. For 40 entries this ticks after the 16th and the 32nd, and the call below
    // covers the last 8.
    if (--countdown == 0) {
      countdown = kEntriesPerTick;
      if (!m_context.tick()) {
        return;
      }
    }
  }
  static_cast<void>(m_context.tick());
}

}  // namespace fyrne::vfs
