#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "fyrne/Any.h"

namespace fyrne {

// An attribute group: metadata that registrations attach to a type, a field or a module and
// that generic code and scripts read. Values and child groups are keyed by 32-bit keys
// (StringIds of words, or an enum's values themselves) and kept sorted ascending by key, one
// entry per key. Written during registration only; read without locks afterwards.
class Attributes {
public:
  struct ValueEntry {
    std::uint32_t key;
    Any value;
  };
  struct ChildEntry;

  Attributes() = default;
  Attributes(const Attributes& other);
  Attributes(Attributes&&) noexcept = default;
  Attributes& operator=(const Attributes& other);
  Attributes& operator=(Attributes&&) noexcept = default;
  ~Attributes();

  // Stores the value under the key (an existing value is replaced by move assignment).
  Attributes& set(std::uint32_t key, Any&& value);
  // Stores a String copy of the text; a null text stores the empty String.
  Attributes& setString(std::uint32_t key, const char* text);
  // A copy of the value under the key.
  std::optional<Any> get(std::uint32_t key) const;
  // The child group under the key, inserted empty at its place when absent.
  Attributes& child(std::uint32_t key);
  // The child group under the key, or the shared empty group; never inserts.
  const Attributes& findChild(std::uint32_t key) const;

  const std::vector<ValueEntry>& values() const noexcept { return m_values; }
  const std::vector<ChildEntry>& children() const noexcept { return m_children; }
  bool empty() const noexcept { return m_values.empty() && m_children.empty(); }
  void clear() noexcept;

  // The group that lookups finding nothing return; always empty.
  static const Attributes& emptyGroup();

private:
  std::vector<ValueEntry> m_values;
  std::vector<ChildEntry> m_children;
};

struct Attributes::ChildEntry {
  std::uint32_t key;
  Attributes group;
};

}  // namespace fyrne
