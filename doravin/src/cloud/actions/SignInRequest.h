#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fyrne/Dictionary.h"

namespace qeth::cloud::actions {

// The sign-in server's realm and the application's public client.
inline constexpr std::string_view kRealm = "Brenthaval";
inline constexpr std::string_view kClientId = "client-app";
// Where the sign-in server sends the browser back to the application.
inline constexpr std::string_view kApplicationRedirectUri = "Brenthaval-Doravin://authentication";

// The pairs in ascending key order, key and value percent-encoded, joined as "k=v&k=v" (no '?').
std::string makeQueryString(const fyrne::Dictionary<std::string>& parameters);

// The redirect URI of an authorisation: with both an alias and a partner redirect address, that
// address (as given), '?', and the query "app_callback=<application URI>&kc_idp_hint=<alias>";
// otherwise the application's redirect URI.
std::string makeRedirectUri(std::optional<std::string_view> alias, std::optional<std::string_view> redirectAddress);

// The authorisation URL on the sign-in server at `signInEndpoint` for the code flow with PKCE:
// client_id, code_challenge, code_challenge_method "S256", kc_idp_hint, redirect_uri (from
// makeRedirectUri), response_type "code", scope "openid" and state, in this order.
std::string makeAuthorizationUrl(std::string_view signInEndpoint, std::string_view alias,
                                 std::optional<std::string_view> redirectAddress, std::string_view state,
                                 std::string_view codeChallenge);

// The sign-in server's words on why it refused (an "error_description"), kept for the user and
// the log: at most 200 bytes, a longer text cut at a character's end and marked with "…".
std::string serverWords(std::string_view text);

// The token and logout addresses on the sign-in server at `signInEndpoint`.
std::string makeTokenEndpoint(std::string_view signInEndpoint);
std::string makeLogoutEndpoint(std::string_view signInEndpoint);

}  // namespace qeth::cloud::actions
