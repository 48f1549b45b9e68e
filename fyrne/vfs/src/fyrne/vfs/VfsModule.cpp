/*
 * Connects the virtual file system to the type database and the action runner. bindTypes registers
 * value types, actions and file formats, while prepare creates the file system and hooks the
 * resource load and save actions. Those hooks end in loadResource and saveResource, which settle
 * the entity, the format and the file before a format does the actual reading or writing. prepare
 * must have run before getVirtualFileSystem is called.
 */
#include "fyrne/vfs/VfsModule.h"

#include <fmt/format.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Assert.h"
#include "fyrne/RedactedUrl.h"
#include "fyrne/ResourceManager.h"
#include "fyrne/Storage.h"
#include "fyrne/core/actions/ResourceActions.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileFormatRegistry.h"
#include "fyrne/vfs/formats/BinaryFileFormat.h"
#include "fyrne/vfs/formats/TextFileFormat.h"
#include "fyrne/SystemContext.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFlags.h"
#include "fyrne/vfs/FileSystem.h"
#include "fyrne/vfs/VfsTypes.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "fyrne/vfs/actions/VfsActions.h"

namespace fyrne::vfs {

namespace {

using core::actions::LoadResourceData;
using core::actions::SaveResourceData;

// An extension given by the action wins over the one in the path, so "notes.dat" can be handled as
// "txt".
template <typename Action>
std::string extensionOf(const Action& action) {
  return action.formatExtension ? *action.formatExtension : std::string(action.sourcePath.fileExtension());
}

// The resource the action works on: the handle the resource manager gave it, else the
// manager's entity of its path, else the action's own entity (whose tag the body checked).
template <typename Action>
ResourceHandle resourceOf(ActionContext* context, const Action& action) {
  // A handle without a tag is passed over, just like an absent one.
  if (action.resourceHandle && action.resourceHandle->hasTag()) {
    return *action.resourceHandle;
  }
  if (ResourceManager* resources = context->resources()) {
    return resources->acquire(action.sourcePath);
  }
  return ResourceHandle(BasicEntityHandle<0>(context->entityId(), context->storage()));
}

// The types of `types` that the resource has not got yet.
TypeSet missingTypes(const TypeSet& types, const ResourceHandle& resource) {
  Storage* storage = resource.storage();
  // Without a living storage nothing can be looked up, so all types count as missing and get
  // loaded.
  if (storage == nullptr || !resource.isStorageAlive()) {
    return types;
  }
  TypeSet missing;
  // If `types` holds A and B and the entity already has A, the result holds B alone.
  for (TypeId type : types.types) {
    if (!storage->has(resource.entity(), type)) {
      missing.add(type);
    }
  }
  return missing;
}

// Required and optional types are loaded in two passes. The first failure among the required
// formats ends the load with its error, and what earlier formats have done is not undone here.
Result<Nothing> loadResource(VirtualFileSystem& fileSystem, ActionContext* context, const LoadResourceData& action) {
  // Entity 0 stands for no entity, and resourceOf may have to fall back on the entity of the
  // context.
  if (context->entityId() == EntityId{0}) {
    return Error("Resource load/save action must be called on entity");
  }
  if (action.sourcePath.text().empty()) {
    return Error("File is invalid");
  }
  const ResourceHandle resource = resourceOf(context, action);
  // Types already present are left out unless a reload is forced, so loading the same resource
  // twice does not ask for them again.
  const TypeSet required = action.forceReload ? action.types : missingTypes(action.types, resource);
  const TypeSet optional = action.forceReload ? action.optionalTypes : missingTypes(action.optionalTypes, resource);
  const std::string extension = extensionOf(action);
  const FileFormatRegistry& formats = FileFormatRegistry::instance();
  const std::vector<const FileFormatInfo*> requiredFormats = formats.selectForLoad(extension, required);
  const std::vector<const FileFormatInfo*> optionalFormats = formats.selectForLoad(extension, optional);
  // Finding no format is an error only while something is still required. When all required types
  // are present the load goes on, but the file checks below still apply, so a file that has
  // disappeared fails the call even then.
  if (requiredFormats.empty() && !required.types.empty()) {
    return Error("Unsupported file format");
  }
  const File file = fileSystem.getFile(action.sourcePath);
  if (!file.path().valid()) {
    return Error("File is invalid");
  }
  if (!file.exists()) {
    return Error("File \"{}\" not found", redactedPath(action.sourcePath));
  }
  if (!file.isReadable()) {
    return Error("File is not readable");
  }
  // Each format is handed the whole required set, not just its own share of it.
  for (const FileFormatInfo* format : requiredFormats) {
    if (Result<Nothing> loaded = format->load(context, resource, file, required); !loaded) {
      return loaded;
    }
    // Asked after each format, the last included, so a cancellation that arrives during the final
    // load is reported as canceled although that format succeeded.
    if (!context->shouldRun()) {
      return Error("Action was canceled");
    }
  }
  for (const FileFormatInfo* format : optionalFormats) {
    // A failure here is dropped on purpose: optional types must not fail a load whose required
    // part is complete.
    static_cast<void>(format->load(context, resource, file, optional));
    if (!context->shouldRun()) {
      return Error("Action was canceled");
    }
  }
  return Nothing{};
}

// Unlike loading, saving hands all of `action.types` to a single format. The format is chosen
// before the file is looked at, so an unsupported extension is reported first, even if the file
// exists as well.
Result<Nothing> saveResource(VirtualFileSystem& fileSystem, ActionContext* context, const SaveResourceData& action) {
  if (context->entityId() == EntityId{0}) {
    return Error("Resource load/save action must be called on entity");
  }
  Result<const FileFormatInfo*> format = FileFormatRegistry::instance().selectOneForSave(extensionOf(action), action.types);
  if (!format) {
    return format.error();
  }
  const File file = fileSystem.getFile(action.sourcePath);
  if (!file.path().valid()) {
    return Error("File is invalid");
  }
  if (file.exists() && !action.allowOverwrite) {
    return Error("File already exists");
  }
  // The overwrite choice is passed on as well, because it is the format that opens the file for
  // writing.
  return (*format)->save(context, resourceOf(context, action), file, action.types, action.allowOverwrite);
}

}  // namespace

struct VfsModule::Pimpl {
  SystemContext context;
  std::shared_ptr<VirtualFileSystem> fileSystem;

  // Lets the mount table do the work of the resource load and save actions.
  Result<Nothing> prepare() {
    ActionRunner* runner = context.actionRunner;
    // Having no runner is not a failure: the file system stays usable, just without the resource
    // hooks.
    if (runner == nullptr) {
      return Nothing{};
    }
    // The hooks capture their own shared_ptr instead of `this`, so the file system lives as long
    // as a hook holds it, even after this Pimpl is gone.
    std::shared_ptr<VirtualFileSystem> files = fileSystem;
    Result<Nothing> load = runner->registerActionHook<LoadResourceData>(
        [files](ActionContext* actionContext, const LoadResourceData& action) -> Result<Nothing> {
          return loadResource(*files, actionContext, action);
        });
    // If the load hook cannot be registered, the save hook is not attempted.
    if (!load) {
      return load;
    }
    return runner->registerActionHook<SaveResourceData>(
        [files](ActionContext* actionContext, const SaveResourceData& action) -> Result<Nothing> {
          return saveResource(*files, actionContext, action);
        });
  }
};

VfsModule::VfsModule() = default;
// Defined here because destroying the Pimpl needs its complete type, which this file provides.
VfsModule::~VfsModule() = default;

void VfsModule::bindTypes(TypeDb& db) {
  using namespace actions;
  registerValueTypes(db);
  // The result of GetFileSystem is handed around only inside Anys, never serialized.
  db.registerAnonymousType<std::shared_ptr<FileSystem>>();
  // All five actions below carry this option, so their work must stay fit to run on a worker.
  constexpr TypeOptions kWorker = TypeOptions::kWorkerSafe;
  db.registerAction<GetFileSystem>("GetFileSystem", TypeOptions::kTransient | kWorker);
  db.registerAction<GetFileDetails>("GetFileDetails", kWorker, [](TypeBuilder<GetFileDetails>& t) {
    t.bindField<&GetFileDetails::path>("path");
  });
  db.registerAction<GetVolumeDetails>("GetVolumeDetails", kWorker, [](TypeBuilder<GetVolumeDetails>& t) {
    t.bindField<&GetVolumeDetails::path>("path");
  });
  db.registerAction<ScanFiles>("ScanFiles", kWorker, [](TypeBuilder<ScanFiles>& t) {
    t.bindField<&ScanFiles::path>("path");
    t.bindField<&ScanFiles::includeHiddenFiles>("includeHiddenFiles");
    t.bindField<&ScanFiles::includeLinks>("includeLinks");
    t.bindField<&ScanFiles::recursionDepth>("recursionDepth");
    t.bindField<&ScanFiles::createChildren>("createChildren");
    t.bindField<&ScanFiles::destroyChildren>("destroyChildren");
    t.bindField<&ScanFiles::forceUpdate>("forceUpdate");
  });
  db.registerAction<ScanVolumes>("ScanVolumes", kWorker, [](TypeBuilder<ScanVolumes>& t) {
    t.bindField<&ScanVolumes::createChildren>("createChildren");
    t.bindField<&ScanVolumes::destroyChildren>("destroyChildren");
  });
  // Extensions are written without the leading dot. Loading and saving pick their format by these
  // names.
  registerFileFormat(TextFileFormat::info(), {"txt", "log", "luau", "md", "css", "html", "csv"});
  registerFileFormat(BinaryFileFormat::info(), {"bin"});
}

// The Pimpl is stored before its hooks are registered, so getVirtualFileSystem works even if
// registration fails. A second call would make a new file system, while hooks registered earlier
// keep the one they captured.
Result<Nothing> VfsModule::prepare() {
  auto pimpl = std::make_unique<Pimpl>();
  pimpl->context = context();
  pimpl->fileSystem = std::make_shared<VirtualFileSystem>();
  m_pimpl = std::move(pimpl);
  return m_pimpl->prepare();
}

// The caller shares ownership, so the result may outlive the module.
std::shared_ptr<VirtualFileSystem> VfsModule::getVirtualFileSystem() const {
  FYRNE_ASSERT(m_pimpl != nullptr, "VfsModule::prepare has not run");
  return m_pimpl->fileSystem;
}

}  // namespace fyrne::vfs
