#pragma once

#include <fyrne/gui/detail/GuiEntity.h>

#include <boost/container/static_vector.hpp>

#include <cstdint>

namespace fyrne::gui::detail {

// On an entity that uses styles: its styles in the order of its style names, at most 8. A
// later style's value beats an earlier one's.
struct StyleTargetState {
  struct Entry {
    GuiEntity style = kNullEntity;
    std::uint32_t nameId = 0;
  };
  static constexpr std::size_t kMaxStyles = 8;
  boost::container::static_vector<Entry, kMaxStyles> styles;
};

}  // namespace fyrne::gui::detail
