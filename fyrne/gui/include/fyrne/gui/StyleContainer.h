#pragma once

#include <fyrne/Any.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/PropId.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fyrne::gui {

// An element's styles read with state variants: for the states "hovered activated" a style x
// is first looked up as "x:activated", then "x:hovered", before any base style. A later state
// wins over an earlier one, a later style over an earlier one, any variant over every base.
class StyleContainer {
public:
  static constexpr std::size_t kMaxStates = 8;

  StyleContainer() = default;
  // The state words of `states`, split at runs of Unicode white space; no states when the text
  // is not well-formed UTF-8. Words after the eighth are ignored (logged at debug level).
  StyleContainer(Element element, std::string states);

  const Element& element() const noexcept { return m_element; }
  std::size_t stateCount() const noexcept { return m_stateCount; }
  std::string_view state(std::size_t index) const;

  // The value of the first variant that supplies `id`; then, with `includeBase` or without
  // states, the value of the last style that supplies it; else empty. Empty for "style", "id"
  // and an element without styles.
  const Any& get(PropId id, bool includeBase) const;

  // The element's styles, in the order of its style names: their count (0 without styles or
  // element), the style at an index (the invalid element outside [0, size())), and whether a
  // prop has a value through the styles or a non-empty registered default (such a prop always
  // counts as set).
  std::uint32_t size() const;
  Element at(std::uint32_t index) const;
  bool isSet(PropId id) const;

private:
  Element m_element;
  std::string m_states;
  std::array<std::pair<std::uint32_t, std::uint32_t>, kMaxStates> m_words{};
  std::size_t m_stateCount = 0;
};

}  // namespace fyrne::gui
