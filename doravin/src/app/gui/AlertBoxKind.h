#pragma once

#include <cstdint>

namespace qeth::app::gui {

// The look of an alert box and the popups built on it (the prop "qeth.alertBoxKind"): its
// icon and colour. Values other than kAlert and kSuccess look like kNeutral.
enum class AlertBoxKind : std::uint32_t {
  kAlert = 0,
  kNeutral = 1,
  kSuccess = 2,
};

}  // namespace qeth::app::gui
