#pragma once

#include <cstddef>
#include <string_view>

namespace fyrne::unicode {

// Writes `codePoints` as UTF-8 into `out`, which holds at least 4 bytes per code point, and
// returns the bytes written. A surrogate or a value above U+10FFFF is written as U+FFFD (EF BF BD);
// with `errorIndex` given, encoding stops there instead and the index of that code point is stored.
// utf32ToUtf8 (Unicode.h) encodes through it.
std::size_t encodeUtf8(std::u32string_view codePoints, char* out, std::size_t* errorIndex = nullptr) noexcept;

}  // namespace fyrne::unicode
