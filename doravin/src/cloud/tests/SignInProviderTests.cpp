/*
 * Runs sign-in, token refresh and sign-out against a test provider, with a scripted browser
 * opening the authorisation links. The first two tests call the link builder and PendingSignIns
 * directly; the others go through the module's actions and the tokens stored on the data root. A
 * link starts a pending sign-in, its redirect delivers a code, and the code grant exchanges that
 * for tokens. Besides the results, the tests read the provider's log, which tells a request the
 * provider refused from one that was never sent.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <spdlog/logger.h>
#include <spdlog/sinks/null_sink.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cloud/CloudModule.h"
#include "cloud/PendingSignIns.h"
#include "cloud/actions/ApiSignIn.h"
#include "cloud/actions/ApiSignOut.h"
#include "cloud/actions/SignInRequest.h"
#include "cloud/actions/SignInSecrets.h"
#include "cloud/model/AuthData.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "common/model/AuthError.h"
#include "common/model/InternalError.h"
#include "common/model/NetworkError.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/net/UrlEscape.h"
#include "support/CloudSignInTest.h"
#include "support/SignInBrowser.h"
#include "support/SignInServer.h"

namespace qeth::cloud {
namespace {

// The query of an address the browser stopped at, "Brenthaval-Doravin://authentication?...".
fyrne::Dictionary<std::string> queryOf(const std::string& address) {
  return fyrne::net::detail::parseQueryString(address);
}

// Returns a copy, so the result stays valid when the dictionary is a temporary, as in
// valueOf(queryOf(address), "code"). A missing key gives nullopt, which stays distinct from an
// empty value.
std::optional<std::string> valueOf(const fyrne::Dictionary<std::string>& query, std::string_view key) {
  const auto found = query.find(key);
  return found != query.end() ? std::optional<std::string>(found->value) : std::nullopt;
}

// The pinned authorisation URL is exactly the expected text, and the provider accepts it: after
// the login and consent it sends the browser back to the application with a code and the state.
TEST(SignInProviderTest, ThePinnedAuthorisationUrlLeadsBackToTheApplication) {
  test::SignInServer server;
  // The verifier and the state are fixed, which fixes the challenge too, so the whole link can be
  // compared as text with only the server's origin varying.
  const std::string url = actions::makeAuthorizationUrl(
      server.origin(), "acme store", std::nullopt, "xyz",
      actions::makeCodeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"));
  // The parameters stand in alphabetical order and their values are percent-encoded: the space in
  // the alias is %20, not '+', and "://" becomes %3A%2F%2F.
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
  // value_or turns a missing code into an empty one, so both fail the same check.
  EXPECT_FALSE(valueOf(query, "code").value_or("").empty()) << address;
}

// The address at which the browser stops is what the receiving end takes: a completed sign-in
// hands over its code, a cancelled one its error; either way that sign-in has ended.
TEST(SignInProviderTest, TheReceivingEndTakesTheProvidersRedirects) {
  test::SignInServer server;
  PendingSignIns signIns(std::make_shared<spdlog::logger>("test", std::make_shared<spdlog::sinks::null_sink_mt>()));
  std::vector<SignInRedirect> handed;
  signIns.setRedirectHandler([&](const SignInRedirect& redirect) { handed.push_back(redirect); });

  // Both passes share one server and one PendingSignIns, so the cancelled sign-in also shows that
  // a completed one does not get in the way of the next.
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
      // The handler gets the decoded code, the same value that parsing the address gives.
      EXPECT_EQ(handed[0].code, valueOf(queryOf(address), "code"));
      EXPECT_FALSE(handed[0].error);
    }
    EXPECT_FALSE(signIns.receiveRedirect(address)) << "a state is used once";
    // The repeated address did not reach the handler a second time either.
    EXPECT_EQ(handed.size(), 1U);
  }
}

using test::CloudSignInTest;
using test::codeGrant;
using test::describe;
using test::payloadOf;

using common::model::AuthError;
using common::model::InternalError;
using common::model::NetworkError;
using fyrne::net::HttpStatusCode;
using nlohmann::json;

// Follows one user's tokens through four requests: the code grant, the same code again, a refresh,
// and a refresh with the token that was already spent. The log grows only when a request really
// goes out, so its size is checked along the way.
TEST_F(CloudSignInTest, TheCodeGrantStoresTheTokensAndARefreshRotatesThem) {
  start();
  const std::string code = signInCode();
  ASSERT_FALSE(code.empty());
  // The fields name another partner: the redirect URI of the pending sign-in is what is sent.
  fyrne::Result<fyrne::Any> signedIn =
      run(actions::ApiSignIn{code, std::string("other"), std::string("https://partner.example/cb")});
  ASSERT_TRUE(signedIn) << describe(signedIn);
  // Kept as a copy, because the refresh further down is compared with it and the last step stores
  // it again.
  const std::optional<model::AuthData> first = tokens();
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->access_token.empty());
  EXPECT_FALSE(first->refresh_token.empty());
  std::vector<json> log = providerLog();
  ASSERT_EQ(log.size(), 1U);
  // The whole entry is compared, so a field more or less in the request fails the test. The extra
  // parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(log[0], (json{{"request", "token"},
                          {"grant_type", "authorization_code"},
                          {"fields", {"client_id", "code", "code_verifier", "grant_type", "redirect_uri"}},
                          {"client_id", "client-app"},
                          {"redirect_uri", "Brenthaval-Doravin://authentication"},
                          {"authorization", false},
                          {"outcome", "success"}}));

  // The code again: no accepted redirect delivers it now, so nothing is sent.
  fyrne::Result<fyrne::Any> again = run(codeGrant(code));
  const auto* refused = payloadOf<AuthError>(again);
  ASSERT_NE(refused, nullptr) << describe(again);
  // kInvalid stands where an HTTP status would be, as no answer was received; a refusal by the
  // provider carries kBadRequest instead, as at the end of this test.
  EXPECT_EQ(refused->statusCode, HttpStatusCode::kInvalid);
  EXPECT_EQ(refused->details, "Invalid authorization data");
  EXPECT_EQ(providerLog().size(), 1U);

  // A refresh replaces both tokens; the provider has rotated the refresh token.
  fyrne::Result<fyrne::Any> refreshed = run(actions::ApiSignIn{});
  ASSERT_TRUE(refreshed) << describe(refreshed);
  const std::optional<model::AuthData> second = tokens();
  ASSERT_TRUE(second);
  EXPECT_NE(second->access_token, first->access_token);
  EXPECT_NE(second->refresh_token, first->refresh_token);
  log = providerLog();
  ASSERT_EQ(log.size(), 2U);
  // No code, verifier or redirect URI goes along with a refresh, only the client and the token.
  EXPECT_EQ(log[1], (json{{"request", "token"},
                          {"grant_type", "refresh_token"},
                          {"fields", {"client_id", "grant_type", "refresh_token"}},
                          {"client_id", "client-app"},
                          {"authorization", false},
                          {"outcome", "success"}}));

  // The spent refresh token is refused, and the stored tokens stay as they were.
  ASSERT_TRUE(storage().assignOrUpdate(m_root, *first));
  fyrne::Result<fyrne::Any> spent = run(actions::ApiSignIn{});
  const auto* grant = payloadOf<AuthError>(spent);
  ASSERT_NE(grant, nullptr) << describe(spent);
  EXPECT_EQ(grant->statusCode, HttpStatusCode::kBadRequest);
  // The details join the action's own words with the error code and description.
  EXPECT_EQ(grant->details, "Invalid Grant (invalid_grant: grant request is invalid)");
  EXPECT_EQ(tokens()->refresh_token, first->refresh_token);
}

// A code obtained for one sign-in's challenge, brought back under another sign-in's state, goes
// out with that other sign-in's verifier: the provider refuses it.
TEST_F(CloudSignInTest, ACodeIsRedeemedOnlyWithTheVerifierOfItsChallenge) {
  start();
  // Recognisable tokens are stored beforehand, so the last check can tell that the refused grant
  // did not overwrite or remove them.
  ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AuthData{"access", "refresh"}));
  // Both sign-ins have to be pending at once: the first supplies the challenge and the second the
  // state and, later, the verifier.
  const std::string first = m_module->pendingSignIns().begin(m_server.origin(), "acme", std::nullopt);
  const std::string second = m_module->pendingSignIns().begin(m_server.origin(), "acme", std::nullopt);
  const std::optional<std::string> secondState = valueOf(queryOf(second), "state");
  ASSERT_TRUE(secondState);
  // The state is the last parameter of the link, so cutting here removes it and leaves the first
  // sign-in's challenge and everything else in place.
  const std::size_t state = first.find("&state=");
  ASSERT_NE(state, std::string::npos);
  const std::string crossed = first.substr(0, state) + "&state=" + *secondState;

  const std::string address = test::signInWithBrowser(m_server.caFile(), crossed);
  m_handed.clear();
  // Accepted, because the state does belong to a pending sign-in. The receiving end sees no
  // challenge in the redirect, so the mismatch only shows when the provider checks the verifier.
  ASSERT_TRUE(m_module->receiveRedirect(address)) << address;
  ASSERT_EQ(m_handed.size(), 1U);
  ASSERT_TRUE(m_handed[0].code);

  fyrne::Result<fyrne::Any> result = run(codeGrant(*m_handed[0].code));
  const auto* refused = payloadOf<AuthError>(result);
  ASSERT_NE(refused, nullptr) << describe(result);
  EXPECT_EQ(refused->statusCode, HttpStatusCode::kBadRequest);
  EXPECT_EQ(refused->details, "Invalid Grant (invalid_grant: grant request is invalid)");
  const std::vector<json> log = providerLog();
  ASSERT_EQ(log.size(), 1U);
  // The request did go out and the provider turned it down, unlike a code that no pending sign-in
  // knows, for which nothing is sent.
  EXPECT_EQ(log[0].at("outcome"), "invalid_grant");
  EXPECT_EQ(tokens()->refresh_token, "refresh");
}

// Runs a refresh in four situations that end before the provider handles a request, and checks the
// kind of error and that the stored record is unchanged. The kind depends on the cause: AuthError
// for missing or unusable tokens, InternalError for the wrong entity, NetworkError for a failed
// connection.
TEST_F(CloudSignInTest, FailedTokenRequestsLeaveTheTokensAsTheyWere) {
  start();
  // A child of the data root gives the third case an entity of the same storage that is not the
  // root itself.
  const fyrne::EntityId child = storage().create();
  ASSERT_TRUE(storage().setParent(child, m_root));
  struct Case {
    const char* trace;
    std::optional<model::AuthData> stored;
    bool onChild;
    bool stopProvider;
    HttpStatusCode status;  // of an AuthError; none for the other records
    std::string details;    // empty: any
  };
  // The case that stops the provider has to stay last, because the server is not started again.
  const Case cases[] = {
      {"refresh without AuthData", std::nullopt, false, false, HttpStatusCode::kInvalid, "Authorization data not found"},
      {"empty refresh token", model::AuthData{"access", ""}, false, false, HttpStatusCode::kInvalid,
       "Invalid authorization data"},
      {"not the data root", model::AuthData{"access", "refresh"}, true, false, HttpStatusCode::kInvalid,
       "Action must be called on data root entity"},
      {"refused connection", model::AuthData{"access", "refresh"}, false, true, HttpStatusCode::kInvalid, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    // Removing the record first lets each case begin with exactly its own tokens; without it the
    // case with no AuthData would find what was there before.
    storage().remove(m_root, fyrne::typeInfo<model::AuthData>().id);
    if (c.stored) {
      ASSERT_TRUE(storage().assignOrUpdate(m_root, *c.stored));
    }
    if (c.stopProvider) {
      m_server.stop();
    }
    fyrne::Result<fyrne::Any> result = run(actions::ApiSignIn{}, c.onChild ? child : m_root);
    ASSERT_FALSE(result);
    if (c.onChild) {
      const auto* internal = payloadOf<InternalError>(result);
      ASSERT_NE(internal, nullptr) << describe(result);
      EXPECT_EQ(internal->details, c.details);
    } else if (c.stopProvider) {
      const auto* network = payloadOf<NetworkError>(result);
      ASSERT_NE(network, nullptr) << describe(result);
      EXPECT_EQ(network->statusCode, HttpStatusCode::kInvalid);
      // The text of a connection failure is left open and only has to be present.
      EXPECT_FALSE(network->details.empty());
    } else {
      const auto* auth = payloadOf<AuthError>(result);
      ASSERT_NE(auth, nullptr) << describe(result);
      EXPECT_EQ(auth->statusCode, c.status);
      EXPECT_EQ(auth->details, c.details);
    }
    // Reads the data root in every case, also when the action ran on the child.
    const std::optional<model::AuthData> after = tokens();
    EXPECT_EQ(after.has_value(), c.stored.has_value());
    // The line above has already compared whether a record exists; the tokens can only be compared
    // when both sides have one.
    if (after && c.stored) {
      EXPECT_EQ(after->access_token, c.stored->access_token);
      EXPECT_EQ(after->refresh_token, c.stored->refresh_token);
    }
    EXPECT_TRUE(providerLog().empty()) << "nothing reached the provider";
  }
}

TEST_F(CloudSignInTest, SignOutGivesUpTheRefreshTokenAndForgetsTheUser) {
  start();
  const std::string code = signInCode();
  ASSERT_TRUE(run(codeGrant(code)));
  // Copied before the sign-out removes the record, since the old tokens are needed again below.
  const model::AuthData signedIn = *tokens();
  const std::vector<fyrne::EntityId> partners = addPartnerAccounts();

  fyrne::Result<fyrne::Any> signedOut = run(actions::ApiSignOut{});
  ASSERT_TRUE(signedOut) << describe(signedOut);
  EXPECT_FALSE(tokens());
  for (const fyrne::EntityId partner : partners) {
    // Only the association has to go; the partner entities are still there to be asked.
    EXPECT_FALSE(storage().has(partner, fyrne::typeInfo<model::PartnerUserAssociation>().id));
  }
  const std::vector<json> log = providerLog();
  ASSERT_EQ(log.size(), 2U);
  // The first entry is the code grant, so the logout is the second. It sends the refresh token
  // with the client's id and no access token.
  EXPECT_EQ(log[1], (json{{"request", "logout"},
                          {"fields", {"client_id", "refresh_token"}},
                          {"client_id", "client-app"},
                          {"authorization", false},
                          {"outcome", "success"}}));

  // The provider has revoked the grant: the old refresh token no longer renews anything.
  ASSERT_TRUE(storage().assignOrUpdate(m_root, signedIn));
  fyrne::Result<fyrne::Any> refresh = run(actions::ApiSignIn{});
  const auto* refused = payloadOf<AuthError>(refresh);
  ASSERT_NE(refused, nullptr) << describe(refresh);
  EXPECT_EQ(refused->details, "Invalid Grant (invalid_grant: grant request is invalid)");
}

// Covers the two situations in which the provider cannot take part: there is no token to give up,
// or the server does not answer. Both still count as a successful sign-out.
TEST_F(CloudSignInTest, SignOutSucceedsWithoutTokensAndWithoutTheProvider) {
  start();
  // No tokens: nothing is sent, the partner accounts are forgotten all the same.
  std::vector<fyrne::EntityId> partners = addPartnerAccounts();
  ASSERT_TRUE(run(actions::ApiSignOut{}));
  for (const fyrne::EntityId partner : partners) {
    EXPECT_FALSE(storage().has(partner, fyrne::typeInfo<model::PartnerUserAssociation>().id));
  }
  // An empty log shows that the sign-out skipped the request, not that a request failed unnoticed.
  EXPECT_TRUE(providerLog().empty());

  // The provider is gone: the tokens are forgotten locally and the sign-out succeeds.
  ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AuthData{"access", "refresh"}));
  // Stopped only now, so that the first half ran with a provider that could have logged a request.
  m_server.stop();
  fyrne::Result<fyrne::Any> signedOut = run(actions::ApiSignOut{});
  // A failed connection is no error for signing out, whereas a refresh in the same situation
  // returns a NetworkError.
  EXPECT_TRUE(signedOut) << describe(signedOut);
  EXPECT_FALSE(tokens());
}


}  // namespace
}  // namespace qeth::cloud
