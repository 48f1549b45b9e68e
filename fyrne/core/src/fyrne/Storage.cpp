#include "fyrne/Storage.h"

#include <atomic>

namespace fyrne {
namespace {

// Starts at 1, so that 0 never names a storage. 64 bits do not wrap in the life of a process.
std::atomic<unsigned long long> g_nextGeneration{1};

}  // namespace

Storage::Storage()
    : m_lifetimeToken(std::make_shared<std::byte>()),
      m_generation(g_nextGeneration.fetch_add(1, std::memory_order_relaxed)) {}

// The token is a member of this base, so it is released after every derived part is gone.
Storage::~Storage() = default;

void Storage::visitChildrenInParts(EntityId parent, TypeId type, std::span<const TypeId> reads, std::size_t parts,
                                   PartVisitor visit) const {
  (void)parts;
  forEachChild(parent, type, reads, [visit](EntityId entity, const ComponentData<>* const* components) {
    visit(std::size_t{0}, entity, components);
  });
}

}  // namespace fyrne
