#include "fyrne/ResourceHandle.h"

#include <utility>

#include "fyrne/Storage.h"

namespace fyrne {

ResourceHandle::ResourceHandle(BasicEntityHandle<0> handle) : BasicEntityHandle<0>(std::move(handle)) {
  Storage* owner = storage();
  if (this->entity() == EntityId{0} || owner == nullptr || !isStorageAlive() || !owner->contains(this->entity())) {
    return;
  }
  // A tag that vanished meanwhile leaves the handle without one; that is no error.
  if (Result<ComponentData<detail::ResourceTag>> tag = owner->get<detail::ResourceTag>(this->entity());
      tag && tag->value() != nullptr) {
    m_resourceTag = std::move(*tag);
  }
}

}  // namespace fyrne
