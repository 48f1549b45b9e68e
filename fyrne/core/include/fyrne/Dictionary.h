#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fyrne/detail/TypeTraits.h"

namespace fyrne {

// The registered text-keyed map: entries kept sorted by key (bytes compared unsigned, a
// prefix first), one per key. Dictionary<Any> is the generic "Dictionary"; a Dictionary of
// another element type is registered as its specialization ("StringDictionary") on its first
// typeInfo use and converts both ways with Dictionary<Any> under the same keys.
template <typename T>
class Dictionary {
public:
  struct Entry {
    std::string key;
    T value;
  };
  using value_type = Entry;
  using iterator = typename std::vector<Entry>::iterator;
  using const_iterator = typename std::vector<Entry>::const_iterator;
  using size_type = std::size_t;

  Dictionary() = default;

  // The value under the key; a new entry with a default value is inserted at its place when
  // the key is absent.
  T& operator[](std::string_view key) {
    auto it = lowerBound(key);
    if (it == m_entries.end() || it->key != key) {
      it = m_entries.insert(it, Entry{std::string(key), T{}});
    }
    return it->value;
  }

  iterator find(std::string_view key) {
    auto it = lowerBound(key);
    return it != m_entries.end() && it->key == key ? it : m_entries.end();
  }
  const_iterator find(std::string_view key) const { return const_cast<Dictionary*>(this)->find(key); }
  bool contains(std::string_view key) const { return find(key) != end(); }

  // Removes the entry under the key; the later entries close the gap. Returns whether one was
  // removed.
  bool erase(std::string_view key) {
    auto it = find(key);
    if (it == m_entries.end()) {
      return false;
    }
    m_entries.erase(it);
    return true;
  }
  iterator erase(const_iterator position) { return m_entries.erase(position); }

  iterator begin() noexcept { return m_entries.begin(); }
  iterator end() noexcept { return m_entries.end(); }
  const_iterator begin() const noexcept { return m_entries.begin(); }
  const_iterator end() const noexcept { return m_entries.end(); }
  size_type size() const noexcept { return m_entries.size(); }
  bool empty() const noexcept { return m_entries.empty(); }
  void clear() noexcept { m_entries.clear(); }
  void reserve(size_type count) { m_entries.reserve(count); }

  // Same number of entries and, position by position, equal keys and values.
  friend bool operator==(const Dictionary& a, const Dictionary& b)
    requires detail::HasEquality<T>
  {
    return std::equal(a.m_entries.begin(), a.m_entries.end(), b.m_entries.begin(), b.m_entries.end(),
                      [](const Entry& x, const Entry& y) { return x.key == y.key && x.value == y.value; });
  }

private:
  iterator lowerBound(std::string_view key) {
    return std::lower_bound(m_entries.begin(), m_entries.end(), key,
                            [](const Entry& entry, std::string_view wanted) { return entry.key < wanted; });
  }

  std::vector<Entry> m_entries;
};

}  // namespace fyrne

// typeInfo<Dictionary<X>>() registers the specialization; its code lives with the database.
#include "fyrne/TypeDb.h"
