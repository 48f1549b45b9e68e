// Storage snapshots: the members of fyrne::Serializer that save a storage into a document and
// load a document into a scratch storage.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "fyrne/Assert.h"
#include "fyrne/BinaryFormat.h"
#include "fyrne/ComponentData.h"
#include "fyrne/DenseMap.h"
#include "fyrne/DenseSet.h"
#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/Serializer.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"
#include "fyrne/detail/JsonNesting.h"
#include "fyrne/detail/JsonSnapshotSchema.h"
#include "fyrne/detail/PackedDocument.h"
#include "fyrne/detail/PackedWriter.h"
#include "fyrne/detail/ScratchStorage.h"
#include "fyrne/detail/SnapshotReadSplit.h"
#include "fyrne/detail/SortedMembers.h"
#include "fyrne/detail/ValueSerializer.h"
#include "fyrne/platform/Processors.h"

namespace fyrne {
namespace {

using Json = nlohmann::json;
using detail::JsonOptions;
using detail::JsonSnapshotSchema;
using EntitySchema = detail::JsonSnapshotSchema::EntitySchema;

constexpr const char* kEntitiesKey = "entities";

Json idNumber(EntityId entity) { return static_cast<std::uint32_t>(entity); }

bool isEmptyEntry(const Json& json) { return json.is_null() || ((json.is_object() || json.is_array()) && json.empty()); }

// An integer member read as a 32-bit id without casting: absent for other kinds and for
// numbers outside 0 to 2^32-1.
template <typename J>
std::optional<std::uint32_t> readId(const J& number) {
  if (number.is_number_unsigned()) {
    const auto value = number.template get<unsigned long long>();
    if (value <= std::numeric_limits<std::uint32_t>::max()) {
      return static_cast<std::uint32_t>(value);
    }
  } else if (number.is_number_integer()) {
    const auto value = number.template get<long long>();
    if (value >= 0 && value <= std::numeric_limits<std::uint32_t>::max()) {
      return static_cast<std::uint32_t>(value);
    }
  }
  return std::nullopt;
}

// ---- saving ---------------------------------------------------------------------------------------

Result<Json> entitiesToJson(const Storage& storage, EntityId parent, const JsonOptions& options,
                            const EntitySchema& archetype);

Result<Json> entityToJson(const Storage& storage, EntityId entity, const JsonOptions& options,
                          const EntitySchema& archetype) {
  const detail::NestingLevel level;
  if (level.tooDeep()) {
    return detail::nestingError();
  }
  Json result = Json::object();
  if (options.annotated) {
    result["e"] = idNumber(entity);
    result["a"] = idNumber(storage.getParent(entity));
  }
  Json components = Json::array();
  for (TypeId typeId : storage.getTypes(entity)) {
    const TypeInfo& type = TypeDb::instance().getType(typeId);
    if (type.isTransient() && !options.includeHidden) {
      continue;
    }
    if (!archetype.allowAll && !archetype.declares(typeId)) {
      continue;
    }
    Result<ComponentData<>> component = storage.get(entity, typeId);
    if (!component) {
      return Error("Failed to retrieve component {} from entity {}", type.name, static_cast<std::uint32_t>(entity));
    }
    Result<Json> written = detail::recordToJson(*component->data(), options);
    if (!written) {
      return written.error();
    }
    if (options.annotated) {
      components.push_back(std::move(*written));
    } else {
      result[std::string(archetype.componentKey(typeId))] = std::move(*written);
    }
  }
  if (options.annotated) {
    result["c"] = std::move(components);
  }
  if (storage.count(entity, TypeId{0}) != 0 && archetype.childArchetype) {
    const EntitySchema* childArchetype = options.schema->findArchetype(*archetype.childArchetype);
    if (childArchetype == nullptr) {
      return "Archetype not found in schema";
    }
    Result<Json> children = entitiesToJson(storage, entity, options, *childArchetype);
    if (!children) {
      return children.error();
    }
    const std::string key(options.annotated ? kEntitiesKey : archetype.childrenKey.value_or(kEntitiesKey));
    result[key] = std::move(*children);
  }
  return result;
}

// The entities of the storage's view of the parent's children, in view order; entities that
// come out empty are left out.
Result<Json> entitiesToJson(const Storage& storage, EntityId parent, const JsonOptions& options,
                            const EntitySchema& archetype) {
  Json result = Json::array();
  const auto view = storage.view(parent, TypeId{0}, detail::ViewFlavour<0>{});
  for (auto position = view->begin(); position->current() != nullptr; position->advance()) {
    Result<Json> entity = entityToJson(storage, *position->current(), options, archetype);
    if (!entity) {
      return entity.error();
    }
    if (!isEmptyEntry(*entity)) {
      result.push_back(std::move(*entity));
    }
  }
  return result;
}

// ---- saving as MessagePack ------------------------------------------------------------------------
// The plain form written straight as MessagePack, member for member what entityToJson and
// entitiesToJson build. Every function returns false where the document must be built instead:
// on any failure (the document then gives the error) and where the document would nest too
// deeply.

// A member of an entity's object: a component, or the list of children (type 0).
struct PackedMember {
  std::string_view key;
  TypeId type;
};

// The members entityToJson writes for the entity, ascending by key.
bool entityMembers(const Storage& storage, EntityId entity, const JsonOptions& options,
                   const EntitySchema& archetype, std::vector<PackedMember>& members) {
  for (TypeId typeId : storage.getTypes(entity)) {
    const TypeInfo& type = TypeDb::instance().getType(typeId);
    if ((type.isTransient() && !options.includeHidden) || (!archetype.allowAll && !archetype.declares(typeId))) {
      continue;
    }
    members.push_back({archetype.componentKey(typeId), typeId});
  }
  if (storage.count(entity, TypeId{0}) != 0 && archetype.childArchetype) {
    members.push_back({archetype.childrenKey.value_or(kEntitiesKey), TypeId{0}});
  }
  const auto byKey = [](const PackedMember& left, const PackedMember& right) { return left.key < right.key; };
  std::sort(members.begin(), members.end(), byKey);
  // Two members under one key (a component key that is also the children's key): left to the
  // document, where the later one wins.
  return std::adjacent_find(members.begin(), members.end(), [](const PackedMember& left, const PackedMember& right) {
           return left.key == right.key;
         }) == members.end();
}

bool entitiesToPacked(const Storage& storage, EntityId parent, const JsonOptions& options,
                      const EntitySchema& archetype, detail::PackedWriter& out, std::size_t depth);

bool entityToPacked(const Storage& storage, EntityId entity, const JsonOptions& options, const EntitySchema& archetype,
                    const std::vector<PackedMember>& members, detail::PackedWriter& out, std::size_t depth) {
  const detail::NestingLevel level;
  if (level.tooDeep() || depth > detail::kMaxJsonNesting) {
    return false;
  }
  out.mapHeader(members.size());
  for (const PackedMember& member : members) {
    out.text(member.key);
    if (member.type != TypeId{0}) {
      Result<ComponentData<>> component = storage.get(entity, member.type);
      if (!component || !detail::recordToPacked(*component->data(), options, out, depth + 1)) {
        return false;
      }
      continue;
    }
    const EntitySchema* childArchetype = options.schema->findArchetype(*archetype.childArchetype);
    if (childArchetype == nullptr || !entitiesToPacked(storage, entity, options, *childArchetype, out, depth + 1)) {
      return false;
    }
  }
  return true;
}

// The children in view order; those without members (empty objects) are left out.
bool entitiesToPacked(const Storage& storage, EntityId parent, const JsonOptions& options,
                      const EntitySchema& archetype, detail::PackedWriter& out, std::size_t depth) {
  if (depth > detail::kMaxJsonNesting) {
    return false;
  }
  std::vector<std::pair<EntityId, std::vector<PackedMember>>> entities;
  const auto view = storage.view(parent, TypeId{0}, detail::ViewFlavour<0>{});
  for (auto position = view->begin(); position->current() != nullptr; position->advance()) {
    std::vector<PackedMember> members;
    if (!entityMembers(storage, *position->current(), options, archetype, members)) {
      return false;
    }
    if (!members.empty()) {
      entities.emplace_back(*position->current(), std::move(members));
    }
  }
  out.arrayHeader(entities.size());
  for (const auto& [entity, members] : entities) {
    if (!entityToPacked(storage, entity, options, archetype, members, out, depth + 1)) {
      return false;
    }
  }
  return true;
}

// ---- loading --------------------------------------------------------------------------------------

// The declared component types of archetypes (required ones first) with their keys, looked up
// once per archetype instead of once per entity.
class DeclaredKeys {
public:
  struct List {
    std::vector<std::pair<TypeId, std::string_view>> keys;  // in the declared order
    // The keys ascending by key, with their positions in `keys`.
    std::vector<detail::SoughtKey> byKey;
  };

  const List& of(const EntitySchema& archetype) {
    // Siblings share their archetype: the last one asked for is mostly asked for again.
    if (m_last != nullptr && m_lastArchetype == &archetype) {
      return *m_last;
    }
    auto [entry, added] = m_lists.try_emplace(&archetype);
    List& list = entry->second;
    if (added) {
      for (const TypeSet* declared : {&archetype.requiredTypes, &archetype.optionalTypes}) {
        for (TypeId typeId : declared->types) {
          list.keys.emplace_back(typeId, archetype.componentKey(typeId));
        }
      }
      std::vector<std::uint32_t> order(list.keys.size());
      for (std::uint32_t position = 0; position < order.size(); ++position) {
        order[position] = position;
      }
      std::stable_sort(order.begin(), order.end(), [&list](std::uint32_t left, std::uint32_t right) {
        return list.keys[left].second < list.keys[right].second;
      });
      for (std::uint32_t position : order) {
        const std::string_view key = list.keys[position].second;
        list.byKey.push_back({position, key, !list.byKey.empty() && list.byKey.back().key == key});
      }
    }
    m_lastArchetype = &archetype;
    m_last = &list;
    return list;
  }

private:
  DenseMap<const EntitySchema*, List> m_lists;
  // The list handed out last; valid until the next list is added.
  const EntitySchema* m_lastArchetype = nullptr;
  const List* m_last = nullptr;
};

// The members of a plain-form entity that hold declared components, in the declared order.
template <typename J>
using DeclaredMembers =
    boost::container::small_vector<std::pair<TypeId, decltype(std::declval<const J&>().end())>, 8>;

// Every declared key's member found in one walk over the object's members, which ascend by key
// in both document forms, beside the keys in their order.
template <typename J>
void findDeclaredMembers(const J& json, const DeclaredKeys::List& declared, DeclaredMembers<J>& members,
                         TypeSet& present) {
  const auto end = json.end();
  boost::container::small_vector<decltype(json.end()), 8> found(declared.keys.size(), end);
  detail::findSortedMembers(json, std::span<const detail::SoughtKey>(declared.byKey), found);
  for (std::size_t position = 0; position < found.size(); ++position) {
    if (found[position] == end) {
      continue;
    }
    const TypeId typeId = declared.keys[position].first;
    members.emplace_back(typeId, found[position]);
    if (!present.has(typeId)) {
      present.add(typeId);
    }
  }
}

// Whether an entity with the present component types is read; the others are skipped. An entity
// without components is skipped, except where every entity was written with its id (annotated,
// allow-all): there it may be the parent of the entities below it.
bool fitsArchetype(const TypeSet& present, const EntitySchema& archetype, bool annotated) {
  if (present.types.empty() && !(annotated && archetype.allowAll)) {
    return false;
  }
  if (!archetype.requiredTypes.types.empty()) {
    return present.hasAll(archetype.requiredTypes);
  }
  if (!archetype.allowAll && !archetype.optionalTypes.types.empty()) {
    bool any = false;
    for (TypeId typeId : present.types) {
      any = any || archetype.optionalTypes.has(typeId);
    }
    return any;
  }
  return true;
}

// A plain-form entity read without a storage: where its components' values lie, and whether it
// lists children, whose entries follow it (its subtree in document order).
struct PreparedEntity {
  const EntitySchema* childArchetype = nullptr;  // set where the entity lists children
  std::size_t listed = 0;                        // elements of the children's array
  std::size_t children = 0;                      // entries of direct children that follow
  std::uint32_t firstValue = 0;
  std::uint32_t values = 0;
  bool skipped = false;  // does not fit its archetype
};

// Entities read without a storage, in document order, with their components.
struct PreparedEntities {
  std::vector<PreparedEntity> entities;
  std::vector<ComponentData<>> values;
};

// Reads plain-form entities as SnapshotReader does, into prepared entries instead of a storage,
// so that several threads can read parts of one document. One per thread.
template <typename J>
class EntityPreparer {
public:
  EntityPreparer(const JsonOptions& options, const JsonSnapshotSchema& schema) : m_schema(schema), m_records(options) {}

  // Appends the entity and its subtree; false where reading it into a storage fails (or may:
  // the storage's own refusals show only when the entries are put into it).
  bool prepare(const J& json, const EntitySchema& archetype, PreparedEntities& out) {
    if (archetype.allowAll || !json.is_object()) {
      return false;
    }
    // One set for every entity read here, so that its list is allocated once.
    TypeSet& present = m_present;
    present.types.clear();
    DeclaredMembers<J> members;
    findDeclaredMembers(json, m_keys.of(archetype), members, present);
    const std::size_t index = out.entities.size();
    PreparedEntity& prepared = out.entities.emplace_back();
    if (!fitsArchetype(present, archetype, false)) {
      prepared.skipped = true;
      return true;
    }
    prepared.firstValue = static_cast<std::uint32_t>(out.values.size());
    prepared.values = static_cast<std::uint32_t>(members.size());
    for (const auto& [typeId, member] : members) {
      const TypeInfo& type = TypeDb::instance().getType(typeId);
      if (!type.isValid()) {
        return false;
      }
      Result<Any> value = m_records.read(*member, type);
      if (!value || value->empty()) {
        return false;
      }
      out.values.emplace_back(std::move(*value));
    }
    if (!archetype.childArchetype) {
      return true;
    }
    const EntitySchema* childArchetype = m_schema.findArchetype(*archetype.childArchetype);
    if (childArchetype == nullptr) {
      return false;
    }
    auto children = json.find(archetype.childrenKey.value_or(kEntitiesKey));
    if (children == json.end()) {
      return true;
    }
    if (!children->is_array()) {
      return false;
    }
    prepared.childArchetype = childArchetype;
    prepared.listed = children->size();
    for (const auto& child : *children) {
      if (!prepare(child, *childArchetype, out)) {
        return false;
      }
      ++out.entities[index].children;
    }
    return true;
  }

private:
  const JsonSnapshotSchema& m_schema;
  DeclaredKeys m_keys;
  detail::RecordReader<J> m_records;
  TypeSet m_present;
};

// Reads the entities of one document into a scratch storage. Annotated documents carry their
// own ids and parent links, which are checked before the storage sees them, so that a damaged
// document is refused instead of corrupting the storage:
// - ids lie between 1 and 0xFFFFFFFE (0 is no entity; after 0xFFFFFFFF the id counter would
//   wrap to 0) and are unique;
// - a nested entity names the entity it is nested in as its parent;
// - a top-level entity's parent is 0 or an entity outside the document (a saved subtree keeps
//   its parent link), never one of the document's own entities, which would close a cycle;
// - no two siblings share an index key.
template <typename J>
class SnapshotReader {
public:
  SnapshotReader(detail::ScratchStorage& storage, const JsonOptions& options, const JsonSnapshotSchema& schema)
      : m_storage(storage), m_options(options), m_schema(schema), m_records(options) {}

  // The entity and its children; 0 (success) when the entity does not fit the archetype.
  Result<EntityId> entityFromJson(const J& json, EntityId parent, const EntitySchema& archetype) {
    if (!m_options.annotated && archetype.allowAll) {
      return "Unserializing unannotated entities is not possible with a allow-all Archetype at this time";
    }
    if (!json.is_object()) {
      return "Invalid data, expected object";
    }
    std::optional<EntityId> storedId;
    EntityId storedParent{0};
    if (m_options.annotated) {
      auto id = json.find("e");
      auto parentId = json.find("a");
      if (id == json.end() || parentId == json.end() || !id->is_number_integer() || !parentId->is_number_integer()) {
        return "Invalid entity object";
      }
      Result<std::pair<EntityId, EntityId>> link = checkedLink(*id, *parentId, parent);
      if (!link) {
        return link.error();
      }
      storedId = link->first;
      storedParent = link->second;
    }

    TypeSet present;
    DeclaredMembers<J> members;
    if (m_options.annotated) {
      auto components = json.find("c");
      if (components == json.end() || !components->is_array()) {
        return "Invalid entity object, missing component array";
      }
      for (const auto& component : *components) {
        if (!component.is_object() || !component.contains("t") || !component.contains("v") ||
            !component["t"].is_number_integer() || !component["v"].is_number_integer()) {
          return "Invalid struct object";
        }
        const std::optional<std::uint32_t> typeId = readId(component["t"]);
        if (!typeId || *typeId == 0) {
          return "Unknown type";
        }
        if (!present.has(TypeId{*typeId})) {
          present.add(TypeId{*typeId});
        }
      }
    } else {
      // Each declared component's member, found once and read below in the same order.
      findDeclaredMembers(json, m_declaredKeys.of(archetype), members, present);
    }
    if (!fitsArchetype(present, archetype, m_options.annotated)) {
      return EntityId{0};
    }

    EntityId destEnt{0};
    detail::ScratchStorage* targetStorage = &m_storage;
    if (storedId) {
      if (targetStorage->contains(*storedId)) {
        return "Entity already exists in target storage";
      }
      if (!targetStorage->restoreEntity(*storedId, storedParent)) {
        return "Failed to import entity";
      }
      destEnt = *storedId;
    } else {
      destEnt = targetStorage->createChild(parent);
    }
    FYRNE_ASSERT(targetStorage->contains(destEnt));

    if (m_options.annotated) {
      for (const auto& component : json["c"]) {
        const TypeId typeId{component["t"].template get<std::uint32_t>()};
        if (!archetype.allowAll && !archetype.declares(typeId)) {
          continue;
        }
        Result<Nothing> added = addComponent(destEnt, component, TypeDb::instance().getType(typeId), true);
        if (!added) {
          return added.error();
        }
      }
    } else {
      for (const auto& [typeId, member] : members) {
        Result<Nothing> added = addComponent(destEnt, *member, TypeDb::instance().getType(typeId), false);
        if (!added) {
          return added.error();
        }
      }
    }

    if (archetype.childArchetype) {
      const EntitySchema* childArchetype = m_schema.findArchetype(*archetype.childArchetype);
      if (childArchetype == nullptr) {
        return "Archetype not found in schema";
      }
      const std::string key(m_options.annotated ? kEntitiesKey : archetype.childrenKey.value_or(kEntitiesKey));
      if (auto children = json.find(key); children != json.end()) {
        if (!children->is_array()) {
          return "Invalid data, expected array";
        }
        m_storage.reserveChildren(destEnt, children->size(), childArchetype->requiredTypes.types);
        if constexpr (std::is_same_v<J, detail::PackedValue>) {
          if (!m_options.annotated && children->extent() >= detail::kParallelReadNodes) {
            Result<Nothing> read = childrenInParallel(*children, destEnt, *childArchetype);
            if (!read) {
              return read.error();
            }
            return destEnt;
          }
        }
        for (const auto& child : *children) {
          Result<EntityId> read = entityFromJson(child, destEnt, *childArchetype);
          if (!read) {
            return read.error();
          }
        }
      }
    }
    return destEnt;
  }

private:
  // A run of consecutive children read by one thread.
  struct Chunk {
    PreparedEntities read;
    bool prepared = false;  // every child was read
    std::atomic<bool> done{false};
  };

  // The children of a large array of a plain-form entity: their values are read in chunks on
  // this thread and helper threads, and the entities go into the storage here, chunk by chunk
  // in document order, as soon as each chunk is read. A chunk that could not be read is read
  // again in order on this thread, which gives the error of reading the document in order.
  Result<Nothing> childrenInParallel(const J& children, EntityId parent, const EntitySchema& archetype) {
    constexpr std::uint32_t kChunkNodes = 4096;
    std::vector<std::pair<typename J::iterator, std::size_t>> bounds;
    std::uint32_t filled = kChunkNodes;
    for (auto position = children.begin(); position != children.end(); ++position) {
      if (filled >= kChunkNodes) {
        bounds.emplace_back(position, 0);
        filled = 0;
      }
      ++bounds.back().second;
      filled += (*position).extent();
    }
    const std::size_t count = bounds.size();
    const std::unique_ptr<Chunk[]> chunks(new Chunk[count]);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    auto prepareChunk = [&](EntityPreparer<J>& preparer, std::size_t index) {
      Chunk& chunk = chunks[index];
      try {
        auto position = bounds[index].first;
        chunk.prepared = true;
        // An entity holds a value or more (those of its subtree aside).
        chunk.read.entities.reserve(bounds[index].second);
        chunk.read.values.reserve(bounds[index].second);
        for (std::size_t n = 0; n < bounds[index].second && chunk.prepared; ++n, ++position) {
          chunk.prepared = preparer.prepare(*position, archetype, chunk.read);
        }
      } catch (...) {
        chunk.prepared = false;  // the reading in order meets the same exception
      }
      chunk.done.store(true, std::memory_order_release);
      chunk.done.notify_one();
    };
    auto help = [&] {
      EntityPreparer<J> preparer(m_options, m_schema);
      for (std::size_t index = next.fetch_add(1); index < count && !stop.load(std::memory_order_relaxed);
           index = next.fetch_add(1)) {
        prepareChunk(preparer, index);
      }
    };
    // Joins the helpers on every way out: they use this frame's chunks.
    struct Helpers {
      std::atomic<bool>& stop;
      std::vector<std::future<void>> running;
      ~Helpers() {
        stop.store(true, std::memory_order_relaxed);
        for (std::future<void>& helper : running) {
          helper.wait();
        }
      }
    } helpers{stop, {}};
    const std::size_t threads = std::min<std::size_t>({platform::availableProcessors(), 4, count});
    const std::size_t wanted = threads > 1 ? threads - 1 : 0;
    for (std::size_t n = 0; n < wanted; ++n) {
      try {
        helpers.running.push_back(std::async(std::launch::async, help));
      } catch (const std::system_error&) {
        break;  // fewer helpers; this thread reads what they leave
      }
    }

    EntityPreparer<J> own(m_options, m_schema);
    for (std::size_t index = 0; index < count; ++index) {
      Chunk& chunk = chunks[index];
      while (!chunk.done.load(std::memory_order_acquire)) {
        if (const std::size_t taken = next.fetch_add(1); taken < count) {
          prepareChunk(own, taken);
        } else {
          chunk.done.wait(false, std::memory_order_acquire);
        }
      }
      if (!chunk.prepared) {
        auto position = bounds[index].first;
        for (std::size_t n = 0; n < bounds[index].second; ++n, ++position) {
          Result<EntityId> read = entityFromJson(*position, parent, archetype);
          if (!read) {
            return read.error();
          }
        }
        continue;
      }
      for (std::size_t entry = 0; entry < chunk.read.entities.size();) {
        Result<Nothing> stored = storePrepared(chunk.read, entry, parent);
        if (!stored) {
          return stored.error();
        }
      }
      chunk.read = PreparedEntities();
    }
    return Nothing{};
  }

  // Puts the prepared entry at `next` and its subtree into the storage below the parent, as
  // entityFromJson would have; moves `next` past the subtree.
  Result<Nothing> storePrepared(PreparedEntities& read, std::size_t& next, EntityId parent) {
    const PreparedEntity& entity = read.entities[next++];
    if (entity.skipped) {
      return Nothing{};
    }
    // Refused when a sibling holds an index key of the entity: the storage could not index both.
    const EntityId destEnt =
        m_storage.createChildWith(parent, std::span(read.values).subspan(entity.firstValue, entity.values));
    if (destEnt == EntityId{0}) {
      return "Failed to import component";
    }
    if (entity.childArchetype != nullptr) {
      m_storage.reserveChildren(destEnt, entity.listed, entity.childArchetype->requiredTypes.types);
      for (std::size_t child = 0; child < entity.children; ++child) {
        Result<Nothing> stored = storePrepared(read, next, destEnt);
        if (!stored) {
          return stored.error();
        }
      }
    }
    return Nothing{};
  }

  // The stored id and parent of an annotated entity, checked as the class comment says.
  Result<std::pair<EntityId, EntityId>> checkedLink(const J& idMember, const J& parentMember,
                                                    EntityId enclosing) {
    const std::optional<std::uint32_t> id = readId(idMember);
    const std::optional<std::uint32_t> parentId = readId(parentMember);
    if (!id || !parentId || *id == 0 || *id == 0xFFFFFFFFU || *parentId == 0xFFFFFFFFU) {
      return "Invalid entity object";
    }
    const EntityId entity{*id};
    const EntityId parent{*parentId};
    if (m_outsideParents.contains(entity)) {
      return "Invalid entity object";  // an earlier top-level entity hangs below this one
    }
    if (enclosing != EntityId{0}) {
      if (parent != enclosing) {
        return "Invalid entity object";
      }
    } else if (parent != EntityId{0}) {
      if (parent == entity || m_storage.contains(parent)) {
        return "Invalid entity object";
      }
      m_outsideParents.insert(parent);
    }
    return std::pair{entity, parent};
  }

  // Reads one component with the record reader and puts it on the entity. Empty values are
  // skipped in the annotated form (types marked not serialized) and refused in the plain form.
  Result<Nothing> addComponent(EntityId entity, const J& json, const TypeInfo& type, bool skipEmpty) {
    if (!type.isValid()) {
      return "Unknown type";
    }
    Result<Any> value = m_records.read(json, type);
    if (!value) {
      return value.error();
    }
    if (value->empty()) {
      if (skipEmpty) {
        return Nothing{};
      }
      return "Failed to import component";
    }
    // Refused too when a sibling holds its index key: the storage could not index both.
    if (!m_storage.restoreComponent(entity, ComponentData<>(std::move(*value)))) {
      return "Failed to import component";
    }
    return Nothing{};
  }

  detail::ScratchStorage& m_storage;
  const JsonOptions& m_options;
  const JsonSnapshotSchema& m_schema;
  // Parents named by top-level entities; none of them may turn up in the document.
  DenseSet<EntityId> m_outsideParents;
  DeclaredKeys m_declaredKeys;
  detail::RecordReader<J> m_records;
};

}  // namespace

JsonSnapshotSchema& Serializer::universalSchema() {
  static JsonSnapshotSchema schema = [] {
    JsonSnapshotSchema universal;
    universal.name = "Universal Snapshot";
    universal.title = "Snapshot of all types and entities";
    EntitySchema& entity = universal.addArchetype("entity");
    entity.allowAll = true;
    entity.childArchetype = "entity";
    entity.childrenKey = kEntitiesKey;
    universal.setRootArchetype(entity);
    return universal;
  }();
  return schema;
}

Result<std::unique_ptr<Json>> Serializer::saveSnapshot(const Storage& storage, EntityId root,
                                                       const JsonSnapshotSchema& schema) const {
  if (!schema.rootArchetype) {
    return "Schema does not declare a root entity archetype";
  }
  JsonOptions settings = options();
  settings.schema = &schema;
  auto document = std::make_unique<Json>(settings.annotated ? detail::makeDocumentHeader() : Json());
  if (root != EntityId{0}) {
    Result<Json> entity = entityToJson(storage, root, settings, *schema.rootArchetype);
    if (!entity) {
      return entity.error();
    }
    if (settings.annotated) {
      (*document)["entity"] = std::move(*entity);
    } else {
      *document = std::move(*entity);
    }
  } else {
    Result<Json> entities = entitiesToJson(storage, EntityId{0}, settings, *schema.rootArchetype);
    if (!entities) {
      return entities.error();
    }
    if (settings.annotated) {
      (*document)[kEntitiesKey] = std::move(*entities);
    } else {
      *document = std::move(*entities);
    }
  }
  if (detail::nestsTooDeep(*document)) {
    return detail::nestingError();
  }
  return document;
}

Result<std::vector<std::uint8_t>> Serializer::encodeSnapshot(const Storage& storage, EntityId root,
                                                            const JsonSnapshotSchema& schema, int format,
                                                            std::size_t expectedSize) const {
  JsonOptions settings = options();
  settings.schema = &schema;
  if (format == BinaryFormat::kMessagePack && !settings.annotated && schema.rootArchetype) {
    std::vector<std::uint8_t> bytes;
    // A little over the expected size, so a document that grew somewhat still fits.
    bytes.reserve(expectedSize + expectedSize / 8);
    detail::PackedWriter out(bytes);
    bool written = false;
    if (root != EntityId{0}) {
      std::vector<PackedMember> members;
      written = entityMembers(storage, root, settings, *schema.rootArchetype, members) &&
                entityToPacked(storage, root, settings, *schema.rootArchetype, members, out, 1);
    } else {
      written = entitiesToPacked(storage, EntityId{0}, settings, *schema.rootArchetype, out, 1);
    }
    if (written) {
      return bytes;
    }
  }
  Result<std::unique_ptr<Json>> document = saveSnapshot(storage, root, schema);
  if (!document) {
    return document.error();
  }
  return encodeBinary(*document, format);
}

namespace {

// The entities of a whole document, as loadSnapshot reads them, into the storage.
template <typename J>
Result<Nothing> readDocument(const J& json, const JsonOptions& settings, const JsonSnapshotSchema& schema,
                             detail::ScratchStorage& storage) {
  SnapshotReader<J> reader(storage, settings, schema);
  const EntitySchema& root = *schema.rootArchetype;
  try {
    auto readList = [&](const J& list) -> Result<Nothing> {
      for (const auto& element : list) {
        Result<EntityId> read = reader.entityFromJson(element, EntityId{0}, root);
        if (!read) {
          return read.error();
        }
      }
      return Nothing{};
    };
    Result<Nothing> read = Nothing{};
    if (settings.annotated) {
      auto entities = json.find(kEntitiesKey);
      auto entity = json.find("entity");
      if (detail::hasDocumentHeader(json) && entities != json.end() && entities->is_array()) {
        read = readList(*entities);
      } else if (detail::hasDocumentHeader(json) && entity != json.end() && entity->is_object()) {
        read = reader.entityFromJson(*entity, EntityId{0}, root);
      } else {
        return "Snapshot container mismatch";
      }
    } else if (json.is_array()) {
      read = readList(json);
    } else if (json.is_object()) {
      read = reader.entityFromJson(json, EntityId{0}, root);
    } else {
      return "Invalid data, expected array or ob";
    }
    return read;
  } catch (const Json::exception& exception) {
    return Error(std::string(exception.what()));
  }
}

}  // namespace

Result<std::unique_ptr<detail::ScratchStorage>> Serializer::loadSnapshot(const std::unique_ptr<Json>& document,
                                                                         const JsonSnapshotSchema& schema) const {
  FYRNE_ASSERT(document != nullptr);
  if (!schema.rootArchetype) {
    return "Schema does not declare a root entity archetype";
  }
  if (detail::nestsTooDeep(*document)) {
    return detail::nestingError();
  }
  JsonOptions settings = options();
  settings.schema = &schema;
  auto storage = std::make_unique<detail::ScratchStorage>();
  Result<Nothing> read = readDocument(*document, settings, schema, *storage);
  if (!read) {
    return read.error();
  }
  return storage;
}

Result<std::unique_ptr<detail::ScratchStorage>> Serializer::loadSnapshot(std::span<const std::uint8_t> messagePack,
                                                                         const JsonSnapshotSchema& schema) const {
  if (schema.rootArchetype) {
    if (const std::unique_ptr<detail::PackedDocument> packed = detail::PackedDocument::index(messagePack)) {
      JsonOptions settings = options();
      settings.schema = &schema;
      auto storage = std::make_unique<detail::ScratchStorage>();
      if (readDocument(packed->root(), settings, schema, *storage)) {
        return storage;
      }
    }
  }
  // What the index does not take and every failure go through the library's document, which
  // gives the result or the error.
  Result<std::unique_ptr<Json>> document = decodeBinary(messagePack, BinaryFormat::kMessagePack);
  if (!document) {
    return document.error();
  }
  return loadSnapshot(*document, schema);
}

Result<std::string> Serializer::storageToText(const Storage& storage) {
  Serializer serializer;
  serializer.mode = kAnnotated;
  Result<std::unique_ptr<Json>> document = serializer.saveSnapshot(storage, EntityId{0}, universalSchema());
  if (!document) {
    return document.error();
  }
  return dumpJson(*document, true);
}

Result<std::unique_ptr<detail::ScratchStorage>> Serializer::storageFromText(std::string_view text) {
  Result<std::unique_ptr<Json>> document = parseJson(text);
  if (!document) {
    return document.error();
  }
  Serializer serializer;
  serializer.mode = kAnnotated;
  serializer.missingFields = kIgnore;
  return serializer.loadSnapshot(*document, universalSchema());
}

}  // namespace fyrne
