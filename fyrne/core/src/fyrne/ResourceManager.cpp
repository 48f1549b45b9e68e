#include "fyrne/ResourceManager.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <vector>
#include <optional>
#include <utility>

#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Any.h"
#include "fyrne/Assert.h"
#include "fyrne/ComponentData.h"
#include "fyrne/Group.h"
#include "fyrne/detail/StorageSignalInterface.h"
#include "fyrne/Logger.h"
#include "fyrne/Storage.h"
#include "fyrne/core/ResourceState.h"
#include "fyrne/core/actions/ResourceActions.h"
#include "fyrne/detail/ResourceTag.h"
#include "fyrne/detail/ResourceTombstone.h"
#include "fyrne/platform/CriticalSection.h"
#include "fyrne/platform/Mutex.h"

namespace fyrne {

using core::actions::LoadResourceData;
using core::actions::SaveResourceData;

struct ResourceManager::Pimpl {
  // The retention settings of one component type.
  struct TypeEntry {
    unsigned int maxUnretainedCount = 0;
    std::function<void(BasicEntityHandle<0>)> unloadCallback;
    // The unretained resources that still carry the type, oldest first; only with a limit.
    std::unique_ptr<Group> group;
    Connection removeConnection;
  };

  Pimpl(Storage& mainStorage, ActionRunner& actionRunner) : storage(mainStorage), runner(actionRunner) {}
  ~Pimpl() {
    for (auto& [type, entry] : table) {
      entry.removeConnection.release();
    }
  }

  Storage& storage;
  ActionRunner& runner;
  std::shared_ptr<spdlog::logger> logger = getLogger("resources");
  CriticalSection lock{LockRank::kResourceManager, "ResourceManager::Pimpl::lock"};
  // Guards `table`: the dispatcher reads it on the removing thread (inside the storage's lock)
  // while update() adds entries on the main thread. Taken after the storage's lock, and never
  // held while calling into the storage.
  Mutex tableLock{LockRank::kStorageSubscriber, "ResourceManager::Pimpl::tableLock"};
  std::map<TypeId, TypeEntry> table;
  // The resource entities of the current pass, copied when the pass began.
  std::vector<EntityId> scanIds;
  std::size_t scanPosition = 0;

  // The limit of `type`; creates its entry like every lookup.
  unsigned int limitOf(TypeId type) {
    std::lock_guard guard(tableLock);
    return table[type].maxUnretainedCount;
  }

  // Called by the storage before a root-level entity loses a component of `type`.
  void dispatchRemove(EntityId entity, TypeId type) {
    std::function<void(BasicEntityHandle<0>)> callback;
    {
      std::lock_guard guard(tableLock);
      const auto found = table.find(type);
      if (found == table.end() || !found->second.unloadCallback) {
        return;
      }
      callback = found->second.unloadCallback;
    }
    callback(BasicEntityHandle<0>(entity, &storage));
  }

  void renewScan() {
    scanIds.clear();
    scanPosition = 0;
    for (const auto& resource : storage.view<detail::ResourceTag>(EntityId{0})) {
      scanIds.push_back(resource.entity());
    }
  }

  // Finds or creates the entity of an already canonical path; the caller holds `lock`.
  BasicEntityHandle<0> acquireResourceEntity(const Path& path) {
    if (!path.valid()) {
      return {};
    }
    std::lock_guard storageGuard(storage);
    const TypeId tagType = typeInfo<detail::ResourceTag>().id;
    if (Result<EntityId> found = storage.find(EntityId{0}, tagType, Any(path))) {
      storage.remove(*found, typeInfo<detail::ResourceTombstone>().id);
      return BasicEntityHandle<0>(*found, &storage);
    }
    const EntityId entity = storage.create();
    auto tagLock = std::make_shared<CriticalSection>(LockRank::kResource, "ResourceTag::lock");
    static_cast<void>(storage.assign<detail::ResourceTag>(
        entity, ComponentData<detail::ResourceTag>(detail::ResourceTag{path, std::move(tagLock)})));
    const TimePoint now = std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
    static_cast<void>(storage.assign<core::ResourceState>(entity, ComponentData<core::ResourceState>(
                                                                      core::ResourceState{now})));
    return BasicEntityHandle<0>(entity, &storage);
  }

  ResourceHandle acquire(const Path& path) {
    std::lock_guard guard(lock);
    return ResourceHandle(acquireResourceEntity(path));
  }

  // The load action of a handle: the path as the resource names it.
  static LoadResourceData makeLoad(const Path& path, const ResourceHandle& handle, TypeSet&& types,
                                   std::string_view formatExtension) {
    LoadResourceData action;
    action.sourcePath = path;
    action.types = std::move(types);
    action.resourceHandle = handle;
    if (!formatExtension.empty()) {
      action.formatExtension = std::string(formatExtension);
    }
    return action;
  }
};

namespace {

// Releases the lock its own run took; a run that took none releases nothing.
template <typename Action>
void finalizeResourceAction(const ActionContext* /*context*/, const Action& action, const Result<Any>& /*result*/) {
  if (action.resourceHandle && action.resourceHandle->hasTag()) {
    FYRNE_ASSERT(action.sourcePath == *action.resourceHandle->path(),
                 "ResourceHandle::path does not match LoadResourceData::sourcePath");
  }
  action.heldLock.release();
}

}  // namespace

ResourceManager::ResourceManager(Storage& storage, ActionRunner& runner)
    : m_pimpl(std::make_unique<Pimpl>(storage, runner)) {}

ResourceManager::~ResourceManager() = default;

Path ResourceManager::canonicalPath(const Path& path) {
  if (!path.valid() || !path.hasDevice() || !path.root().empty()) {
    return path;
  }
  const std::string_view text = path.text();
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    return path;
  }
  return Path(fmt::format("{}:/{}", text.substr(0, colon), text.substr(colon + 1)));
}

std::string ResourceManager::queueName(const Path& path) {
  return fmt::format("resource.{}", path.valid() ? path.device() : std::string_view{});
}

ResourceHandle ResourceManager::acquire(const Path& path) { return m_pimpl->acquire(canonicalPath(path)); }

Result<ResourceHandle> ResourceManager::load(const Path& path, TypeSet types, std::string_view formatExtension) {
  const Path canonical = canonicalPath(path);
  ResourceHandle handle = m_pimpl->acquire(canonical);
  Result<Any> run = m_pimpl->runner.run(Any(Pimpl::makeLoad(canonical, handle, std::move(types), formatExtension)),
                                        handle.entity());
  if (!run) {
    return run.error();
  }
  return handle;
}

Result<ResourceHandle> ResourceManager::load(ActionContext* context, const Path& path, TypeSet types,
                                             std::string_view formatExtension) {
  FYRNE_ASSERT(context != nullptr);
  const Path canonical = canonicalPath(path);
  ResourceHandle handle = m_pimpl->acquire(canonical);
  Result<Any> run = context->run(Any(Pimpl::makeLoad(canonical, handle, std::move(types), formatExtension)),
                                 handle.entity());
  if (!run) {
    return run.error();
  }
  return handle;
}

AsyncHandle<ResourceHandle> ResourceManager::loadAsync(const Path& path, TypeSet types,
                                                       std::string_view formatExtension) {
  const Path canonical = canonicalPath(path);
  ResourceHandle handle = m_pimpl->acquire(canonical);
  Result<AsyncHandle<Any>> queued = m_pimpl->runner.runAsync(
      queueName(canonical), Any(Pimpl::makeLoad(canonical, handle, std::move(types), formatExtension)),
      handle.entity());
  if (!queued) {
    return AsyncHandle<ResourceHandle>(AsyncHandle<Any>(queued.error()));
  }
  // The action's own value is not used: a successful load yields the handle of this call.
  return AsyncHandle<ResourceHandle>(std::move(*queued),
                                     [handle](const Any&) -> std::optional<ResourceHandle> { return handle; });
}

void ResourceManager::setMaxUnretainedCount(TypeId type, unsigned int count) {
  std::unique_ptr<Group> group;
  if (count > 0) {
    Storage& storage = m_pimpl->storage;
    group = std::make_unique<Group>();
    const TypeSet members{typeInfo<detail::ResourceTombstone>().id, type};
    group->connect(&storage, EntityId{0}, members, TypeSet{}, [&storage](EntityId a, EntityId b) {
      auto timeOf = [&storage](EntityId entity) {
        Result<ComponentData<core::ResourceState>> state = storage.get<core::ResourceState>(entity);
        return state && state->value() != nullptr ? (*state)->lastAccessTime : TimePoint{};
      };
      return timeOf(a) < timeOf(b);
    });
  }
  std::unique_ptr<Group> replaced;
  {
    std::lock_guard guard(m_pimpl->tableLock);
    Pimpl::TypeEntry& entry = m_pimpl->table[type];
    entry.maxUnretainedCount = count;
    replaced = std::exchange(entry.group, std::move(group));
  }
}

Result<Nothing> ResourceManager::setUnloadCallback(TypeId type, std::function<void(BasicEntityHandle<0>)> callback) {
  auto* signals = dynamic_cast<detail::StorageSignalInterface*>(&m_pimpl->storage);
  {
    std::lock_guard guard(m_pimpl->tableLock);
    m_pimpl->table[type].unloadCallback = std::move(callback);
  }
  if (signals != nullptr) {
    // Outside the table's lock, which the storage's lock precedes. Connecting the same delegate
    // again replaces it, so a type is connected once.
    Connection connection = signals->onRemove(EntityId{0}, type, true).template connect<&Pimpl::dispatchRemove>(*m_pimpl);
    std::lock_guard guard(m_pimpl->tableLock);
    m_pimpl->table[type].removeConnection = connection;
  }
  return Nothing{};
}

void ResourceManager::update() {
  Pimpl& p = *m_pimpl;
  // Keeps acquisitions out while it decides: an acquisition removes the tombstone at once.
  std::lock_guard managerGuard(p.lock);
  Storage& storage = p.storage;
  const TypeId tombstone = typeInfo<detail::ResourceTombstone>().id;
  int scanBudget = 64;
  int unretainedBudget = 8;
  bool renewed = false;
  std::vector<EntityId> release;
  std::vector<TypeId> trim;

  while (unretainedBudget > 0) {
    if (p.scanPosition >= p.scanIds.size()) {
      if (renewed) {
        break;
      }
      p.renewScan();
      renewed = true;
      if (p.scanIds.empty()) {
        break;
      }
    }
    --scanBudget;
    const EntityId entity = p.scanIds[p.scanPosition++];
    std::vector<TypeId> types;
    bool present = false;
    bool retained = false;
    {
      std::lock_guard guard(storage);
      present = storage.contains(entity);
      if (present) {
        types = storage.getTypes(entity);
        retained = std::any_of(types.begin(), types.end(),
                               [&](TypeId type) { return storage.useCount(entity, type) > 1; });
        if (retained) {
          storage.remove(entity, tombstone);
        } else if (!storage.has(entity, tombstone)) {
          static_cast<void>(storage.assign(entity, ComponentData<>(ComponentData<detail::ResourceTombstone>(
                                                       detail::ResourceTombstone{}))));
        }
      }
    }
    if (present && !retained) {
      bool limited = false;
      for (TypeId type : types) {
        if (p.limitOf(type) > 0) {
          limited = true;
          if (std::find(trim.begin(), trim.end(), type) == trim.end()) {
            trim.push_back(type);
          }
        }
      }
      if (!limited) {
        release.push_back(entity);
      }
      --unretainedBudget;
    }
    if (scanBudget <= 0) {
      break;
    }
  }

  for (EntityId entity : release) {
    std::lock_guard guard(storage);
    if (storage.contains(entity)) {
      storage.destroy(entity);
    }
  }

  for (TypeId type : trim) {
    Group* group = nullptr;
    unsigned int limit = 0;
    {
      std::lock_guard guard(p.tableLock);
      Pimpl::TypeEntry& entry = p.table[type];
      group = entry.group.get();
      limit = entry.maxUnretainedCount;
    }
    if (group == nullptr || group->size() <= limit) {
      continue;
    }
    const std::size_t excess = std::min<std::size_t>(group->size() - limit, 8);
    // The oldest members first; copied, since removing a component changes the group.
    std::vector<EntityId> oldest;
    for (auto it = group->flush(); it != group->end() && oldest.size() < excess; ++it) {
      oldest.push_back(*it);
    }
    for (EntityId entity : oldest) {
      std::lock_guard guard(storage);
      if (storage.contains(entity) && storage.has(entity, type)) {
        storage.remove(entity, type);
      }
    }
  }
}

void ResourceManager::start() {
  // Fails only when the action types are not registered; the runner logs that itself.
  static_cast<void>(m_pimpl->runner.registerActionFinalizer<LoadResourceData>(&finalizeResourceAction<LoadResourceData>));
  static_cast<void>(m_pimpl->runner.registerActionFinalizer<SaveResourceData>(&finalizeResourceAction<SaveResourceData>));
}

}  // namespace fyrne
