#include "fyrne/detail/StorageRegistry.h"

#include <vector>

#include "fyrne/Storage.h"

namespace fyrne::detail {

StorageRegistry& StorageRegistry::instance() {
  thread_local StorageRegistry registry;
  return registry;
}

void StorageRegistry::setSuccessor(unsigned long long destroyedGeneration, Storage* successor) {
  if (successor == nullptr) {
    m_successors.erase(destroyedGeneration);
    dropUnreachable(destroyedGeneration);
    return;
  }
  m_successors.insert_or_assign(destroyedGeneration,
                                Successor{successor, successor->generation(), successor->lifetime()});
}

std::optional<StorageRegistry::Successor> StorageRegistry::findLiveSuccessor(unsigned long long generation) {
  // Chains are short (one step for a staging storage over the main storage); the bound only
  // guards against a cycle, which no sequence of destructions can build.
  unsigned long long current = generation;
  for (std::size_t steps = 0; steps <= m_successors.size(); ++steps) {
    auto it = m_successors.find(current);
    if (it == m_successors.end()) {
      break;
    }
    if (!it->second.lifetime.expired()) {
      return it->second;
    }
    current = it->second.generation;
  }
  if (m_successors.contains(generation)) {
    dropUnreachable(current);
  }
  return std::nullopt;
}

void StorageRegistry::dropUnreachable(unsigned long long dead) {
  std::vector<unsigned long long> deadGenerations{dead};
  auto isDead = [&](const Successor& successor) {
    for (unsigned long long generation : deadGenerations) {
      if (successor.generation == generation) {
        return true;
      }
    }
    return successor.lifetime.expired() && !m_successors.contains(successor.generation);
  };
  // Each pass drops the entries that lead straight to a dead end; repeat until none is left,
  // so that whole chains go.
  bool dropped = true;
  while (dropped) {
    dropped = false;
    std::vector<unsigned long long> drop;
    for (const auto& [generation, successor] : m_successors) {
      if (isDead(successor)) {
        drop.push_back(generation);
      }
    }
    for (unsigned long long generation : drop) {
      m_successors.erase(generation);
      deadGenerations.push_back(generation);
      dropped = true;
    }
  }
}

}  // namespace fyrne::detail
