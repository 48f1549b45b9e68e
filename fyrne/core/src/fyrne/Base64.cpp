/*
 * Encodes bytes in the standard Base64 alphabet with fill or in the URL alphabet without it, and
 * decodes the standard filled form. Three bytes are joined into a 24-bit group and cut into four
 * 6-bit digits; decoding goes the opposite way. The decoder gives nothing for a bad length or
 * character, and an empty vector for empty text.
 */
#include "fyrne/Base64.h"

#include <array>

namespace fyrne {

namespace {

constexpr std::string_view kStandardAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::uint8_t kNoDigit = 0xFF;

// Inverts the standard alphabet at compile time. Digits are 0 to 63, so 0xFF is free to mark every
// other character, among them '-', '_' and '='.
constexpr std::array<std::uint8_t, 256> makeDigits() {
  std::array<std::uint8_t, 256> digits{};
  digits.fill(kNoDigit);
  for (std::size_t i = 0; i < kStandardAlphabet.size(); ++i) {
    digits[static_cast<unsigned char>(kStandardAlphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return digits;
}

constexpr std::array<std::uint8_t, 256> kDigits = makeDigits();

std::string encode(std::span<const std::uint8_t> bytes, std::string_view alphabet, bool fill) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    text += alphabet[(group >> 18) & 0x3F];
    text += alphabet[(group >> 12) & 0x3F];
    text += alphabet[(group >> 6) & 0x3F];
    text += alphabet[group & 0x3F];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 0) {
    return text;
  }
  // A lone byte 0x4D becomes 0x4D0000, whose top digits are 19 and 16: "TQ", or "TQ==" with fill.
  std::uint32_t group = std::uint32_t{bytes[i]} << 16;
  if (rest == 2) {
    group |= std::uint32_t{bytes[i + 1]} << 8;
  }
  text += alphabet[(group >> 18) & 0x3F];
  text += alphabet[(group >> 12) & 0x3F];
  if (rest == 2) {
    text += alphabet[(group >> 6) & 0x3F];
  }
  if (fill) {
    text.append(rest == 1 ? "==" : "=");
  }
  return text;
}

}  // namespace

std::string encodeBase64(std::span<const std::uint8_t> bytes) {
  return encode(bytes, kStandardAlphabet, true);
}

std::string encodeBase64Url(std::span<const std::uint8_t> bytes) {
  return encode(bytes, kUrlAlphabet, false);
}

std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) {
    return std::nullopt;
  }
  std::size_t fill = 0;
  if (!text.empty() && text.back() == '=') {
    // The length is at least 4 here, so the index is valid. For "A===" this counts 2, and the '='
    // left over then fails as a digit.
    fill = text[text.size() - 2] == '=' ? 2 : 1;
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const std::size_t digitsHere = last ? 4 - fill : 4;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      std::uint8_t digit = 0;
      if (k < digitsHere) {
        digit = kDigits[static_cast<unsigned char>(text[i + k])];
        if (digit == kNoDigit) {
          return std::nullopt;  // also a "=" before the fill at the end
        }
      }
      group = (group << 6) | digit;
    }
    // "TQ==" has two real digits, so the group is 0x4D0000 and only its top byte is output.
    bytes.push_back(static_cast<std::uint8_t>(group >> 16));
    if (digitsHere > 2) {
      bytes.push_back(static_cast<std::uint8_t>(group >> 8));
    }
    if (digitsHere > 3) {
      bytes.push_back(static_cast<std::uint8_t>(group));
    }
  }
  return bytes;
}

}  // namespace fyrne
