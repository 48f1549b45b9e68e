#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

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
      if (key.size() == sought.key.size() && std::memcmp(key.data(), sought.key.data(), key.size()) == 0) {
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

}  // namespace fyrne::detail
