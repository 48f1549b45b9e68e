/*
 * Checks the pure text-building steps of a sign-in against fixed expected strings, with no server
 * or module started. The cases build on each other: Base64 encoding first, then the code challenge
 * and random tokens that use its URL form, then the addresses that carry them. Expected URLs are
 * written out in full, so a change in key order, escaping or realm path fails here.
 */
#include "cloud/actions/SignInRequest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/actions/Base64.h"
#include "cloud/actions/SignInSecrets.h"

namespace qeth::cloud::actions {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) {
  // The range holds just the characters, so no terminating zero gets encoded.
  return {text.begin(), text.end()};
}

TEST(Base64Test, MeetsTheRfc4648Vectors) {
  // The lengths 0 to 6 reach each remainder modulo 3: "f" needs two padding characters, "fo" one
  // and "foo" none.
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [input, expected] : vectors) {
    SCOPED_TRACE(input);
    const std::vector<std::uint8_t> bytes = bytesOf(input);
    EXPECT_EQ(encodeBase64(bytes.data(), bytes.size()), expected);
    // The leading "x" shows that the callback form emits only the encoded characters and leaves
    // earlier output alone; empty input must leave just "x".
    std::string appended = "x";
    encodeBase64(bytes.data(), bytes.size(), [&](char c) { appended.push_back(c); });
    EXPECT_EQ(appended, std::string("x") + expected);
  }
}

TEST(Base64Test, UrlFormUsesTheUrlAlphabetWithoutPadding) {
  // These bytes reach both characters that differ between the alphabets: fb ff bf splits into the
  // 6-bit values 62, 63, 62, 63, giving "+/+/" or "-_-_". The lone 3e gives 15 and 32, "Pg", plus
  // padding in the standard form only.
  const std::vector<std::uint8_t> bytes = {0xfb, 0xff, 0xbf, 0x3e};
  EXPECT_EQ(encodeBase64(bytes.data(), bytes.size()), "+/+/Pg==");
  EXPECT_EQ(encodeBase64Url(bytes.data(), bytes.size()), "-_-_Pg");
  EXPECT_EQ(encodeBase64Url(bytes.data(), 0), "");
}

TEST(SignInSecretsTest, ChallengeIsTheS256OfTheVerifier) {
  // The example of RFC 7636, appendix B.
  EXPECT_EQ(makeCodeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(SignInSecretsTest, RandomTokensAreFreshUrlSafe43CharacterTexts) {
  std::set<std::string> seen;
  for (int i = 0; i < 16; ++i) {
    const std::string token = makeRandomToken();
    // 43 is the unpadded Base64 length of 32 bytes: 256 bits at 6 per character, rounded up.
    EXPECT_EQ(token.size(), 43U);
    EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos)
        << token;
    // The set drops duplicates, so the final size is 16 only if no token repeated.
    seen.insert(token);
  }
  EXPECT_EQ(seen.size(), 16U);
}

TEST(SignInRequestTest, AuthorizationUrlCarriesPkceStateAndScopeInKeyOrder) {
  const std::string challenge = makeCodeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
  // Without a partner address the redirect is the application's own URI, escaped once; the alias's
  // space becomes %20, not a plus sign.
  EXPECT_EQ(makeAuthorizationUrl("https://127.0.0.1:8443", "acme store", std::nullopt, "xyz", challenge),
            "https://127.0.0.1:8443/realms/Brenthaval/protocol/openid-connect/auth?client_id=client-app"
            "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&code_challenge_method=S256"
            "&kc_idp_hint=acme%20store&redirect_uri=Brenthaval-Doravin%3A%2F%2Fauthentication"
            "&response_type=code&scope=openid&state=xyz");

  // A partner's redirect address carries the application's URI and the alias, and is encoded
  // once more as the value of redirect_uri.
  EXPECT_EQ(makeAuthorizationUrl("https://s.example", "p", "https://partner.example/cb?x=1", "s t", "c"),
            "https://s.example/realms/Brenthaval/protocol/openid-connect/auth?client_id=client-app"
            "&code_challenge=c&code_challenge_method=S256&kc_idp_hint=p"
            "&redirect_uri=https%3A%2F%2Fpartner.example%2Fcb%3Fx%3D1%3Fapp_callback%3D"
            "Brenthaval-Doravin%253A%252F%252Fauthentication%26kc_idp_hint%3Dp"
            "&response_type=code&scope=openid&state=s%20t");
}

TEST(SignInRequestTest, RedirectUriNeedsBothAliasAndAddress) {
  EXPECT_EQ(makeRedirectUri("acme store", "https://partner.example/cb"),
            "https://partner.example/cb?app_callback=Brenthaval-Doravin%3A%2F%2Fauthentication"
            "&kc_idp_hint=acme%20store");
  EXPECT_EQ(makeRedirectUri("acme", std::nullopt), "Brenthaval-Doravin://authentication");
  // An address without an alias is ignored, not sent with an empty hint.
  EXPECT_EQ(makeRedirectUri(std::nullopt, "https://partner.example/cb"), "Brenthaval-Doravin://authentication");
  EXPECT_EQ(makeRedirectUri(std::nullopt, std::nullopt), "Brenthaval-Doravin://authentication");
}

TEST(SignInRequestTest, ServerAddressesFollowTheRealm) {
  EXPECT_EQ(makeTokenEndpoint("https://127.0.0.1:1"),
            "https://127.0.0.1:1/realms/Brenthaval/protocol/openid-connect/token");
  EXPECT_EQ(makeLogoutEndpoint("https://127.0.0.1:1"),
            "https://127.0.0.1:1/realms/Brenthaval/protocol/openid-connect/logout");
}

}  // namespace
}  // namespace qeth::cloud::actions
