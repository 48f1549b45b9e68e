#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace fyrne::vfs {

// Receives a file's content in consecutive chunks; returns false to stop the read.
using ContentSink = std::function<bool(std::span<const std::uint8_t>)>;

}  // namespace fyrne::vfs
