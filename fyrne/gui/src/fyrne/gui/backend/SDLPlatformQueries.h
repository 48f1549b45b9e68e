#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace fyrne::gui::detail {

// What the GUI outside the back end asks SDL: the platform's double-click time, a display's
// refresh rate and UTF-8 stepping, so that SDL is called from backend/ only.

// SDL's double-click hint in seconds; empty when the hint is unset or empty.
std::optional<double> sdlDoubleClickSeconds();

// The refresh rate of the display `displayId` in frames per second; 0 when SDL does not know it.
double sdlDisplayRefreshRate(std::uint32_t displayId);

// Moves `position` one code point forward, at most `*left` bytes, and lowers `*left` by the bytes
// passed; ill-formed bytes count as one code point each.
void sdlStepUtf8(const char** position, std::size_t* left);
// Moves `position` one code point back, not before `start`.
void sdlStepBackUtf8(const char* start, const char** position);

}  // namespace fyrne::gui::detail
