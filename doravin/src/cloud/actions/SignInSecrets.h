#pragma once

#include <string>
#include <string_view>

namespace qeth::cloud::actions {

// 32 bytes from the system's CSPRNG in base64url without padding (43 characters): a fresh PKCE
// code verifier, or the state of a sign-in.
std::string makeRandomToken();

// The PKCE "S256" challenge of a verifier: base64url without padding of its SHA-256.
std::string makeCodeChallenge(std::string_view verifier);

}  // namespace qeth::cloud::actions
