#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fyrne/ComponentData.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/detail/BasicStorage.h"
#include "TypeDbFixture.h"

namespace fyrne::testing {

// ---- component types of the storage tests ----------------------------------------------------

struct Position {
  int x = 0;
  int y = 0;
};

// Keyed by its name: no two siblings may carry the same name.
struct Named {
  std::string name;
  int rank = 0;
};

// Keyed by a 64-bit number, so that keys of other number types are converted on lookup.
struct Serial {
  long long number = 0;
};

// Its value is kept within 1..4 by a field constraint; its cap is read-only.
struct Level {
  int value = 1;
  int cap = 4;
};

struct Note {
  std::optional<std::string> text;
};

struct Marker {};

// A component type no test registers.
struct Unregistered {
  int value = 0;
};

inline void clampLevel(int& value) { value = std::clamp(value, 1, 4); }

struct StorageTestModule {};

using MainStorage = detail::BasicStorage<detail::StorageSignalProvider, CriticalSection>;
using UnlockedStorage = detail::BasicStorage<detail::DummyStorageSignalProvider, DummyCriticalSection>;

template <typename T>
TypeId typeIdOf() {
  return typeInfo<T>().id;
}

// A fresh type database with the core value types and the component types above.
class StorageTypesTest : public TypeDbTest {
protected:
  void SetUp() override {
    TypeDbTest::SetUp();
    bindCore();
    db().bindModule<StorageTestModule>("storagetest", [](TypeDb& typeDb) {
      typeDb.registerModel<Position>("Position", [](TypeBuilder<Position>& t) {
        t.bindField<&Position::x>("x");
        t.bindField<&Position::y>("y");
      });
      typeDb.registerModel<Named>("Named", [](TypeBuilder<Named>& t) {
        t.bindField<&Named::name>("name", FieldOptions::kIndex);
        t.bindField<&Named::rank>("rank");
      });
      typeDb.registerModel<Serial>("Serial", [](TypeBuilder<Serial>& t) {
        t.bindField<&Serial::number>("number", FieldOptions::kIndex);
      });
      typeDb.registerModel<Level>("Level", [](TypeBuilder<Level>& t) {
        t.bindConstrainedField<&Level::value, &clampLevel>("value");
        t.bindField<&Level::cap>("cap", FieldOptions::kReadOnly);
      });
      typeDb.registerModel<Note>("Note", [](TypeBuilder<Note>& t) { t.bindField<&Note::text>("text"); });
      typeDb.registerModel<Marker>("Marker");
    });
  }

  static const FieldInfo& field(const TypeInfo& type, std::string_view name) { return type.getField(name); }
};

// Checks a visit of the parent's children with `type`, reading `reads`, against a view and a get
// per child and type: the same children, each once, each component the stored one (the same
// shared value), null where get finds none.
inline void expectVisitMatchesReads(const Storage& storage, EntityId parent, TypeId type,
                                    const std::vector<TypeId>& reads) {
  std::vector<EntityId> visited;
  storage.forEachChild(parent, type, reads, [&](EntityId child, const ComponentData<>* const* components) {
    visited.push_back(child);
    for (std::size_t i = 0; i < reads.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "child " << static_cast<unsigned>(child) << ", read " << i);
      const Result<ComponentData<>> stored = storage.get(child, reads[i]);
      ASSERT_EQ(components[i] != nullptr, stored.hasValue());
      if (stored) {
        EXPECT_EQ(components[i]->data(), stored->data());
      }
    }
  });
  std::vector<EntityId> viewed;
  const auto view = storage.view(parent, type, detail::ViewFlavour<1>{});
  for (auto it = view->begin(); it->current() != nullptr; it->advance()) {
    viewed.push_back(*it->current());
  }
  std::sort(visited.begin(), visited.end());
  std::sort(viewed.begin(), viewed.end());
  EXPECT_EQ(visited, viewed);
}

// Checks a visit of the parent's children in parts against one visitChildren() pass: the parts
// in part order give the same children in the same order with the same component values, and
// part 0 comes from the calling thread. Returns the number of parts that held children.
inline std::size_t expectPartsMatchVisit(const Storage& storage, EntityId parent, TypeId type,
                                         const std::vector<TypeId>& reads) {
  using Child = std::pair<EntityId, std::vector<const Any*>>;
  const auto childOf = [&reads](EntityId entity, const ComponentData<>* const* components) {
    Child child{entity, {}};
    for (std::size_t i = 0; i < reads.size(); ++i) {
      child.second.push_back(components[i] != nullptr ? components[i]->data() : nullptr);
    }
    return child;
  };
  std::vector<Child> whole;
  storage.forEachChild(parent, type, reads, [&](EntityId entity, const ComponentData<>* const* components) {
    whole.push_back(childOf(entity, components));
  });
  std::array<std::vector<Child>, Storage::kMaxVisitParts> parts;
  std::array<std::vector<std::thread::id>, Storage::kMaxVisitParts> threads;  // of each child
  storage.forEachChildInParts(parent, type, reads, Storage::kMaxVisitParts,
                              [&](std::size_t part, EntityId entity, const ComponentData<>* const* components) {
                                parts.at(part).push_back(childOf(entity, components));
                                threads[part].push_back(std::this_thread::get_id());
                              });
  std::vector<Child> joined;
  std::size_t used = 0;
  for (std::size_t part = 0; part < parts.size(); ++part) {
    joined.insert(joined.end(), parts[part].begin(), parts[part].end());
    used += parts[part].empty() ? 0 : 1;
  }
  EXPECT_EQ(std::count(threads[0].begin(), threads[0].end(), std::this_thread::get_id()),
            static_cast<std::ptrdiff_t>(threads[0].size()))
      << "part 0 on the calling thread";
  const auto differ = std::mismatch(joined.begin(), joined.end(), whole.begin(), whole.end());
  EXPECT_TRUE(differ.first == joined.end() && differ.second == whole.end())
      << joined.size() << " children in parts, " << whole.size() << " in one pass, first difference at "
      << (differ.first - joined.begin());
  return used;
}

// A storage of kind S over a counter that starts at 1, as a system's is.
template <typename S>
class StorageKindTest : public StorageTypesTest {
protected:
  void SetUp() override {
    StorageTypesTest::SetUp();
    m_storage = std::make_unique<S>(&m_counter);
  }
  void TearDown() override {
    m_storage.reset();  // before the type records are reset
    StorageTypesTest::TearDown();
  }

  S& storage() { return *m_storage; }

  // A root-level entity with a Named component.
  EntityId named(const std::string& name, EntityId parent = EntityId{0}) {
    const EntityId entity = storage().create();
    if (parent != EntityId{0}) {
      EXPECT_TRUE(storage().setParent(entity, parent));
    }
    EXPECT_TRUE(storage().assign(entity, ComponentData<>(Named{name, 0})));
    return entity;
  }

  EntityIdCounter m_counter{1};
  std::unique_ptr<S> m_storage;
};

}  // namespace fyrne::testing
