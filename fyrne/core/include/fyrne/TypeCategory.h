#pragma once

#include <cstdint>
#include <string_view>

namespace fyrne {

// The kind of a registered type, stored in 8 bits. The plural word is the middle part of
// full names ("core.primitives.Int32"); the model word stays singular.
struct TypeCategory {
  enum Value : std::uint8_t {
    kUnknown = 0,
    kModel = 1,
    kAction = 2,
    kEvent = 3,
    kPrimitive = 4,
    kContainer = 5,
  };

  // "unknown", "model", "action", "event", "primitive", "container"; "unknown" for any other
  // value.
  static constexpr std::string_view singularName(std::uint8_t category) noexcept {
    switch (category) {
      case kModel: return "model";
      case kAction: return "action";
      case kEvent: return "event";
      case kPrimitive: return "primitive";
      case kContainer: return "container";
      default: return "unknown";
    }
  }

  // "unknown", "model", "actions", "events", "primitives", "containers"; "unknown" for any
  // other value.
  static constexpr std::string_view pluralName(std::uint8_t category) noexcept {
    switch (category) {
      case kModel: return "model";
      case kAction: return "actions";
      case kEvent: return "events";
      case kPrimitive: return "primitives";
      case kContainer: return "containers";
      default: return "unknown";
    }
  }
};

}  // namespace fyrne
