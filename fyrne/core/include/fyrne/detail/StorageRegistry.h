#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "fyrne/DenseMap.h"

namespace fyrne {

class Storage;

namespace detail {

// Tells entity handles which storage took over the entities of a destroyed storage (a staging
// storage's successor is its reference storage). One registry per thread, made on the
// thread's first use and destroyed when the thread ends; entries are written on the thread
// that destroys a storage, so a handle used on another thread finds no successor.
//
// Entries are keyed by the storage's generation number, not its address: a storage built
// later at a freed address has a new generation and is never taken for the old one's
// successor. Entries that can no longer lead to a living storage are dropped.
class StorageRegistry {
public:
  // A storage that took over, with what a handle needs to rebind to it.
  struct Successor {
    Storage* storage = nullptr;
    unsigned long long generation = 0;
    std::weak_ptr<const std::byte> lifetime;
  };

  // The calling thread's registry.
  static StorageRegistry& instance();

  // Records, while the storage with this generation is being destroyed, which storage takes
  // over its entities; null for none. Without a successor the storage's own entry and every
  // entry that led only to it are dropped.
  void setSuccessor(unsigned long long destroyedGeneration, Storage* successor);

  // Follows the successors of the destroyed storage with this generation to the first one
  // still alive; none when the chain ends without one (its entries are then dropped).
  std::optional<Successor> findLiveSuccessor(unsigned long long generation);

  // The number of entries (for tests).
  std::size_t size() const noexcept { return m_successors.size(); }

private:
  // Drops every entry whose chain leads to `dead` or to an expired storage without entry.
  void dropUnreachable(unsigned long long dead);

  DenseMap<unsigned long long, Successor> m_successors;
};

}  // namespace detail
}  // namespace fyrne
