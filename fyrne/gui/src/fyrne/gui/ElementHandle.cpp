#include <fyrne/Assert.h>
#include <fyrne/gui/ElementHandle.h>

#include "registry/DomLifetime.h"
#include "registry/ReferenceCountState.h"

#include <utility>

namespace fyrne::gui {

ElementHandle::ElementHandle(const Element& element) : m_registry(element.registry()), m_entity(element.entity()) {
  if (m_registry != nullptr) {
    if (const auto* lifetime = m_registry->ctx().find<detail::DomLifetime>()) {
      m_alive = lifetime->alive;
    }
  }
  acquire();
}

ElementHandle::ElementHandle(const ElementHandle& other)
    : m_registry(other.m_registry), m_entity(other.m_entity), m_alive(other.m_alive) {
  acquire();
}

ElementHandle::ElementHandle(ElementHandle&& other) noexcept
    : m_registry(std::exchange(other.m_registry, nullptr)),
      m_entity(std::exchange(other.m_entity, detail::kNullEntity)),
      m_alive(std::move(other.m_alive)) {}

ElementHandle& ElementHandle::operator=(const ElementHandle& other) {
  if (this != &other) {
    ElementHandle copy(other);
    *this = std::move(copy);
  }
  return *this;
}

ElementHandle& ElementHandle::operator=(ElementHandle&& other) noexcept {
  if (this != &other) {
    release();
    m_registry = std::exchange(other.m_registry, nullptr);
    m_entity = std::exchange(other.m_entity, detail::kNullEntity);
    m_alive = std::move(other.m_alive);
  }
  return *this;
}

void ElementHandle::acquire() {
  if (m_registry != nullptr && !domAlive()) {
    forget();
    return;
  }
  if (m_registry != nullptr && m_registry->valid(m_entity)) {
    ++m_registry->get_or_emplace<detail::ReferenceCountState>(m_entity).count;
  }
}

void ElementHandle::release() {
  if (m_registry != nullptr && !domAlive()) {
    forget();  // the registry is being torn down or gone: nothing of it may be touched
    return;
  }
  if (m_registry == nullptr || !m_registry->valid(m_entity)) {
    return;
  }
  const int newRefCount = --m_registry->get_or_emplace<detail::ReferenceCountState>(m_entity).count;
  FYRNE_ASSERT(newRefCount >= 0);
  if (newRefCount == 0) {
    m_registry->remove<detail::ReferenceCountState>(m_entity);
  }
  forget();
}

void ElementHandle::forget() noexcept {
  m_registry = nullptr;
  m_entity = detail::kNullEntity;
  m_alive.reset();
}

Element ElementHandle::element() const {
  return domAlive() ? Element{m_registry, m_entity} : Element{};
}

}  // namespace fyrne::gui
