#pragma once

#include <compare>
#include <memory>
#include <optional>

#include "fyrne/ComponentData.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/Identifiers.h"
#include "fyrne/detail/ResourceTag.h"

namespace fyrne {

// Handle of a resource entity of the resource manager. While it holds the entity's tag it
// shares the tag's value, which keeps the resource retained. A default handle refers to no
// resource.
class ResourceHandle : public BasicEntityHandle<0> {
public:
  ResourceHandle() noexcept = default;
  // Takes over the entity handle and, when the live storage holds the entity, its tag.
  explicit ResourceHandle(BasicEntityHandle<0> handle);

  // Whether the handle shares the entity's tag.
  bool hasTag() const noexcept { return m_resourceTag.has_value(); }
  // The resource's path; null without tag.
  const Path* path() const noexcept { return hasTag() ? &(*m_resourceTag)->path : nullptr; }
  // The lock that serialises the resource's loads and saves; null without tag.
  std::shared_ptr<CriticalSection> lock() const { return hasTag() ? (*m_resourceTag)->lock : nullptr; }

  // Handles are equal when they refer to the same resource entity, and order by its id.
  friend bool operator==(const ResourceHandle& a, const ResourceHandle& b) noexcept {
    return a.entity() == b.entity();
  }
  friend std::strong_ordering operator<=>(const ResourceHandle& a, const ResourceHandle& b) noexcept {
    return a.entity() <=> b.entity();
  }

private:
  std::optional<ComponentData<detail::ResourceTag>> m_resourceTag;
};

}  // namespace fyrne
