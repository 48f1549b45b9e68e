#pragma once

#include <compare>

#include "fyrne/Identifiers.h"

namespace fyrne {

// Handle of a resource entity of the resource manager. A default handle refers to no
// resource.
class ResourceHandle {
public:
  ResourceHandle() noexcept = default;

  // Handles are equal when they refer to the same resource entity, and order by its id.
  friend bool operator==(const ResourceHandle& a, const ResourceHandle& b) noexcept {
    return a.m_entity == b.m_entity;
  }
  friend std::strong_ordering operator<=>(const ResourceHandle& a, const ResourceHandle& b) noexcept {
    return a.m_entity <=> b.m_entity;
  }

private:
  EntityId m_entity = kNullEntity;
};

}  // namespace fyrne
