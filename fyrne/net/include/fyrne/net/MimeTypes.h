#pragma once

#include <string_view>

namespace fyrne::net {

// The media types the request actions and the response decoders know. Constants, so they are
// usable at any time of the process's life.
inline constexpr std::string_view kMimeFormUrlEncoded = "application/x-www-form-urlencoded";
inline constexpr std::string_view kMimeJson = "application/json";
inline constexpr std::string_view kMimeOctetStream = "application/octet-stream";

}  // namespace fyrne::net
