#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "fyrne/detail/PackedDocument.h"

namespace fyrne::detail {

// A key looked for among an object's members: the place its member goes to, the key, and
// whether it equals the key before it in the list, whose member it then shares.
struct SoughtKey {
  std::uint32_t place;
  std::string_view key;
  bool sharesKey;
};

// The member of each sought key at its place in `found`, in one walk: object members ascend by
// key in both document forms, and `keys` ascend by key too. `found` holds end at every place
// beforehand and keeps it for a key without a member. A document as written holds a member for
// nearly every key, so the member in hand is usually the key's, which one comparison of lengths
// and bytes shows.
template <typename J, typename Found>
void findSortedMembers(const J& json, std::span<const SoughtKey> keys, Found& found) {
  if constexpr (std::is_same_v<J, PackedValue>) {
    json.findSorted(keys, found);
  } else {
    const auto end = json.end();
    auto member = json.begin();
    for (std::size_t index = 0; index < keys.size(); ++index) {
      const SoughtKey& sought = keys[index];
      if (sought.sharesKey) {
        found[sought.place] = found[keys[index - 1].place];
        continue;
      }
      for (; member != end; ++member) {
        const std::string_view key = member.key();
        if (equalKeys(key, sought.key)) {
          found[sought.place] = member;
          ++member;
          break;
        }
        if (compareKeys(key, sought.key) > 0) {
          break;
        }
      }
    }
  }
}

template <typename Found>
void PackedValue::findSorted(std::span<const SoughtKey> keys, Found& found) const noexcept {
  // A member is two nodes, its key's and its value's; the next member starts where the value
  // ends.
  const PackedNode* const nodes = m_document->m_nodes.get();
  const char* const bytes = reinterpret_cast<const char*>(m_document->m_bytes.data());
  const std::uint32_t end = nodes[m_node].next;
  std::uint32_t member = m_node + 1;
  for (std::size_t index = 0; index < keys.size(); ++index) {
    const SoughtKey& sought = keys[index];
    if (sought.sharesKey) {
      found[sought.place] = found[keys[index - 1].place];
      continue;
    }
    while (member != end) {
      const PackedNode& keyNode = nodes[member];
      const std::string_view key(bytes + keyNode.text.offset, keyNode.text.size);
      const std::uint32_t after = nodes[member + 1].next;
      if (equalKeys(key, sought.key)) {
        found[sought.place] = iterator(m_document, member, true);
        member = after;
        break;
      }
      if (compareKeys(key, sought.key) > 0) {
        break;
      }
      member = after;
    }
  }
}

}  // namespace fyrne::detail
