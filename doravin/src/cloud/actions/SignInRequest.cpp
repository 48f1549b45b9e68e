/*
 * Builds the URLs of an OpenID Connect sign-in as plain text, without sending anything.
 * makeAuthorizationUrl is the widest of them: it nests the result of makeRedirectUri as one
 * parameter, and both rely on makeQueryString for escaping.
 */
#include "cloud/actions/SignInRequest.h"

#include <fmt/format.h>

#include <cstddef>

#include "fyrne/Unicode.h"
#include "fyrne/net/UrlEscape.h"

namespace qeth::cloud::actions {

std::string makeQueryString(const fyrne::Dictionary<std::string>& parameters) {
  std::string query;
  for (const auto& [key, value] : parameters) {
    // Enough to tell the first pair from later ones, since each pair adds at least its '=', even
    // with an empty key and value.
    if (!query.empty()) {
      query.push_back('&');
    }
    query += fyrne::net::escapeUrlComponent(key);
    query.push_back('=');
    query += fyrne::net::escapeUrlComponent(value);
  }
  return query;
}

std::string makeRedirectUri(std::optional<std::string_view> alias, std::optional<std::string_view> redirectAddress) {
  if (!alias || !redirectAddress) {
    return std::string(kApplicationRedirectUri);
  }
  fyrne::Dictionary<std::string> parameters;
  parameters["app_callback"] = std::string(kApplicationRedirectUri);
  parameters["kc_idp_hint"] = std::string(*alias);
  return fmt::format("{}?{}", *redirectAddress, makeQueryString(parameters));
}

std::string makeAuthorizationUrl(std::string_view signInEndpoint, std::string_view alias,
                                 std::optional<std::string_view> redirectAddress, std::string_view state,
                                 std::string_view codeChallenge) {
  fyrne::Dictionary<std::string> parameters;
  parameters["client_id"] = std::string(kClientId);
  parameters["code_challenge"] = std::string(codeChallenge);
  parameters["code_challenge_method"] = "S256";
  parameters["kc_idp_hint"] = std::string(alias);
  // A redirect URI with a query is escaped a second time here: its '&' becomes "%26" and its '%'
  // becomes "%25", which keeps its inner kc_idp_hint apart from the outer one.
  parameters["redirect_uri"] = makeRedirectUri(alias, redirectAddress);
  parameters["response_type"] = "code";
  parameters["scope"] = "openid";
  parameters["state"] = std::string(state);
  return fmt::format("{}/realms/{}/protocol/openid-connect/auth?{}", signInEndpoint, kRealm,
                     makeQueryString(parameters));
}

std::string serverWords(std::string_view text) {
  constexpr std::size_t kLimit = 200;
  if (text.size() <= kLimit) {
    return std::string(text);
  }
  // If a three-byte character covers bytes 199 to 201, counted from 0, the cut falls at 199. The
  // mark adds three bytes in UTF-8, so a shortened text can reach 203.
  std::string kept(text.substr(0, fyrne::unicode::utf8PrefixLength(text, kLimit)));
  kept += "…";
  return kept;
}

std::string makeTokenEndpoint(std::string_view signInEndpoint) {
  // The endpoint is used as given, so one ending in '/' would yield "//realms".
  return fmt::format("{}/realms/{}/protocol/openid-connect/token", signInEndpoint, kRealm);
}

std::string makeLogoutEndpoint(std::string_view signInEndpoint) {
  return fmt::format("{}/realms/{}/protocol/openid-connect/logout", signInEndpoint, kRealm);
}

}  // namespace qeth::cloud::actions
