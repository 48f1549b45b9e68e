#include <gtest/gtest.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/null_sink.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cloud/PendingSignIns.h"
#include "cloud/actions/SignInRequest.h"
#include "cloud/actions/SignInSecrets.h"
#include "fyrne/net/UrlEscape.h"
#include "support/SignInBrowser.h"
#include "support/SignInServer.h"

namespace qeth::cloud {
namespace {

// The query of an address the browser stopped at, "Brenthaval-Doravin://authentication?...".
fyrne::Dictionary<std::string> queryOf(const std::string& address) {
  return fyrne::net::detail::parseQueryString(address);
}

std::optional<std::string> valueOf(const fyrne::Dictionary<std::string>& query, std::string_view key) {
  const auto found = query.find(key);
  return found != query.end() ? std::optional<std::string>(found->value) : std::nullopt;
}

// The pinned authorisation URL is exactly the expected text, and the provider accepts it: after
// the login and consent it sends the browser back to the application with a code and the state.
TEST(SignInProviderTest, ThePinnedAuthorisationUrlLeadsBackToTheApplication) {
  test::SignInServer server;
  const std::string url = actions::makeAuthorizationUrl(
      server.origin(), "acme store", std::nullopt, "xyz",
      actions::makeCodeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"));
  EXPECT_EQ(url, server.origin() +
                     "/realms/Brenthaval/protocol/openid-connect/auth?client_id=client-app"
                     "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&code_challenge_method=S256"
                     "&kc_idp_hint=acme%20store&redirect_uri=Brenthaval-Doravin%3A%2F%2Fauthentication"
                     "&response_type=code&scope=openid&state=xyz");

  const std::string address = test::signInWithBrowser(server.caFile(), url);
  // The provider writes the scheme in lower case, as URL parsers do.
  ASSERT_EQ(address.rfind("brenthaval-doravin://authentication?", 0), 0U) << address;
  const auto query = queryOf(address);
  EXPECT_EQ(valueOf(query, "state"), "xyz");
  EXPECT_EQ(valueOf(query, "iss"), server.issuer());
  EXPECT_FALSE(valueOf(query, "code").value_or("").empty()) << address;
}

// The address at which the browser stops is what the receiving end takes: a completed sign-in
// hands over its code, a cancelled one its error; either way that sign-in has ended.
TEST(SignInProviderTest, TheReceivingEndTakesTheProvidersRedirects) {
  test::SignInServer server;
  PendingSignIns signIns(std::make_shared<spdlog::logger>("test", std::make_shared<spdlog::sinks::null_sink_mt>()));
  std::vector<SignInRedirect> handed;
  signIns.setRedirectHandler([&](const SignInRedirect& redirect) { handed.push_back(redirect); });

  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "completed");
    handed.clear();
    const std::string address =
        test::signInWithBrowser(server.caFile(), signIns.begin(server.origin(), "acme", std::nullopt), cancel);
    ASSERT_TRUE(signIns.receiveRedirect(address)) << address;
    ASSERT_EQ(handed.size(), 1U);
    EXPECT_EQ(handed[0].alias, "acme");
    if (cancel) {
      EXPECT_EQ(handed[0].error, "access_denied");
      EXPECT_FALSE(handed[0].code);
    } else {
      ASSERT_TRUE(handed[0].code);
      EXPECT_EQ(handed[0].code, valueOf(queryOf(address), "code"));
      EXPECT_FALSE(handed[0].error);
    }
    EXPECT_FALSE(signIns.receiveRedirect(address)) << "a state is used once";
    EXPECT_EQ(handed.size(), 1U);
  }
}

}  // namespace
}  // namespace qeth::cloud
