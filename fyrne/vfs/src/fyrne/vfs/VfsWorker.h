#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "fyrne/Identifiers.h"
#include "fyrne/fwd.h"
#include "fyrne/vfs/fwd.h"

namespace fyrne {
class Storage;
}

namespace spdlog {
class logger;
}

namespace fyrne::vfs {

// One unit of a scan. Items derived from another copy every field but entity and depth.
struct WorkItem {
  enum Kind : std::uint8_t {
    kFile = 0,     // refresh the entity and list the folder it stands for
    kVolumes = 1,  // keep one child per root of the mounted file systems
  };

  EntityId entity{0};  // 0: no entity (volumes become root entities)
  std::uint8_t kind = kFile;
  int depth = 0;     // levels below the start of the scan
  int maxDepth = 0;  // levels to descend below the start
  bool includeHiddenFiles = false;
  bool includeLinks = false;
  bool createChildren = true;
  bool destroyChildren = true;
  bool forceUpdate = false;
};

// The breadth-first work queue of one scan action over the context's storage and the mount
// table. Lives for one action body; the file system and the context must outlive it.
class VfsWorker {
public:
  VfsWorker(FileSystem& fileSystem, ActionContext& context);
  VfsWorker(const VfsWorker&) = delete;
  VfsWorker& operator=(const VfsWorker&) = delete;

  void enqueue(const WorkItem& item) { m_queue.push_back(item); }
  // Processes items until the queue is empty or the action is canceled; false when canceled.
  bool run();

private:
  void scanVolumes(const WorkItem& item);
  void scanFile(const WorkItem& item);
  bool updateVolumeDetails(EntityId entity);

  std::deque<WorkItem> m_queue;
  Storage& m_storage;
  FileSystem& m_fileSystem;
  ActionContext& m_context;
  std::shared_ptr<spdlog::logger> m_logger;
};

}  // namespace fyrne::vfs
