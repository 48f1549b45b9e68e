#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace fyrne::gui {

// The style names of an element (its "style" prop): an ordered set of at most kCapacity
// distinct names, held inline. Text form: the names joined by single blanks (GuiValueText.h).
class StyleNameSet {
public:
  static constexpr std::size_t kCapacity = 8;

  // Appends a new name; a name held already changes places with the last one (so it takes
  // precedence). Returns whether the set holds the name afterwards: false only when the set is
  // full and the name is new, and then nothing changes.
  bool add(std::string_view name);
  // Removes the name, keeping the others in order; false when the set does not hold it.
  bool remove(std::string_view name);

  std::size_t size() const noexcept { return m_count; }
  bool empty() const noexcept { return m_count == 0; }
  bool contains(std::string_view name) const noexcept;
  // The names in set order.
  std::span<const std::string> names() const noexcept { return {m_names.data(), m_count}; }

  // The same names in the same order.
  friend bool operator==(const StyleNameSet& a, const StyleNameSet& b) noexcept;

private:
  std::array<std::string, kCapacity> m_names;
  std::size_t m_count = 0;
};

}  // namespace fyrne::gui
