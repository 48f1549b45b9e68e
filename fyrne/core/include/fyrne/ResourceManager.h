#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "fyrne/AsyncHandle.h"
#include "fyrne/Path.h"
#include "fyrne/ResourceHandle.h"
#include "fyrne/Result.h"
#include "fyrne/TypeSet.h"
#include "fyrne/fwd.h"

namespace fyrne {

class ActionRunner;
class Storage;

// Keeps one root-level entity per resource path in the main storage, hands out handles to it
// and loads data into it through the action LoadResourceData, whose hooks pick a file format.
// A path is canonicalised first, so "res:fonts/a.ttf" and "res:/fonts/a.ttf" are one resource.
// Safe to call from any thread: the manager's lock guards only finding or creating an entity.
// Lock order: a resource's lock, then the manager's, then the storage's.
class ResourceManager {
public:
  // `storage` and `runner` must outlive the manager.
  ResourceManager(Storage& storage, ActionRunner& runner);
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;
  ~ResourceManager();

  // The handle of the path's resource entity, created when missing; nothing is loaded. An
  // invalid path gives an empty handle.
  ResourceHandle acquire(const Path& path);
  // Loads `types` into the path's resource on the calling thread; the action's error when the
  // load fails (the entity stays).
  Result<ResourceHandle> load(const Path& path, TypeSet types, std::string_view formatExtension = {});
  // The same as a sub-action of the running action of `context`.
  Result<ResourceHandle> load(ActionContext* context, const Path& path, TypeSet types,
                              std::string_view formatExtension = {});
  // Queues the load on "resource.{prefix}" (e.g. resource.https, resource.res); a refused
  // queueing is reported through the handle.
  AsyncHandle<ResourceHandle> loadAsync(const Path& path, TypeSet types, std::string_view formatExtension = {});

  // Registers the finalizers that release the resource lock of each load and save run. Called
  // once when the system starts.
  void start();

  // How many unretained resources may keep their component of `type` as a cache (0: none).
  // Called on the main thread before the first update.
  void setMaxUnretainedCount(TypeId type, unsigned int count);
  // Called whenever a root-level entity loses its component of `type` (also when it is
  // destroyed), inside the storage's lock on the removing thread; replaces an earlier one.
  Result<Nothing> setUnloadCallback(TypeId type, std::function<void(BasicEntityHandle<0>)> callback);
  // One bounded step of the retention: examines up to 64 resources, marks unretained ones,
  // destroys up to 8 of them and trims each limited type's cache to its limit, oldest first
  // (at most 8 per type). Runs on the main thread, under the manager's lock.
  void update();

  // The form under which a path names its resource: a path with a prefix but no root gets the
  // root ("res:a/b" becomes "res:/a/b"); any other path stays as it is.
  static Path canonicalPath(const Path& path);
  // The queue of asynchronous loads of `path`: "resource." followed by the path's prefix.
  static std::string queueName(const Path& path);

private:
  struct Pimpl;
  std::unique_ptr<Pimpl> m_pimpl;
};

}  // namespace fyrne
