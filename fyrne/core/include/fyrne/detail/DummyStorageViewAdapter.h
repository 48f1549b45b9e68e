#pragma once

#include <cstddef>
#include <memory>

#include "fyrne/EntityHandle.h"
#include "fyrne/Identifiers.h"
#include "fyrne/detail/StorageViewAdapter.h"

namespace fyrne::detail {

// The empty view: yields nothing; its iterators stand at the end and their handles name no
// entity in no storage. Serves as the initial value of views that are filled later.
template <int Flavour>
class DummyStorageViewAdapter final : public StorageViewAdapter<Flavour> {
public:
  using IteratorAdapter = typename StorageViewAdapter<Flavour>::IteratorAdapter;

  class Iterator final : public IteratorAdapter {
  public:
    void advance() override {}
    const EntityId* current() const override { return nullptr; }
    BasicEntityHandle<0> get() const override { return {}; }
    std::unique_ptr<IteratorAdapter> clone() const override { return std::make_unique<Iterator>(); }
  };

  std::size_t size() const override { return 0; }
  bool empty() const override { return true; }
  std::unique_ptr<IteratorAdapter> begin() const override { return std::make_unique<Iterator>(); }
  std::unique_ptr<IteratorAdapter> end() const override { return std::make_unique<Iterator>(); }
};

}  // namespace fyrne::detail
