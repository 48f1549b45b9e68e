#pragma once

#include <cstddef>
#include <memory>

#include "fyrne/Identifiers.h"

namespace fyrne {

template <int Flavour>
class BasicEntityHandle;

namespace detail {

// Selects one of the two view flavours of the storage interface. Both flavours behave alike;
// application code iterates flavour 0, the observers and the staging storage flavour 1.
template <int Flavour>
struct ViewFlavour {};

// The view a storage hands out: the entities it yields, each reached through an iterator
// adapter allocated on the heap and owned by the caller. Every storage implementation supplies
// its own adapter.
template <int Flavour>
class StorageViewAdapter {
public:
  // One position in a view. Two positions are equal when current() is equal; every end
  // position has a null current().
  class IteratorAdapter {
  public:
    virtual ~IteratorAdapter() = default;
    // Moves to the next entity.
    virtual void advance() = 0;
    // The current entity, or null at (or past) the end.
    virtual const EntityId* current() const = 0;
    // A handle of the current entity and the view's storage; entity 0 at the end.
    virtual BasicEntityHandle<0> get() const = 0;
    // A new iterator at the same position.
    virtual std::unique_ptr<IteratorAdapter> clone() const = 0;
  };

  virtual ~StorageViewAdapter() = default;
  // The number of entities the view yields.
  virtual std::size_t size() const = 0;
  virtual bool empty() const = 0;
  // A new iterator at the first entity; it must not outlive the adapter.
  virtual std::unique_ptr<IteratorAdapter> begin() const = 0;
  // A new iterator at the end.
  virtual std::unique_ptr<IteratorAdapter> end() const = 0;
};

}  // namespace detail
}  // namespace fyrne
