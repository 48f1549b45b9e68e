#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/model/AppData.h"
#include "cloud/model/Partner.h"
#include "common/model/InternalError.h"
#include "common/model/SortPosition.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Any.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/Storage.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/detail/StorageSignalInterface.h"
#include "support/AppTestHost.h"

namespace qeth::app::testing {

// List lengths around those a storage visit reads in parts: below, at and above the first
// split, and an odd length split further.
inline constexpr std::array<std::size_t, 4> kLongListLengths = {
    2 * fyrne::Storage::kMinChildrenPerVisitPart - 1, 2 * fyrne::Storage::kMinChildrenPerVisitPart,
    2 * fyrne::Storage::kMinChildrenPerVisitPart + 1, 3 * fyrne::Storage::kMinChildrenPerVisitPart + 7};

// The children of `parent` that carry T.
template <typename T>
std::vector<fyrne::EntityId> childrenOf(const fyrne::Storage& storage, fyrne::EntityId parent) {
  std::vector<fyrne::EntityId> children;
  for (const fyrne::EntityHandle& child : storage.view<T>(parent)) {
    children.push_back(child.entity());
  }
  return children;
}

// The list actions on a data root that carries AppData, run synchronously through the runner.
class ListActionTest : public AppRuntimeTest {
protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    m_root = storage().assure<fyrne::core::SingletonTag>().first;
    ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AppData{}).hasValue());
  }

  // A new child of `parent` with the given components.
  template <typename... Components>
  fyrne::EntityId addChild(fyrne::EntityId parent, Components... components) {
    const fyrne::EntityId entity = storage().create();
    EXPECT_TRUE(storage().setParent(entity, parent).hasValue());
    const bool assigned = (storage().assignOrUpdate(entity, std::move(components)).hasValue() && ...);
    EXPECT_TRUE(assigned);
    return entity;
  }

  // A new root-level partner entity: the list root of that partner's catalog.
  fyrne::EntityId addPartner(long long id) {
    cloud::model::Partner partner;
    partner.id = id;
    const fyrne::EntityId entity = storage().create();
    EXPECT_TRUE(storage().assignOrUpdate(entity, partner).hasValue());
    return entity;
  }

  template <typename T>
  bool has(fyrne::EntityId entity) {
    return storage().has(entity, fyrne::typeInfo<T>().id);
  }

  template <typename Action>
  fyrne::Result<fyrne::Any> run(fyrne::EntityId entity) {
    return host().runner().run(fyrne::Any(Action{}), entity);
  }

  // The SortPosition index of each entity, -1 without one.
  std::vector<int> positions(const std::vector<fyrne::EntityId>& entities) {
    std::vector<int> indexes;
    for (const fyrne::EntityId entity : entities) {
      const auto position = storage().get<common::model::SortPosition>(entity);
      indexes.push_back(position ? position->value()->index : -1);
    }
    return indexes;
  }

  // The details of the InternalError a failed run returned.
  static std::string internalErrorText(const fyrne::Result<fyrne::Any>& result) {
    if (result) {
      return "(succeeded)";
    }
    const auto* error = result.error().payload().tryGet<common::model::InternalError>();
    return error != nullptr ? error->details : std::string(result.error().message());
  }

  fyrne::EntityId m_root{};
};

// Counts the change signals of the children of one entity (components added, changed, removed)
// while it lives, and records whose they are.
class ChildSignalCounter {
public:
  ChildSignalCounter(fyrne::Storage& storage, fyrne::EntityId parent)
      : m_storage(storage), m_signals(dynamic_cast<fyrne::detail::StorageSignalInterface&>(storage)), m_parent(parent) {
    std::lock_guard guard(m_storage);
    m_signals.onAssign(m_parent, true).connect<&ChildSignalCounter::changed>(*this);
    m_signals.onUpdate(m_parent, true).connect<&ChildSignalCounter::updated>(*this);
    m_signals.onRemove(m_parent, true).connect<&ChildSignalCounter::changed>(*this);
  }
  ~ChildSignalCounter() {
    std::lock_guard guard(m_storage);
    m_signals.onAssign(m_parent, true).disconnect<&ChildSignalCounter::changed>(*this);
    m_signals.onUpdate(m_parent, true).disconnect<&ChildSignalCounter::updated>(*this);
    m_signals.onRemove(m_parent, true).disconnect<&ChildSignalCounter::changed>(*this);
  }
  ChildSignalCounter(const ChildSignalCounter&) = delete;
  ChildSignalCounter& operator=(const ChildSignalCounter&) = delete;

  int count() const { return m_count; }
  // The entity of each signal, in signal order.
  const std::vector<fyrne::EntityId>& entities() const { return m_entities; }

private:
  void changed(fyrne::EntityId entity, fyrne::TypeId) {
    ++m_count;
    m_entities.push_back(entity);
  }
  void updated(fyrne::EntityId entity, fyrne::TypeId, fyrne::FieldId) {
    ++m_count;
    m_entities.push_back(entity);
  }

  fyrne::Storage& m_storage;
  fyrne::detail::StorageSignalInterface& m_signals;
  fyrne::EntityId m_parent;
  int m_count = 0;
  std::vector<fyrne::EntityId> m_entities;
};

}  // namespace qeth::app::testing
