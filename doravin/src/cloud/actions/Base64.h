#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace qeth::cloud::actions {

// Standard Base64 (RFC 4648 section 4): padded with "=", no line breaks. The audio records rely
// on exactly this form.
std::string encodeBase64(const std::uint8_t* data, std::size_t size);
// The same text, handed to `append` one character at a time, in order.
void encodeBase64(const std::uint8_t* data, std::size_t size, const std::function<void(char)>& append);

// Base64url (RFC 4648 section 5) without padding, as PKCE and the sign-in state use it.
std::string encodeBase64Url(const std::uint8_t* data, std::size_t size);

}  // namespace qeth::cloud::actions
