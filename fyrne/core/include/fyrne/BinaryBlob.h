#pragma once

#include <cstdint>
#include <vector>

namespace fyrne {

// Raw bytes, registered as "BinaryBlob": equal and ordered byte by byte, without a hash.
using BinaryBlob = std::vector<std::uint8_t>;

}  // namespace fyrne
