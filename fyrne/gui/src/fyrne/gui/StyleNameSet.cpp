#include "fyrne/gui/StyleNameSet.h"

#include <algorithm>

namespace fyrne::gui {

bool StyleNameSet::add(std::string_view name) {
  if (contains(name)) {
    return true;
  }
  if (m_count == kCapacity) {
    return false;
  }
  m_names[m_count++] = std::string(name);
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
