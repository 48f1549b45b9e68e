#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>

#include "fyrne/Identifiers.h"
#include "fyrne/detail/StorageViewAdapter.h"

namespace fyrne::detail {

// A view of entities as a value: it shares the adapter a storage made, and iterating it yields
// Handle values. Copies share the adapter; the adapter lives as long as the last copy.
//
//   for (EntityHandle child : storage.view<Settings>(parent)) { ... }
template <int Flavour, typename Handle>
class BasicStorageView {
public:
  using Adapter = StorageViewAdapter<Flavour>;

  // An input iterator over the view. It owns its iterator adapter and keeps the view's adapter
  // alive, so it may outlive the view value it came from.
  class Iterator {
  public:
    using value_type = Handle;
    using difference_type = std::ptrdiff_t;
    using iterator_concept = std::input_iterator_tag;

    Iterator() = default;
    Iterator(std::shared_ptr<const Adapter> adapter, std::unique_ptr<typename Adapter::IteratorAdapter> position)
        : m_adapter(std::move(adapter)), m_position(std::move(position)) {}
    Iterator(const Iterator& other)
        : m_adapter(other.m_adapter), m_position(other.m_position ? other.m_position->clone() : nullptr) {}
    Iterator(Iterator&&) noexcept = default;
    Iterator& operator=(const Iterator& other) {
      if (this != &other) {
        Iterator copy(other);
        *this = std::move(copy);
      }
      return *this;
    }
    Iterator& operator=(Iterator&&) noexcept = default;
    ~Iterator() = default;

    // The current entity; entity 0 at the end.
    Handle operator*() const { return Handle(m_position->get()); }
    // The current entity id, or null at the end.
    const EntityId* current() const { return m_position ? m_position->current() : nullptr; }

    Iterator& operator++() {
      m_position->advance();
      return *this;
    }
    void operator++(int) { ++*this; }

    friend bool operator==(const Iterator& a, const Iterator& b) { return a.current() == b.current(); }

  private:
    std::shared_ptr<const Adapter> m_adapter;
    std::unique_ptr<typename Adapter::IteratorAdapter> m_position;
  };

  explicit BasicStorageView(std::shared_ptr<Adapter> adapter) : m_adapter(std::move(adapter)) {}

  Iterator begin() const { return Iterator(m_adapter, m_adapter->begin()); }
  Iterator end() const { return Iterator(m_adapter, m_adapter->end()); }
  std::size_t size() const { return m_adapter->size(); }
  bool empty() const { return m_adapter->empty(); }
  const std::shared_ptr<Adapter>& adapter() const noexcept { return m_adapter; }

private:
  std::shared_ptr<Adapter> m_adapter;
};

}  // namespace fyrne::detail
