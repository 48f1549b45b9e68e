/*
 * Stores values and nested groups in two lists kept sorted by key, so both lookup and insertion
 * find their place by binary search. A key occurs at most once per list, but the same key may name
 * both a value and a child.
 */
#include "fyrne/Attributes.h"

#include <algorithm>
#include <string>

namespace fyrne {
namespace {

template <typename Entries>
auto lowerBound(Entries& entries, std::uint32_t key) {
  return std::lower_bound(entries.begin(), entries.end(), key,
                          [](const auto& entry, std::uint32_t wanted) { return entry.key < wanted; });
}

}  // namespace

Attributes::Attributes(const Attributes& other) = default;
Attributes& Attributes::operator=(const Attributes& other) = default;
Attributes::~Attributes() {
  // Children first (each destroys its own children first), then the values.
  m_children.clear();
  m_values.clear();
}

Attributes& Attributes::set(std::uint32_t key, Any&& value) {
  auto it = lowerBound(m_values, key);
  // lowerBound() gives the first key not below the wanted one: with keys 3 and 7, key 5 lands on
  // 7, differs, and goes in before it.
  if (it != m_values.end() && it->key == key) {
    it->value = std::move(value);
  } else {
    m_values.insert(it, ValueEntry{key, std::move(value)});
  }
  return *this;
}

Attributes& Attributes::setString(std::uint32_t key, const char* text) {
  // Null becomes an empty text. The characters are copied into a std::string, so the caller's
  // buffer need not outlive the call.
  return set(key, Any(std::string(text != nullptr ? text : "")));
}

std::optional<Any> Attributes::get(std::uint32_t key) const {
  auto it = lowerBound(m_values, key);
  if (it != m_values.end() && it->key == key) {
    return it->value;
  }
  return std::nullopt;
}

Attributes& Attributes::child(std::uint32_t key) {
  auto it = lowerBound(m_children, key);
  if (it == m_children.end() || it->key != key) {
    it = m_children.insert(it, ChildEntry{key, Attributes{}});
  }
  return it->group;
}

const Attributes& Attributes::findChild(std::uint32_t key) const {
  auto it = lowerBound(m_children, key);
  if (it != m_children.end() && it->key == key) {
    return it->group;
  }
  // Reading never creates a group, unlike child(); a miss gives the shared empty one.
  return emptyGroup();
}

void Attributes::clear() noexcept {
  m_children.clear();
  m_values.clear();
}

const Attributes& Attributes::emptyGroup() {
  static const Attributes group;
  return group;
}

}  // namespace fyrne
