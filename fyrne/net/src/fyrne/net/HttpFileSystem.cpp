#include "fyrne/net/HttpFileSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "CacheStateSchema.h"
#include "HttpStreamingFileAdapter.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Assert.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/Logger.h"
#include "fyrne/Random.h"
#include "fyrne/Serializer.h"
#include "fyrne/Storage.h"
#include "fyrne/SystemContext.h"
#include "fyrne/TimePoint.h"
#include "fyrne/Unicode.h"
#include "fyrne/detail/ScratchStorage.h"
#include "fyrne/net/CacheFileState.h"
#include "fyrne/net/HttpCachedFileAdapter.h"
#include "fyrne/net/actions/CacheActions.h"
#include "fyrne/vfs/FileAttributes.h"
#include "fyrne/vfs/NativeFileSystem.h"

namespace fyrne::net {
namespace {

constexpr std::string_view kStateFileName = ".httpcache";
// Length of the random stem of every entry's file.
constexpr std::size_t kEntryStemLength = 24;

bool isHttpPath(const Path& path) {
  return path.valid() && (path.device() == "http" || path.device() == "https") && path.root() == "//";
}

// A copy's name as entries are given: one segment, no query of the address in it. Earlier
// entries named after the address's query ("<letters>.png?v=3") are dropped by the clean-up.
bool isEntryName(const Path& fsPath) {
  return fsPath.segmentCount() == 1 && fsPath.text().find_first_of("?#") == std::string_view::npos;
}

// The state file is plain JSON without a document header; missing fields keep their defaults.
Serializer stateSerializer() {
  Serializer serializer;
  serializer.mode = Serializer::kPlain;
  serializer.missingFields = Serializer::kIgnore;
  serializer.hiddenFields = Serializer::kSkip;
  return serializer;
}

// The children of `parent` that carry the type, collected first so that they can be destroyed.
std::vector<EntityId> childrenWith(const Storage& storage, EntityId parent, TypeId type) {
  std::vector<EntityId> children;
  const auto view = storage.view(parent, type, fyrne::detail::ViewFlavour<0>{});
  for (auto position = view->begin(); position->current() != nullptr; position->advance()) {
    children.push_back(*position->current());
  }
  return children;
}

}  // namespace

fyrne::detail::JsonSnapshotSchema makeCacheStateSchema() {
  fyrne::detail::JsonSnapshotSchema schema;
  auto& cache = schema.addArchetype("cache");
  cache.requireComponent(typeInfo<CacheConfiguration>().id);
  auto& file = schema.addArchetype("file");
  file.requireComponent(typeInfo<CacheFileState>().id, "state");
  cache.childArchetype = "file";
  cache.childrenKey = "files";
  schema.setRootArchetype(cache);
  return schema;
}

// The disk cache. Its bookkeeping is a cache root entity (the CacheConfiguration) with one
// child per URL (a CacheFileState) in the storage of m_context; that storage's re-entrant
// lock is held across the find-or-create of an entry. The cache is on exactly when
// m_cacheFolder has a valid path; only enableCache writes it, on the main thread.
struct HttpFileSystem::Pimpl {
  explicit Pimpl(HttpFileSystem& fileSystem) : owner(fileSystem) {}

  bool enabled() const { return m_cacheFolder.path().valid(); }
  bool contextValid() const {
    return m_context.storage != nullptr && m_context.actionRunner != nullptr && m_context.resources != nullptr &&
           m_context.eventManager != nullptr;
  }
  // The cache is on, its root entity carries its configuration and the context is usable.
  bool usable() const { return enabled() && contextValid() && m_cacheRootHandle.has<CacheConfiguration>(); }
  vfs::File entryFile(const CacheFileState& state) const { return m_cacheFolder.child(state.fsPath.filename()); }
  vfs::File stateFile() const { return m_cacheFolder.child(kStateFileName); }

  vfs::File getFile(Path path);
  Result<Nothing> enableCache(const SystemContext& context, CacheConfiguration cacheConfiguration);
  vfs::File openCacheEntry(const Path& url);
  Result<ComponentHandle<CacheFileState>> createCacheEntry(const Path& url);
  void cleanCache();
  void clearCache();
  Result<Nothing> saveCacheState();
  void registerHooks();

  HttpFileSystem& owner;
  SystemContext m_context;
  ComponentHandle<CacheConfiguration> m_cacheRootHandle{EntityHandle{}};
  vfs::File m_cacheFolder = vfs::File::invalid();
  std::shared_ptr<vfs::NativeFileSystem> m_nativeFileSystem;
  // The hooks hold it weakly: once it is gone, so is this Pimpl.
  std::shared_ptr<const int> m_lifetimeToken = std::make_shared<const int>(0);
};

vfs::File HttpFileSystem::Pimpl::getFile(Path path) {
  if (!isHttpPath(path)) {
    return vfs::File::invalid();
  }
  if (enabled()) {
    vfs::File cached = openCacheEntry(path);
    if (cached.path().valid()) {
      return cached;
    }
  }
  auto adapter = std::make_unique<HttpStreamingFileAdapter>(owner.shared_from_this(), path);
  return vfs::File(std::move(adapter), std::move(path));
}

namespace {

// Loads the entries of the state file under `root`; nothing is loaded when it fails.
Result<Nothing> loadCacheState(const vfs::File& state, Storage& storage, EntityId root) {
  const fyrne::detail::JsonSnapshotSchema schema = makeCacheStateSchema();
  Result<std::string> text = state.readContentAsString();
  if (!text) {
    return text.error();
  }
  Result<std::unique_ptr<nlohmann::json>> document = Serializer::parseJson(*text);
  if (!document) {
    return document.error();
  }
  Result<std::unique_ptr<fyrne::detail::ScratchStorage>> loaded = stateSerializer().loadSnapshot(*document, schema);
  if (!loaded) {
    return loaded.error();
  }
  if (Result<EntityId> saved = (*loaded)->find(EntityId{0}, typeInfo<CacheConfiguration>().id)) {
    (*loaded)->cloneTo(*saved, storage, root, true);
  }
  return Nothing{};
}

}  // namespace

Result<Nothing> HttpFileSystem::Pimpl::enableCache(const SystemContext& context,
                                                   CacheConfiguration cacheConfiguration) {
  FYRNE_ASSERT(cacheConfiguration.maxCacheSize > 0);
  m_cacheRootHandle = ComponentHandle<CacheConfiguration>(EntityHandle{});
  m_cacheFolder = vfs::File::invalid();
  m_context = context;
  if (!contextValid()) {
    return Error("Storage is not available");
  }
  m_nativeFileSystem = vfs::NativeFileSystem::instance();
  if (m_nativeFileSystem == nullptr || !m_nativeFileSystem->isAvailable()) {
    return Error("Native File System is not available");
  }
  vfs::File folder = m_nativeFileSystem->getFile(cacheConfiguration.cacheDirectory);
  constexpr vfs::FileAttributes kFolder =
      vfs::FileAttribute::kDirectory | vfs::FileAttribute::kExists | vfs::FileAttribute::kExecutable;
  if (!folder.path().valid() || (folder.attributes() & kFolder) != kFolder) {
    return Error("Invalid cache directory");
  }
  m_cacheFolder = std::move(folder);

  Storage& storage = *m_context.storage;
  const TypeId configurationType = typeInfo<CacheConfiguration>().id;
  EntityId root{0};
  {
    std::lock_guard guard(storage);
    Result<EntityId> found = storage.find(EntityId{0}, configurationType, Any(cacheConfiguration.cacheDirectory));
    const bool created = !found;
    root = found ? *found : storage.create();
    Result<ComponentData<CacheConfiguration>> stored =
        storage.assignOrUpdate<CacheConfiguration>(root, cacheConfiguration);
    if (!stored) {
      if (created) {
        storage.destroy(root);
      }
      return Error("Failed to store cache configuration: {}", stored.error().message());
    }
  }
  m_cacheRootHandle = ComponentHandle<CacheConfiguration>(EntityHandle(root, &storage));
  FYRNE_ASSERT(m_cacheRootHandle.has<CacheConfiguration>(), "m_cacheRootHandle.exists()");

  if (vfs::File state = stateFile(); state.exists()) {
    if (Result<Nothing> loaded = loadCacheState(state, storage, root); !loaded) {
      // Which entry files are whole is unknown: the cache starts empty, and the clean-up below
      // removes the entry files no state names.
      getLogger("net.cache")->warn("Cache state {} is damaged ({}); the cache starts empty", state.path(),
                                   loaded.error().message());
      (void)state.remove();
    }
  }

  // The configuration of this call wins over a loaded one.
  if (storage.assignOrUpdate<CacheConfiguration>(root, cacheConfiguration)) {
    m_cacheRootHandle.get();
  }
  cleanCache();
  if (m_cacheRootHandle.data()->maxCacheSize == 0) {
    m_cacheFolder = vfs::File::invalid();
    return Nothing{};
  }
  registerHooks();
  return Nothing{};
}

namespace {

// A hook of the cache action A running `work` on the cache. The hook outlives the Pimpl in the
// action runner: once the token is gone it reports that instead of touching the cache.
template <typename A>
auto makeCacheHook(std::weak_ptr<const int> token, HttpFileSystem::Pimpl* cache, void (HttpFileSystem::Pimpl::*work)()) {
  return [token = std::move(token), cache, work](ActionContext*, const A&) -> Result<Nothing> {
    if (token.expired()) {
      return Error("Filesystem was destroyed");
    }
    if (cache->enabled()) {
      (cache->*work)();
    }
    return Nothing{};
  };
}

}  // namespace

void HttpFileSystem::Pimpl::registerHooks() {
  ActionRunner& runner = *m_context.actionRunner;
  (void)runner.registerActionHook<actions::ClearCache>(
      makeCacheHook<actions::ClearCache>(m_lifetimeToken, this, &Pimpl::clearCache));
  (void)runner.registerActionHook<actions::CleanCache>(
      makeCacheHook<actions::CleanCache>(m_lifetimeToken, this, &Pimpl::cleanCache));
}

vfs::File HttpFileSystem::Pimpl::openCacheEntry(const Path& url) {
  // Without a root entity or a usable storage the file is read without cache.
  if (!usable()) {
    return vfs::File::invalid();
  }
  Storage& storage = *m_cacheRootHandle.storage();
  std::lock_guard guard(storage);
  const TypeId entryType = typeInfo<CacheFileState>().id;
  std::optional<ComponentHandle<CacheFileState>> entry;
  if (Result<EntityId> found = storage.find(m_cacheRootHandle.entity(), entryType, Any(url))) {
    entry.emplace(EntityHandle(*found, &storage));
  }
  auto create = [&]() {
    Result<ComponentHandle<CacheFileState>> created = createCacheEntry(url);
    if (created) {
      entry = std::move(*created);
    } else {
      entry.reset();
    }
  };
  if (!entry || !entry->has<CacheFileState>()) {
    create();
  }
  if (!entry) {
    return vfs::File::invalid();
  }
  const CacheConfiguration configuration = *m_cacheRootHandle.get();
  const TimePoint threshold = timePointNow() - std::chrono::seconds(configuration.maxAgeSeconds);
  const CacheFileState state = *entry->get();
  if (state.created < threshold) {
    // An expired file that cannot be deleted (still open, say) is served as it is.
    vfs::File file = entryFile(state);
    if (!file.exists() || file.remove()) {
      create();
    }
  }
  if (!entry || !entry->has<CacheFileState>()) {
    return vfs::File::invalid();
  }
  auto adapter = std::make_unique<HttpCachedFileAdapter>(owner.shared_from_this(), url, *entry, &storage);
  return vfs::File(std::move(adapter), url);
}

Result<ComponentHandle<CacheFileState>> HttpFileSystem::Pimpl::createCacheEntry(const Path& url) {
  if (!isHttpPath(url)) {
    return Error("Invalid path for net file");
  }
  Path fsPath(generateRandomName());
  if (!url.extension().empty()) {
    fsPath = fsPath.replaceExtension(url.extension());
  }
  CacheFileState state;
  state.path = url;
  state.fsPath = std::move(fsPath);
  state.created = timePointNow();
  state.lastAccessed = timePointNow();
  if (!m_cacheRootHandle.isStorageAlive()) {
    return Error("Storage was destroyed");
  }
  Storage& storage = *m_cacheRootHandle.storage();
  const EntityId root = m_cacheRootHandle.entity();
  std::lock_guard guard(storage);
  if (!storage.contains(root)) {
    return Error("Parent entity not found");
  }
  Result<EntityId> found = storage.find(root, typeInfo<CacheFileState>().id, Any(url));
  const EntityId entity = found ? *found : storage.create();
  if (!found) {
    if (Result<Nothing> parented = storage.setParent(entity, root); !parented) {
      storage.destroy(entity);
      return parented.error();
    }
  }
  Result<ComponentData<CacheFileState>> stored = storage.assignOrUpdate<CacheFileState>(entity, std::move(state));
  if (!stored) {
    if (!found) {
      storage.destroy(entity);
    }
    return stored.error();
  }
  return ComponentHandle<CacheFileState>(EntityHandle(entity, &storage), std::move(*stored));
}

void HttpFileSystem::Pimpl::cleanCache() {
  if (!usable()) {
    return;
  }
  Storage& storage = *m_cacheRootHandle.storage();
  const EntityId root = m_cacheRootHandle.entity();
  // The configuration as last read: clean-up does not refresh it.
  const CacheConfiguration configuration = *m_cacheRootHandle.data();
  const TimePoint threshold = timePointNow() - std::chrono::seconds(configuration.maxAgeSeconds);
  const TypeId entryType = typeInfo<CacheFileState>().id;

  // Age and integrity: an entry stays only with a complete or growing file of its recorded,
  // non-zero size, made within the age limit.
  unsigned long long total = 0;
  for (const EntityId entity : childrenWith(storage, root, entryType)) {
    Result<ComponentData<CacheFileState>> read = storage.get<CacheFileState>(entity);
    if (!read) {
      continue;
    }
    const CacheFileState state = *read->value();
    vfs::File file = entryFile(state);
    if (!file.exists()) {
      storage.destroy(entity);
      continue;
    }
    const bool kept = (state.isComplete || state.isDownloading) && state.created >= threshold &&
                      file.size() == state.size && state.size != 0 && isEntryName(state.fsPath);
    if (kept) {
      total += state.size;
    } else {
      (void)file.remove();
      storage.destroy(entity);
    }
  }

  std::vector<vfs::File> listing;
  m_cacheFolder.getChildren(listing);
  std::sort(listing.begin(), listing.end(), &vfs::File::lessDirectoriesFirst);
  std::vector<bool> claimed(listing.size(), false);
  // The unclaimed regular file of the listing named exactly `name`, found by binary search.
  auto findListed = [&](std::string_view name) -> std::optional<std::size_t> {
    const std::string probe(m_cacheFolder.path().append(name).text());
    auto it = std::lower_bound(listing.begin(), listing.end(), probe, [](const vfs::File& file, const std::string& key) {
      return file.isDirectory() || unicode::compareNoCase(file.path().text(), key) < 0;
    });
    for (; it != listing.end() && unicode::compareNoCase(it->path().text(), probe) == 0; ++it) {
      const auto index = static_cast<std::size_t>(it - listing.begin());
      if (!claimed[index] && it->path().filename() == name) {
        return index;
      }
    }
    return std::nullopt;
  };

  // Budget and presence, least recently used first.
  struct Kept {
    EntityId entity;
    TimePoint lastAccessed;
    unsigned long long size;
    std::string name;
  };
  std::vector<Kept> kept;
  for (const EntityId entity : childrenWith(storage, root, entryType)) {
    Result<ComponentData<CacheFileState>> read = storage.get<CacheFileState>(entity);
    FYRNE_ASSERT(read, "state");
    const CacheFileState& state = *read->value();
    kept.push_back({entity, state.lastAccessed, state.size, std::string(state.fsPath.filename())});
  }
  std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.lastAccessed < b.lastAccessed; });
  for (const Kept& entry : kept) {
    std::optional<std::size_t> listed;
    if (total <= configuration.maxCacheSize) {
      listed = findListed(entry.name);
    }
    if (listed) {
      claimed[*listed] = true;
      continue;
    }
    // Over the budget (its file goes with the orphans below), or its file is not in the folder.
    storage.destroy(entry.entity);
    total -= std::min(total, entry.size);
  }

  // Orphans: regular files of no entry, except hidden ones such as the state file.
  for (std::size_t i = 0; i < listing.size(); ++i) {
    const std::string_view name = listing[i].path().filename();
    if (!claimed[i] && !listing[i].isDirectory() && (name.empty() || name.front() != '.')) {
      (void)listing[i].remove();
    }
  }
}

void HttpFileSystem::Pimpl::clearCache() {
  if (!usable()) {
    return;
  }
  (void)stateFile().remove();
  std::vector<vfs::File> listing;
  m_cacheFolder.getChildren(listing);
  for (vfs::File& file : listing) {
    if (file.path().stem().size() == kEntryStemLength) {
      (void)file.remove();
    }
  }
  m_cacheRootHandle.storage()->removeFromChildren(m_cacheRootHandle.entity(), typeInfo<CacheFileState>().id);
}

Result<Nothing> HttpFileSystem::Pimpl::saveCacheState() {
  if (!enabled()) {
    return Error("Invalid cache directory");
  }
  vfs::File state = stateFile();
  const fyrne::detail::JsonSnapshotSchema schema = makeCacheStateSchema();
  // A copy taken under the storage's lock, so the snapshot sees one consistent state.
  fyrne::detail::ScratchStorage copy;
  const EntityId root = m_cacheRootHandle.entity();
  if (m_cacheRootHandle.isStorageAlive()) {
    Storage& storage = *m_cacheRootHandle.storage();
    std::lock_guard guard(storage);
    storage.copyTo(root, copy, false);
  }
  Result<std::unique_ptr<nlohmann::json>> document = stateSerializer().saveSnapshot(copy, root, schema);
  if (!document) {
    return Error("Failed to serialize cache state: {}", document.error().message());
  }
  Result<std::string> text = Serializer::dumpJson(*document, false);
  if (!text) {
    return Error("Failed to serialize cache state: {}", text.error().message());
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text->data());
  // The state names every address fetched, signed queries included: the owner's alone.
  if (Result<Nothing> written = state.write({bytes, text->size()}, vfs::WriteAccess::kOwnerOnly); !written) {
    return Error("Failed to save cache state: {}", written.error().message());
  }
  return Nothing{};
}

// ---- HttpFileSystem ---------------------------------------------------------------------------

HttpFileSystem::HttpFileSystem() : m_pimpl(std::make_unique<Pimpl>(*this)) {}

HttpFileSystem::~HttpFileSystem() = default;

std::shared_ptr<HttpFileSystem> HttpFileSystem::create() {
  return std::shared_ptr<HttpFileSystem>(new HttpFileSystem());
}

Result<Nothing> HttpFileSystem::enableCache(const SystemContext& context, CacheConfiguration configuration) {
  return m_pimpl->enableCache(context, std::move(configuration));
}

Result<Nothing> HttpFileSystem::saveCacheState() { return m_pimpl->saveCacheState(); }

std::string_view HttpFileSystem::getPrefix() const { return "https"; }

bool HttpFileSystem::owns(const Path& path, bool /*mustExist*/) const { return isHttpPath(path); }

vfs::File HttpFileSystem::getFile(const Path& path) { return m_pimpl->getFile(path); }

vfs::File HttpFileSystem::getFile(Path&& path) { return m_pimpl->getFile(std::move(path)); }

std::vector<Path> HttpFileSystem::getRoots() const { return {Path("https://"), Path("http://")}; }

const vfs::File& HttpFileSystem::cacheFolder() const { return m_pimpl->m_cacheFolder; }

}  // namespace fyrne::net
