#include "fyrne/gui/StyleNameSet.h"

#include <algorithm>

namespace fyrne::gui {

bool StyleNameSet::add(std::string_view name) {
  const auto end = m_names.begin() + static_cast<std::ptrdiff_t>(m_count);
  if (auto it = std::find(m_names.begin(), end, name); it != end) {
    std::swap(*it, m_names[m_count - 1]);
    return true;
  }
  if (m_count == kCapacity) {
    return false;
  }
  m_names[m_count++] = std::string(name);
  return true;
}

bool StyleNameSet::remove(std::string_view name) {
  const auto end = m_names.begin() + static_cast<std::ptrdiff_t>(m_count);
  auto it = std::find(m_names.begin(), end, name);
  if (it == end) {
    return false;
  }
  std::move(it + 1, end, it);
  m_names[--m_count].clear();
  return true;
}

bool StyleNameSet::contains(std::string_view name) const noexcept {
  const auto held = names();
  return std::find(held.begin(), held.end(), name) != held.end();
}

bool operator==(const StyleNameSet& a, const StyleNameSet& b) noexcept {
  return std::ranges::equal(a.names(), b.names());
}

}  // namespace fyrne::gui
