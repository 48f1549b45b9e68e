#pragma once

#include <fyrne/SparseRegistry.h>

#include <cstdint>

namespace fyrne::gui::detail {

// An element of a window's GUI registry: low 20 bits the index, high 12 bits the version.
enum class GuiEntity : std::uint32_t {};

// No element; every tree link uses it.
inline constexpr GuiEntity kNullEntity = static_cast<GuiEntity>(0xFFFFFFFFu);

// The registry that holds all element data of one window.
using GuiRegistry = SparseRegistry<GuiEntity>;

}  // namespace fyrne::gui::detail
