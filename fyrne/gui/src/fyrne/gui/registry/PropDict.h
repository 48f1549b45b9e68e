#pragma once

#include <fyrne/Any.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/PropId.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace fyrne::gui::detail {

// An element's own prop values, sorted by id, one entry per id; made by the first write.
class PropDict {
public:
  using Entry = Element::PropEntry;

  // The stored value, or an empty one.
  const Any& find(PropId id) const {
    static const Any kEmpty;
    auto it = lowerBound(id);
    return it != m_entries.end() && it->id == id ? it->value : kEmpty;
  }

  bool contains(PropId id) const {
    auto it = lowerBound(id);
    return it != m_entries.end() && it->id == id;
  }

  // Inserts or assigns; false only when an equal value was stored already.
  bool set(PropId id, Any value) {
    auto it = lowerBound(id);
    if (it != m_entries.end() && it->id == id) {
      if (it->value.equals(value)) {
        return false;
      }
      it->value = std::move(value);
      return true;
    }
    m_entries.insert(it, Entry{id, std::move(value)});
    return true;
  }

  // Erases the entry; false when there was none.
  bool remove(PropId id) {
    auto it = lowerBound(id);
    if (it == m_entries.end() || it->id != id) {
      return false;
    }
    m_entries.erase(it);
    return true;
  }

  const std::vector<Entry>& entries() const noexcept { return m_entries; }

private:
  std::vector<Entry>::const_iterator lowerBound(PropId id) const {
    return std::lower_bound(m_entries.begin(), m_entries.end(), id,
                            [](const Entry& entry, PropId wanted) { return entry.id < wanted; });
  }
  std::vector<Entry>::iterator lowerBound(PropId id) {
    return std::lower_bound(m_entries.begin(), m_entries.end(), id,
                            [](const Entry& entry, PropId wanted) { return entry.id < wanted; });
  }

  std::vector<Entry> m_entries;
};

}  // namespace fyrne::gui::detail
