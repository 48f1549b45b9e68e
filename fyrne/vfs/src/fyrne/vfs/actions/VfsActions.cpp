#include "fyrne/vfs/actions/VfsActions.h"

#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/ModuleMap.h"
#include "fyrne/Storage.h"
#include "fyrne/SystemContext.h"
#include "fyrne/vfs/DummyFileSystem.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "../VfsWorker.h"

namespace fyrne::vfs::actions {
namespace {

// The vfs module of the action's System; null when it is not loaded.
VfsModule* findModule(const ActionContext& context) {
  const ActionRunner* runner = context.runner();
  const ModuleMap* modules = runner != nullptr ? runner->context().modules : nullptr;
  return modules != nullptr ? dynamic_cast<VfsModule*>(modules->find(VfsModule::kId)) : nullptr;
}

// The mount table. Every action that needs it is registered by the module, so a missing
// module is a programming error and raised as one.
std::shared_ptr<VirtualFileSystem> requireFileSystem(const ActionContext& context) {
  VfsModule* module = findModule(context);
  if (module == nullptr) {
    Error("Module not available").raise();
  }
  return module->getVirtualFileSystem();
}

Result<Nothing> runWorker(VfsWorker& worker) {
  if (!worker.run()) {
    return Error("Action was canceled");
  }
  return Nothing{};
}

// The details of `path` as the system's file system reports them now.
template <typename Details, typename Path>
Details freshDetails(const ActionContext& context, const Path& path, void (*refresh)(Details&, FileSystem&)) {
  const std::shared_ptr<VirtualFileSystem> fileSystem = requireFileSystem(context);
  Details details;
  details.path = path;
  refresh(details, *fileSystem);
  return details;
}

}  // namespace

std::shared_ptr<FileSystem> GetFileSystem::operator()(ActionContext& context) const {
  if (VfsModule* module = findModule(context)) {
    return module->getVirtualFileSystem();
  }
  return DummyFileSystem::instance();
}

FileDetails GetFileDetails::operator()(ActionContext& context) const {
  return freshDetails<FileDetails>(context, path, &refreshFileDetails);
}

VolumeDetails GetVolumeDetails::operator()(ActionContext& context) const {
  return freshDetails<VolumeDetails>(context, path, &refreshVolumeDetails);
}

Result<Nothing> ScanFiles::operator()(ActionContext& context) const {
  const EntityId entity = context.entityId();
  Storage* storage = context.storage();
  if (entity == EntityId{0} || storage == nullptr || !storage->contains(entity)) {
    return Error("ScanFiles must be run on a valid entity");
  }
  const std::shared_ptr<VirtualFileSystem> fileSystem = requireFileSystem(context);
  if (path) {
    FileDetails details;
    details.path = *path;
    refreshFileDetails(details, *fileSystem);
    static_cast<void>(storage->assignOrUpdate<FileDetails>(entity, std::move(details)));
  }
  VfsWorker worker(*fileSystem, context);
  WorkItem item;
  item.entity = entity;
  item.kind = WorkItem::kFile;
  item.maxDepth = recursionDepth;
  item.includeHiddenFiles = includeHiddenFiles;
  item.includeLinks = includeLinks;
  item.createChildren = createChildren;
  item.destroyChildren = destroyChildren;
  item.forceUpdate = forceUpdate;
  worker.enqueue(item);
  return runWorker(worker);
}

Result<Nothing> ScanVolumes::operator()(ActionContext& context) const {
  const std::shared_ptr<VirtualFileSystem> fileSystem = requireFileSystem(context);
  VfsWorker worker(*fileSystem, context);
  WorkItem item;
  item.entity = context.entityId();
  item.kind = WorkItem::kVolumes;
  item.createChildren = createChildren;
  item.destroyChildren = destroyChildren;
  worker.enqueue(item);
  return runWorker(worker);
}

}  // namespace fyrne::vfs::actions
