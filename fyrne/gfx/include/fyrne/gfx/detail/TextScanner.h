#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace fyrne::gfx::detail {

// Reads values out of text by the rules of the C library's formatted input ("%f", "%d",
// "%2x"), without depending on the process locale: white space is skipped before each number,
// a sign is allowed before a decimal number, and literal characters must match exactly. A
// failed conversion stops the scan; what follows the last conversion is never examined.
//
// A decimal float beyond the float range reads as an infinity or a zero, as in the C library.
// An integer beyond the 32-bit range, and a hexadecimal float beyond the float range, fail
// their conversion instead of storing an unspecified value.
class TextScanner {
public:
  explicit TextScanner(std::string_view text) noexcept : m_text(text) {}

  // "%f": a decimal or hexadecimal floating-point number, inf or nan.
  bool readFloat(float& value) noexcept;
  // "%d": a decimal integer within the 32-bit range.
  bool readInt(int& value) noexcept;
  // "%Nx" with N = maxDigits: 1 to maxDigits hexadecimal digits, either case, no sign.
  bool readHex(int maxDigits, unsigned int& value) noexcept;
  // Literal pattern characters: true and past them when the text continues with them here.
  bool literal(std::string_view expected) noexcept;

private:
  // Skips white space (the scanner moves past it); returns where the number starts after an
  // optional sign, and whether the sign is a minus.
  std::size_t skipSpaceAndSign(bool& negative) noexcept;

  std::string_view m_text;
  std::size_t m_pos = 0;
};

// Scans "%f,%f,..." (or "%d,%d,..."), one conversion per element of `out`; returns how many
// conversions were stored.
int scanList(std::string_view text, std::span<float> out) noexcept;
int scanList(std::string_view text, std::span<int> out) noexcept;
// Scans the prefix followed by "%2x" once per element of `out`; returns how many conversions
// were stored (0 when the text does not start with the prefix).
int scanHexBytes(std::string_view text, std::string_view prefix, std::span<unsigned int> out) noexcept;

}  // namespace fyrne::gfx::detail
