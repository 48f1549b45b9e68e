/*
 * Checks the links that send a user to a partner's sign-in page, by running the link actions on
 * partner entities and feeding the resulting redirects back to the cloud module. Each test first
 * starts its server side, then adds a partner, runs the actions and inspects the address that
 * comes back. Redirects the module accepts reach m_handed through a handler, so that list shows
 * which sign-in was matched. The last test goes on to the token request and compares it with the
 * link.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/PendingSignIns.h"
#include "cloud/actions/ApiGetPartnerConnectUrl.h"
#include "cloud/actions/ApiSignIn.h"
#include "cloud/actions/GetPartnerLoginUrl.h"
#include "cloud/model/AuthData.h"
#include "cloud/model/Partner.h"
#include "common/model/BackendError.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/net/UrlEscape.h"
#include "support/CloudApiTest.h"
#include "support/SignInBrowser.h"
#include "support/SignInServer.h"

namespace qeth::cloud {
namespace {

using nlohmann::json;
using test::apiPath;
using test::jsonAnswer;

// The query of an address split at '&' into its raw "key=value" pairs, in order.
std::vector<std::string> rawParameters(std::string_view url) {
  std::vector<std::string> pairs;
  // Without a '?', find gives npos and adding 1 wraps to 0, so the whole text is then split as a
  // query.
  std::string_view query = url.substr(url.find('?') + 1);
  while (!query.empty()) {
    // For "a=1&b=2" the first pass stores "a=1" and leaves "b=2"; the second finds no '&', takes
    // the rest and empties the view, which ends the loop. A trailing '&' adds no empty pair.
    const std::size_t end = query.find('&');
    pairs.emplace_back(query.substr(0, end));
    query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
  }
  return pairs;
}

// Gives the value of the first pair with this key, still percent-encoded, which is why the
// expected redirect addresses below are written encoded. An absent key gives nullopt, while "key="
// gives an empty string.
std::optional<std::string> rawParameter(std::string_view url, std::string_view key) {
  for (const std::string& pair : rawParameters(url)) {
    // The search is held to position 0, making it a prefix test, and the '=' belongs to the prefix
    // so that "state" cannot match a longer key such as "state_x".
    if (pair.rfind(std::string(key) + "=", 0) == 0) {
      return pair.substr(key.size() + 1);
    }
  }
  return std::nullopt;
}

// The pairs other than those of `keys`.
std::vector<std::string> parametersWithout(std::string_view url, const std::vector<std::string_view>& keys) {
  std::vector<std::string> kept;
  for (const std::string& pair : rawParameters(url)) {
    // A pair without '=' counts as a key in full, because substr accepts npos as its length. The
    // pairs left over keep their order, so comparing two results also compares the order of the
    // parameters.
    const std::string key = pair.substr(0, pair.find('='));
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
      kept.push_back(pair);
    }
  }
  return kept;
}

class PartnerLinksTest : public test::CloudApiTest {
protected:
  void TearDown() override {
    m_handed.clear();
    CloudApiTest::TearDown();
  }

  // Uses m_module, so the tests call it after they have started the system.
  void handleRedirects() {
    m_module->setRedirectHandler([this](const SignInRedirect& redirect) { m_handed.push_back(redirect); });
  }

  // The accepted redirects in order of arrival; a refused one adds nothing.
  std::vector<SignInRedirect> m_handed;
};

// The login and connect links of a partner with and without its own redirect address: the same
// address apart from the state (the cloud API's for connecting) and each sign-in's own challenge.
TEST_F(PartnerLinksTest, BuildsLoginAndConnectLinks) {
  // Both cases below get the same state from this answer. That works because each case ends its
  // connect sign-in with an accepted redirect before the next one begins.
  start({{"routes", {{"GET " + apiPath("/users/connect"), {jsonAnswer(200, {{"state", "c0nn3ct"}})}}}}});
  handleRedirects();
  struct Case {
    std::string_view label;
    long long partnerId;
    std::optional<std::string> redirectUrl;
    std::string redirectUri;
  };
  // With its own redirect address, the partner's address carries the application's as
  // app_callback. That inner value is encoded once inside the partner's address and again when the
  // whole address becomes redirect_uri, so its ':' turns into %3A and then %253A.
  const std::vector<Case> cases = {
      {"no redirect address", 5, std::nullopt, "Brenthaval-Doravin%3A%2F%2Fauthentication"},
      {"a redirect address", 6, "https://partner.example/cb",
       "https%3A%2F%2Fpartner.example%2Fcb%3Fapp_callback%3DBrenthaval-Doravin%253A%252F%252Fauthentication"
       "%26kc_idp_hint%3Dacme"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The third value, "acme", is the alias: it appears in the links as kc_idp_hint and comes back
    // with the redirect.
    const fyrne::EntityId partner = addChild(model::Partner{c.partnerId, "Acme", "acme", c.redirectUrl, {}, {}});
    const fyrne::Result<fyrne::Any> login = run(fyrne::Any(actions::GetPartnerLoginUrl{}), partner);
    const fyrne::Result<fyrne::Any> connect = run(fyrne::Any(actions::ApiGetPartnerConnectUrl{}), partner);
    ASSERT_TRUE(valueOf<std::string>(login)) << describe(login);
    ASSERT_TRUE(valueOf<std::string>(connect)) << describe(connect);
    const std::string& loginUrl = *valueOf<std::string>(login);
    const std::string& connectUrl = *valueOf<std::string>(connect);

    EXPECT_EQ(loginUrl.rfind(m_api->origin() + "/realms/Brenthaval/protocol/openid-connect/auth?", 0), 0U) << loginUrl;
    EXPECT_EQ(rawParameter(loginUrl, "redirect_uri"), c.redirectUri);
    EXPECT_EQ(rawParameter(loginUrl, "kc_idp_hint"), "acme");
    EXPECT_TRUE(connectUrl.ends_with("&state=c0nn3ct")) << connectUrl;
    EXPECT_NE(rawParameter(loginUrl, "state"), "c0nn3ct");
    // Two missing challenges would compare equal, so this also fails when neither link has one.
    EXPECT_NE(rawParameter(loginUrl, "code_challenge"), rawParameter(connectUrl, "code_challenge"));
    EXPECT_EQ(loginUrl.substr(0, loginUrl.find('?')), connectUrl.substr(0, connectUrl.find('?')));
    // The two parameters left out were compared above; everything else has to agree in value and
    // order.
    EXPECT_EQ(parametersWithout(loginUrl, {"state", "code_challenge"}),
              parametersWithout(connectUrl, {"state", "code_challenge"}));

    // Only the state the cloud API issued brings the connect sign-in back.
    EXPECT_FALSE(m_module->receiveRedirect("Brenthaval-Doravin://authentication?code=k&state=c0nn3cx"));
    EXPECT_TRUE(m_handed.empty());
    EXPECT_TRUE(m_module->receiveRedirect("Brenthaval-Doravin://authentication?code=k&state=c0nn3ct"));
    ASSERT_EQ(m_handed.size(), 1U);
    EXPECT_EQ(m_handed[0].alias, "acme");
    // Emptied so that the size check of the next case counts only its own redirect.
    m_handed.clear();
  }
}

// Connect answers that carry no usable state are errors of the cloud API, and no link comes back.
TEST_F(PartnerLinksTest, RefusesConnectAnswersWithoutAState) {
  // The answers are used up in order, one for each pass of the loop below: first an object with no
  // state at all, then one whose state is empty.
  start({{"routes",
          {{"GET " + apiPath("/users/connect"), {jsonAnswer(200, json::object()), jsonAnswer(200, {{"state", ""}})}}}}});
  const fyrne::EntityId partner = addChild(model::Partner{5, "Acme", "acme", {}, {}, {}});
  for (const char* label : {"no state", "an empty state"}) {
    SCOPED_TRACE(label);
    const fyrne::Result<fyrne::Any> connect = run(fyrne::Any(actions::ApiGetPartnerConnectUrl{}), partner);
    ASSERT_FALSE(connect);
    // The payload type matters as well as the failure: an error of another kind would give a null
    // pointer here.
    EXPECT_NE(connect.error().payload().tryGet<common::model::BackendError>(), nullptr) << describe(connect);
  }
  // Had the empty state been registered as a pending sign-in, this redirect would match it and be
  // accepted.
  EXPECT_FALSE(m_module->receiveRedirect("Brenthaval-Doravin://authentication?code=k&state="));
}

// A whole sign-in from the login link: the browser signs in at the provider, the redirect comes
// back, and the code grant stores the tokens, sending the redirect URI that the link carried.
TEST_F(PartnerLinksTest, SignsInThroughTheLoginLink) {
  test::SignInServer server;
  startSystem(server.caFile(), "https://127.0.0.1:9", server.origin());
  // Removes any tokens the fixture has stored, so that those found at the end can only come from
  // this sign-in.
  storage().remove(m_root, fyrne::typeInfo<model::AuthData>().id);
  handleRedirects();
  const fyrne::EntityId partner = addChild(model::Partner{5, "Acme", "acme", {}, {}, {}});

  const fyrne::Result<fyrne::Any> login = run(fyrne::Any(actions::GetPartnerLoginUrl{}), partner);
  ASSERT_TRUE(valueOf<std::string>(login)) << describe(login);
  const std::string address = test::signInWithBrowser(server.caFile(), *valueOf<std::string>(login));
  ASSERT_TRUE(m_module->receiveRedirect(address)) << address;
  ASSERT_EQ(m_handed.size(), 1U);
  ASSERT_TRUE(m_handed[0].code);

  // Only the code is filled in; the redirect URI sent with it comes from the pending sign-in that
  // the accepted redirect belonged to.
  actions::ApiSignIn signIn;
  signIn.authCode = *m_handed[0].code;
  const fyrne::Result<fyrne::Any> signedIn = run(fyrne::Any(signIn));
  ASSERT_TRUE(signedIn) << describe(signedIn);
  const auto tokens = storage().get<model::AuthData>(m_root);
  ASSERT_TRUE(tokens);
  EXPECT_FALSE(tokens->value()->access_token.empty());

  const std::vector<std::string> log = server.log();
  ASSERT_FALSE(log.empty());
  // The log holds one JSON text per entry, and the token request is the last thing sent.
  const json grant = json::parse(log.back());
  EXPECT_EQ(grant.value("grant_type", ""), "authorization_code");
  // parseQueryString decodes the values, so the link's redirect_uri can be compared directly with
  // the one in the grant. An authorisation code grant has to repeat the redirect URI of the
  // authorisation request.
  const fyrne::Dictionary<std::string> sent = fyrne::net::detail::parseQueryString(*valueOf<std::string>(login));
  ASSERT_NE(sent.find("redirect_uri"), sent.end());
  EXPECT_EQ(grant.value("redirect_uri", ""), sent.find("redirect_uri")->value);
  EXPECT_EQ(grant.value("redirect_uri", ""), "Brenthaval-Doravin://authentication");
}

}  // namespace
}  // namespace qeth::cloud
