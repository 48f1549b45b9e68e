/*
 * Produces the random tokens and the PKCE challenge of a sign-in, both as unpadded Base64url text.
 */
#include "cloud/actions/SignInSecrets.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "cloud/actions/Base64.h"
#include "fyrne/Assert.h"

namespace qeth::cloud::actions {

std::string makeRandomToken() {
  std::array<std::uint8_t, 32> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // getrandom may deliver fewer bytes than asked, so each round requests only the remainder.
    const ssize_t count = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (count < 0) {
      // Interrupted by a signal: ask again. The kernel's generator has no other failure here.
      FYRNE_ASSERT(errno == EINTR);
      continue;
    }
    filled += static_cast<std::size_t>(count);
  }
  // 32 bytes give 43 characters, the shortest verifier PKCE allows.
  return encodeBase64Url(bytes.data(), bytes.size());
}

std::string makeCodeChallenge(std::string_view verifier) {
  std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  const int done = EVP_Digest(verifier.data(), verifier.size(), digest.data(), &length, EVP_sha256(), nullptr);
  FYRNE_ASSERT(done == 1);
  // Only the `length` bytes written, 32 for SHA-256, are encoded; the buffer is larger and its
  // zero tail would spoil the challenge.
  return encodeBase64Url(digest.data(), length);
}

}  // namespace qeth::cloud::actions
