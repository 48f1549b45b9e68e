#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fyrne {

// Standard base64 (RFC 4648 section 4): "=" fill, no line breaks.
std::string encodeBase64(std::span<const std::uint8_t> bytes);

// base64url (RFC 4648 section 5) without fill, as URLs and tokens carry it.
std::string encodeBase64Url(std::span<const std::uint8_t> bytes);

// The bytes of a standard base64 text, or none when the text is not one: its length must be a
// multiple of 4, every character from the alphabet, and "=" only as the last one or two
// characters.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text);

}  // namespace fyrne
