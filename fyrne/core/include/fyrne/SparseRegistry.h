#pragma once

// A small entity-component registry over sparse sets, for data that one thread owns and
// touches densely (a window's GUI elements, the sound engine's voices).
//
// Entities are 32-bit values of an enum type: the low 20 bits are the index, the high 12 bits
// the version. The null entity is 0xFFFFFFFF; index 0xFFFFF is never handed out. Destroying
// an entity frees its index, and the next entity created on that index carries the next
// version, so old handles stay invalid (version 0xFFF wraps to 0).
//
// One pool per component type. A pool keeps its entities packed in insertion order; removing
// one moves the last entity (and its component) into the gap, so the order changes there.
// Components of a pool live in pages that never move: a reference stays valid until that
// component (or the one that moves into its place) is removed. Empty types are stored as a
// set of entities only.
//
// Every pool has three signals, published with (registry, entity): construct after a
// component was added, update after it was replaced (an emplace of an empty tag that is
// present counts as an update), destroy before it is removed, while it can still be read.
//
// Views over one or more pools, optionally excluding entities of other pools, visit the
// entities of the smallest included pool from its last to its first, so the visited entity
// may lose its components during the visit.
//
// The context holds typed objects (one per type) that the registry owns and destroys in
// reverse order of their creation.
//
// Not thread-safe.

#include <fyrne/Assert.h>
#include <fyrne/Signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace fyrne {

namespace detail {

// Sequential ids of component types, shared by all registries of the process.
inline std::size_t nextSparsePoolId() noexcept {
  static std::atomic<std::size_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed);
}

// Taken on first use, so that registries used during static initialisation see settled ids.
template <typename T>
std::size_t sparsePoolId() noexcept {
  static const std::size_t id = nextSparsePoolId();
  return id;
}

}  // namespace detail

// Entity layout: 20 index bits below 12 version bits.
struct SparseEntityTraits {
  static constexpr std::uint32_t kIndexBits = 20;
  static constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
  static constexpr std::uint32_t kVersionMask = 0xFFFu;
  static constexpr std::uint32_t kNull = 0xFFFFFFFFu;

  static constexpr std::uint32_t index(std::uint32_t entity) noexcept { return entity & kIndexMask; }
  static constexpr std::uint32_t version(std::uint32_t entity) noexcept { return entity >> kIndexBits; }
  static constexpr std::uint32_t combine(std::uint32_t index, std::uint32_t version) noexcept {
    return (index & kIndexMask) | ((version & kVersionMask) << kIndexBits);
  }
};

template <typename Entity>
class SparseRegistry;

// The entities of one component type, with their components unless the type is empty.
template <typename Entity>
class SparsePoolBase {
  static_assert(std::is_enum_v<Entity> && sizeof(Entity) == 4, "entities are 32-bit enums");

public:
  using Traits = SparseEntityTraits;
  using Registry = SparseRegistry<Entity>;
  using SignalType = Signal<void(Registry&, Entity)>;

  SparsePoolBase() = default;
  SparsePoolBase(const SparsePoolBase&) = delete;
  SparsePoolBase& operator=(const SparsePoolBase&) = delete;
  virtual ~SparsePoolBase() = default;

  std::size_t size() const noexcept { return m_packed.size(); }
  bool empty() const noexcept { return m_packed.empty(); }
  // How often an entity was added or removed since the pool was made.
  std::uint64_t changes() const noexcept { return m_changes; }

  bool contains(Entity entity) const noexcept { return position(entity) != kNoPosition; }

  // The entities in packed order (insertion order, with removals filled from the back).
  const Entity* data() const noexcept { return m_packed.data(); }
  const Entity* begin() const noexcept { return m_packed.data(); }
  const Entity* end() const noexcept { return m_packed.data() + m_packed.size(); }

  // Publishes destroy and removes the entity's component; false when it has none.
  bool remove(Registry& registry, Entity entity) {
    if (!contains(entity)) {
      return false;
    }
    m_onDestroy.publish(registry, entity);
    // A destroy handler may have removed it already.
    const std::uint32_t at = position(entity);
    if (at == kNoPosition) {
      return true;
    }
    eraseAt(at);
    return true;
  }

  SignalType& onConstruct() noexcept { return m_onConstruct; }
  SignalType& onUpdate() noexcept { return m_onUpdate; }
  SignalType& onDestroy() noexcept { return m_onDestroy; }

protected:
  static constexpr std::uint32_t kNoPosition = 0xFFFFFFFFu;
  static constexpr std::uint32_t kSparsePage = 4096;

  std::uint32_t position(Entity entity) const noexcept {
    const auto raw = static_cast<std::uint32_t>(entity);
    const std::uint32_t index = Traits::index(raw);
    const std::uint32_t page = index / kSparsePage;
    if (page >= m_sparse.size() || !m_sparse[page]) {
      return kNoPosition;
    }
    const std::uint32_t at = m_sparse[page][index % kSparsePage];
    return at != kNoPosition && m_packed[at] == entity ? at : kNoPosition;
  }

  std::uint32_t& sparseSlot(std::uint32_t index) {
    const std::uint32_t page = index / kSparsePage;
    if (page >= m_sparse.size()) {
      m_sparse.resize(page + 1);
    }
    if (!m_sparse[page]) {
      m_sparse[page] = std::make_unique<std::uint32_t[]>(kSparsePage);
      std::fill_n(m_sparse[page].get(), kSparsePage, kNoPosition);
    }
    return m_sparse[page][index % kSparsePage];
  }

  // Appends the entity to the packed array; the derived pool then places its component.
  std::uint32_t pushEntity(Entity entity) {
    const auto at = static_cast<std::uint32_t>(m_packed.size());
    m_packed.push_back(entity);
    sparseSlot(Traits::index(static_cast<std::uint32_t>(entity))) = at;
    ++m_changes;
    return at;
  }

  // Moves the last entity into `at` and drops the last place.
  void eraseAt(std::uint32_t at) {
    const std::uint32_t last = static_cast<std::uint32_t>(m_packed.size()) - 1;
    moveComponent(last, at);
    const Entity removed = m_packed[at];
    if (at != last) {
      m_packed[at] = m_packed[last];
      sparseSlot(Traits::index(static_cast<std::uint32_t>(m_packed[at]))) = at;
    }
    sparseSlot(Traits::index(static_cast<std::uint32_t>(removed))) = kNoPosition;
    m_packed.pop_back();
    ++m_changes;
  }

  // Destroys the component at `to` and moves the one at `from` there (nothing when equal but
  // the destruction).
  virtual void moveComponent(std::uint32_t from, std::uint32_t to) noexcept = 0;

  std::vector<Entity> m_packed;
  std::vector<std::unique_ptr<std::uint32_t[]>> m_sparse;
  std::uint64_t m_changes = 0;
  SignalType m_onConstruct{SignalRemoval::kMoveLast};
  SignalType m_onUpdate{SignalRemoval::kMoveLast};
  SignalType m_onDestroy{SignalRemoval::kMoveLast};
};

template <typename Entity, typename T>
class SparsePool final : public SparsePoolBase<Entity> {
  using Base = SparsePoolBase<Entity>;

public:
  static constexpr bool kStoresValues = !std::is_empty_v<T>;
  // Components per page; pages never move, so references survive other insertions.
  static constexpr std::uint32_t kPageSize = 1024;

  ~SparsePool() override {
    if constexpr (kStoresValues) {
      for (std::uint32_t at = 0; at < this->m_packed.size(); ++at) {
        std::destroy_at(slot(at));
      }
      for (T* page : m_pages) {
        std::allocator<T>{}.deallocate(page, kPageSize);
      }
    }
  }

  T& get(Entity entity) {
    const std::uint32_t at = this->position(entity);
    FYRNE_ASSERT(at != Base::kNoPosition, "the entity has no such component");
    return *slot(at);
  }

  T* tryGet(Entity entity) {
    const std::uint32_t at = this->position(entity);
    return at == Base::kNoPosition ? nullptr : slot(at);
  }

  // Adds the component (publishing construct); the entity must not have one.
  template <typename... Args>
  T& add(typename Base::Registry& registry, Entity entity, Args&&... args) {
    FYRNE_ASSERT(!this->contains(entity), "the entity has this component already");
    const std::uint32_t at = static_cast<std::uint32_t>(this->m_packed.size());
    // An empty type has no pages: every entity shares one instance.
    if constexpr (kStoresValues) {
      if (at / kPageSize >= m_pages.size()) {
        m_pages.push_back(std::allocator<T>{}.allocate(kPageSize));
      }
    }
    T* place = slot(at);
    if constexpr (std::is_aggregate_v<T>) {
      std::construct_at(place, T{std::forward<Args>(args)...});
    } else {
      std::construct_at(place, std::forward<Args>(args)...);
    }
    this->pushEntity(entity);
    this->m_onConstruct.publish(registry, entity);
    return *slot(at);
  }

  // Replaces the component (publishing update); the entity must have one.
  template <typename... Args>
  T& replace(typename Base::Registry& registry, Entity entity, Args&&... args) {
    T& current = get(entity);
    if constexpr (std::is_aggregate_v<T>) {
      current = T{std::forward<Args>(args)...};
    } else {
      current = T(std::forward<Args>(args)...);
    }
    this->m_onUpdate.publish(registry, entity);
    return get(entity);
  }

private:
  T* slot(std::uint32_t at) noexcept {
    if constexpr (kStoresValues) {
      return m_pages[at / kPageSize] + at % kPageSize;
    } else {
      static T instance;
      return &instance;
    }
  }

  void moveComponent(std::uint32_t from, std::uint32_t to) noexcept override {
    if constexpr (kStoresValues) {
      if (from != to) {
        *slot(to) = std::move(*slot(from));
      }
      std::destroy_at(slot(from));
    }
  }

  std::vector<T*> m_pages;
};

// Typed objects kept by a registry, one per type.
class SparseContext {
public:
  SparseContext() = default;
  SparseContext(const SparseContext&) = delete;
  SparseContext& operator=(const SparseContext&) = delete;

  ~SparseContext() {
    while (!m_entries.empty()) {
      m_entries.pop_back();
    }
  }

  // Creates the object of type T; there must be none yet.
  template <typename T, typename... Args>
  T& emplace(Args&&... args) {
    FYRNE_ASSERT(find<T>() == nullptr, "the context holds an object of this type already");
    Holder holder(nullptr, [](void* held) { delete static_cast<T*>(held); });
    if constexpr (std::is_aggregate_v<T>) {
      holder.reset(new T{std::forward<Args>(args)...});
    } else {
      holder.reset(new T(std::forward<Args>(args)...));
    }
    auto* object = static_cast<T*>(holder.get());
    m_entries.push_back(Entry{key<T>(), std::move(holder)});
    return *object;
  }

  template <typename T>
  T* find() noexcept {
    for (auto& entry : m_entries) {
      if (entry.key == key<T>()) {
        return static_cast<T*>(entry.object.get());
      }
    }
    return nullptr;
  }

  template <typename T>
  const T* find() const noexcept {
    return const_cast<SparseContext*>(this)->find<T>();
  }

  template <typename T>
  T& get() {
    T* object = find<T>();
    FYRNE_ASSERT(object != nullptr, "the context holds no object of this type");
    return *object;
  }

  template <typename T>
  bool contains() const noexcept {
    return find<T>() != nullptr;
  }

  // Destroys the object of type T; false when there is none.
  template <typename T>
  bool erase() {
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [](const Entry& entry) { return entry.key == key<T>(); });
    if (it == m_entries.end()) {
      return false;
    }
    m_entries.erase(it);
    return true;
  }

private:
  using Holder = std::unique_ptr<void, void (*)(void*)>;
  struct Entry {
    const void* key;
    Holder object;
  };

  template <typename T>
  static const void* key() noexcept {
    static const char tag = 0;
    return &tag;
  }

  std::vector<Entry> m_entries;  // oldest first
};

template <typename Entity, typename... Components>
class SparseView;

// The component types a view leaves out: `registry.view<A, B>(sparseExclude<C, D>)`.
template <typename... T>
struct SparseExcludeList {};
template <typename... T>
inline constexpr SparseExcludeList<T...> sparseExclude{};

template <typename Entity>
class SparseRegistry {
  using Traits = SparseEntityTraits;

public:
  using entity_type = Entity;
  using PoolBase = SparsePoolBase<Entity>;
  template <typename T>
  using Pool = SparsePool<Entity, std::remove_const_t<T>>;
  using SinkType = Sink<void(SparseRegistry&, Entity)>;

  static constexpr Entity kNull = static_cast<Entity>(Traits::kNull);

  SparseRegistry() = default;
  SparseRegistry(const SparseRegistry&) = delete;
  SparseRegistry& operator=(const SparseRegistry&) = delete;

  // Components go before the context objects, with no signals published.
  ~SparseRegistry() {
    for (auto it = m_pools.rbegin(); it != m_pools.rend(); ++it) {
      it->reset();
    }
  }

  static constexpr std::uint32_t index(Entity entity) noexcept { return Traits::index(static_cast<std::uint32_t>(entity)); }
  static constexpr std::uint32_t version(Entity entity) noexcept { return Traits::version(static_cast<std::uint32_t>(entity)); }

  // A new entity: a freed index (the most recently freed first) with its next version, or a
  // new index with version 0.
  Entity create() {
    if (!m_free.empty()) {
      const std::uint32_t index = m_free.back();
      m_free.pop_back();
      const auto entity = static_cast<Entity>(Traits::combine(index, Traits::version(static_cast<std::uint32_t>(m_slots[index]))));
      m_slots[index] = entity;
      return entity;
    }
    const auto index = static_cast<std::uint32_t>(m_slots.size());
    FYRNE_ASSERT(index < Traits::kIndexMask, "too many entities");
    const auto entity = static_cast<Entity>(Traits::combine(index, 0));
    m_slots.push_back(entity);
    return entity;
  }

  bool valid(Entity entity) const noexcept {
    const std::uint32_t at = index(entity);
    return entity != kNull && at < m_slots.size() && m_slots[at] == entity;
  }

  // Number of live entities.
  std::size_t alive() const noexcept { return m_slots.size() - m_free.size(); }

  // Removes every component of the entity (pools in reverse order of their creation in this
  // registry, each publishing destroy) and frees its index.
  void destroy(Entity entity) {
    FYRNE_ASSERT(valid(entity), "destroying an invalid entity");
    for (std::size_t at = m_creationOrder.size(); at > 0; --at) {
      m_creationOrder[at - 1]->remove(*this, entity);
    }
    const std::uint32_t at = index(entity);
    FYRNE_ASSERT(m_slots[at] == entity, "an entity was destroyed while it was being destroyed");
    // A dead slot keeps the next version under the null index, which no live handle carries.
    m_slots[at] = static_cast<Entity>(Traits::combine(Traits::kIndexMask, nextVersion(version(entity))));
    m_free.push_back(at);
  }

  template <typename T, typename... Args>
  decltype(auto) emplace(Entity entity, Args&&... args) {
    FYRNE_ASSERT(valid(entity), "emplace on an invalid entity");
    auto& pool = assure<T>();
    if constexpr (Pool<T>::kStoresValues) {
      return pool.add(*this, entity, std::forward<Args>(args)...);
    } else {
      if (pool.contains(entity)) {
        pool.onUpdate().publish(*this, entity);
      } else {
        pool.add(*this, entity);
      }
    }
  }

  template <typename T, typename... Args>
  decltype(auto) replace(Entity entity, Args&&... args) {
    auto& pool = assure<T>();
    if constexpr (Pool<T>::kStoresValues) {
      return pool.replace(*this, entity, std::forward<Args>(args)...);
    } else {
      FYRNE_ASSERT(pool.contains(entity), "the entity has no such component");
      pool.onUpdate().publish(*this, entity);
    }
  }

  template <typename T, typename... Args>
  decltype(auto) emplace_or_replace(Entity entity, Args&&... args) {
    if (any_of<T>(entity)) {
      return replace<T>(entity, std::forward<Args>(args)...);
    }
    return emplace<T>(entity, std::forward<Args>(args)...);
  }

  // The component, added from `args` when missing (no update is published when present).
  template <typename T, typename... Args>
    requires Pool<T>::kStoresValues
  T& get_or_emplace(Entity entity, Args&&... args) {
    auto& pool = assure<T>();
    if (T* present = pool.tryGet(entity)) {
      return *present;
    }
    FYRNE_ASSERT(valid(entity), "emplace on an invalid entity");
    return pool.add(*this, entity, std::forward<Args>(args)...);
  }

  template <typename T>
    requires Pool<T>::kStoresValues
  T& get(Entity entity) {
    auto* pool = find<T>();
    FYRNE_ASSERT(pool != nullptr, "the entity has no such component");
    return pool->get(entity);
  }

  template <typename T>
    requires Pool<T>::kStoresValues
  const T& get(Entity entity) const {
    return const_cast<SparseRegistry*>(this)->get<T>(entity);
  }

  template <typename T>
    requires Pool<T>::kStoresValues
  T* try_get(Entity entity) {
    auto* pool = find<T>();
    return pool != nullptr ? pool->tryGet(entity) : nullptr;
  }

  template <typename T>
    requires Pool<T>::kStoresValues
  const T* try_get(Entity entity) const {
    return const_cast<SparseRegistry*>(this)->try_get<T>(entity);
  }

  template <typename... T>
  bool any_of(Entity entity) const {
    return (has<T>(entity) || ...);
  }

  // Removes the components the entity has (each publishing destroy); the number removed.
  template <typename... T>
  std::size_t remove(Entity entity) {
    std::size_t removed = 0;
    ((removed += removeOne<T>(entity) ? 1 : 0), ...);
    return removed;
  }

  // The pool of T, created on first use.
  template <typename T>
  Pool<T>& storage() {
    return assure<T>();
  }

  // Removes T from every entity that has it, the last packed first, each publishing destroy.
  template <typename T>
  void clear() {
    auto* pool = find<T>();
    if (pool == nullptr) {
      return;
    }
    while (!pool->empty()) {
      pool->remove(*this, pool->data()[pool->size() - 1]);
    }
  }

  template <typename T>
  SinkType on_construct() {
    return SinkType{assure<T>().onConstruct()};
  }
  template <typename T>
  SinkType on_update() {
    return SinkType{assure<T>().onUpdate()};
  }
  template <typename T>
  SinkType on_destroy() {
    return SinkType{assure<T>().onDestroy()};
  }

  // Entities with all of the component types and none of the excluded ones.
  template <typename... T, typename... X>
    requires(sizeof...(T) >= 1)
  SparseView<Entity, T...> view(SparseExcludeList<X...> = {}) {
    return SparseView<Entity, T...>{{&assure<T>()...}, {&assure<X>()...}};
  }

  SparseContext& ctx() noexcept { return m_context; }
  const SparseContext& ctx() const noexcept { return m_context; }

private:
  static constexpr std::uint32_t nextVersion(std::uint32_t version) noexcept {
    return (version + 1) & Traits::kVersionMask;
  }

  template <typename T>
  Pool<T>* find() const noexcept {
    const std::size_t id = detail::sparsePoolId<std::remove_const_t<T>>();
    return id < m_pools.size() ? static_cast<Pool<T>*>(m_pools[id].get()) : nullptr;
  }

  template <typename T>
  Pool<T>& assure() {
    const std::size_t id = detail::sparsePoolId<std::remove_const_t<T>>();
    if (id >= m_pools.size()) {
      m_pools.resize(id + 1);
    }
    if (!m_pools[id]) {
      m_pools[id] = std::make_unique<Pool<T>>();
      m_creationOrder.push_back(m_pools[id].get());
    }
    return static_cast<Pool<T>&>(*m_pools[id]);
  }

  template <typename T>
  bool has(Entity entity) const noexcept {
    const auto* pool = find<T>();
    return pool != nullptr && pool->contains(entity);
  }

  template <typename T>
  bool removeOne(Entity entity) {
    auto* pool = find<T>();
    return pool != nullptr && pool->remove(*this, entity);
  }

  // Entity per index: the live entity, or for a freed index its next version under the null
  // index.
  std::vector<Entity> m_slots;
  std::vector<std::uint32_t> m_free;  // freed indices, reused last first
  std::vector<std::unique_ptr<PoolBase>> m_pools;  // by component type id
  std::vector<PoolBase*> m_creationOrder;          // the pools in the order this registry made them
  SparseContext m_context;
};

// The entities that have every one of the components and none of the excluded ones, led by
// the smallest included pool and visited from its last packed entity to its first.
template <typename Entity, typename... Components>
class SparseView {
  using Registry = SparseRegistry<Entity>;
  using PoolBase = SparsePoolBase<Entity>;

public:
  // At most this many excluded pools.
  static constexpr std::size_t kMaxExcluded = 6;

  SparseView(std::array<PoolBase*, sizeof...(Components)> pools, std::initializer_list<PoolBase*> excluded) noexcept
      : m_pools(pools) {
    FYRNE_ASSERT(excluded.size() <= kMaxExcluded, "too many excluded pools");
    for (PoolBase* pool : excluded) {
      m_excluded[m_excludedCount++] = pool;
    }
    for (auto* pool : m_pools) {
      if (m_lead == nullptr || pool->size() < m_lead->size()) {
        m_lead = pool;
      }
    }
  }

  // Calls f(entity) for each entity; f may remove components of the visited entity.
  template <typename F>
  void each(F&& f) const {
    for (std::size_t at = m_lead->size(); at > 0; --at) {
      if (at > m_lead->size()) {
        continue;  // the visit removed more than the visited entity
      }
      const Entity entity = m_lead->data()[at - 1];
      if (contains(entity)) {
        f(entity);
      }
    }
  }

  // Whether the entity has every component and none of the excluded ones.
  bool contains(Entity entity) const noexcept {
    return std::all_of(m_pools.begin(), m_pools.end(), [&](const PoolBase* pool) { return pool->contains(entity); }) &&
           std::none_of(m_excluded.begin(), m_excluded.begin() + m_excludedCount,
                        [&](const PoolBase* pool) { return pool->contains(entity); });
  }

  // The additions and removals of all its pools, included and excluded, so far: while it stays
  // the same, the same entities pass.
  std::uint64_t changes() const noexcept {
    std::uint64_t sum = 0;
    for (const PoolBase* pool : m_pools) {
      sum += pool->changes();
    }
    for (std::size_t at = 0; at < m_excludedCount; ++at) {
      sum += m_excluded[at]->changes();
    }
    return sum;
  }

  // Whether no entity passes; walks the lead pool.
  bool empty() const noexcept {
    for (const Entity entity : *m_lead) {
      if (contains(entity)) {
        return false;
      }
    }
    return true;
  }

  template <typename T>
  T& get(Entity entity) const {
    return poolOf<T>()->get(entity);
  }

private:
  template <typename T>
  typename Registry::template Pool<T>* poolOf() const noexcept {
    constexpr std::size_t at = indexOf<T, Components...>();
    return static_cast<typename Registry::template Pool<T>*>(m_pools[at]);
  }

  template <typename T, typename First, typename... Rest>
  static constexpr std::size_t indexOf() noexcept {
    if constexpr (std::is_same_v<std::remove_const_t<T>, std::remove_const_t<First>>) {
      return 0;
    } else {
      return 1 + indexOf<T, Rest...>();
    }
  }

  std::array<PoolBase*, sizeof...(Components)> m_pools;
  std::array<PoolBase*, kMaxExcluded> m_excluded{};
  std::size_t m_excludedCount = 0;
  PoolBase* m_lead = nullptr;
};

}  // namespace fyrne
