#pragma once

#include <fyrne/StringId.h>
#include <fyrne/gui/PropId.h>

#include <cstdint>
#include <string_view>

namespace fyrne::gui::detail {

// The ids of the props the element code itself reacts to.
template <StringId Name>
inline constexpr auto kProp = static_cast<PropId>(Name.value);

// The 32-bit FNV-1a hash of a text known at run time (an id or a style name), blanks allowed.
constexpr std::uint32_t textId(std::string_view text) noexcept {
  return fyrne::detail::fnv1a32Signed(text, fyrne::detail::kFnv32OffsetBasis);
}

}  // namespace fyrne::gui::detail
