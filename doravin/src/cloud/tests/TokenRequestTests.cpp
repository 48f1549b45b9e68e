#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cloud/actions/ApiSignIn.h"
#include "cloud/actions/ApiSignOut.h"
#include "cloud/actions/AuthorizedRequest.h"
#include "cloud/actions/SignInSecrets.h"
#include "cloud/actions/Util.h"
#include "cloud/model/AuthData.h"
#include "cloud/model/QvDownload.h"
#include "common/model/AuthError.h"
#include "common/model/BackendError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Logger.h"
#include "fyrne/detail/ActionState.h"
#include "fyrne/net/UrlEscape.h"
#include "fyrne/net/actions/HttpGet.h"
#include "support/CloudSignInTest.h"

namespace qeth::cloud {
namespace {

using nlohmann::json;
using test::codeGrant;
using test::describe;
using test::payloadOf;

constexpr std::string_view kDownloadPath = "/client/api/v4/packages/42/download";
constexpr std::string_view kTokenPath = "/realms/Brenthaval/protocol/openid-connect/token";
constexpr std::string_view kLogoutPath = "/realms/Brenthaval/protocol/openid-connect/logout";

// The scenario's routes with one route: `answers` in order, the last one repeated.
json route(std::string_view method, std::string_view path, const std::vector<json>& answers) {
  json routes = json::object();
  routes[std::string(method) + " " + std::string(path)] = answers;
  return routes;
}

const json kDownload = {{"status", 200},
                        {"contentType", "application/json"},
                        {"json", {{"url", "https://cdn.example/p.zip"}, {"size", 1024}, {"checksum", "abc"}}}};

class TokenRequestTest : public test::CloudSignInTest {
protected:
  // Runs the request road for a download on this thread, in an action context of its own.
  fyrne::Result<model::QvDownload> download() {
    fyrne::detail::ActionState state;
    state.runner = &host().runner();
    fyrne::ActionContext context(&state, &storage(), nullptr, m_root, nullptr);
    fyrne::net::actions::HttpGet get;
    get.url = m_api->origin() + std::string(kDownloadPath);
    return actions::performAuthorizedRequest<model::QvDownload>(context, get);
  }

  // The "authorization" of each request to `path`, "<none>" for a request without one.
  std::vector<std::string> authorizations(std::string_view path) const {
    std::vector<std::string> values;
    for (const json& request : m_api->requestsTo(path)) {
      values.push_back(request.at("headers").value("authorization", "<none>"));
    }
    return values;
  }

  // The refresh grants the provider has answered so far.
  std::size_t providerRefreshes() const {
    std::size_t count = 0;
    for (const json& entry : providerLog()) {
      count += entry.value("grant_type", "") == "refresh_token" ? 1 : 0;
    }
    return count;
  }

  // Signs in with the provider, then replaces the access token by one the fake API refuses.
  model::AuthData signInWithStaleAccessToken() {
    EXPECT_TRUE(run(codeGrant(signInCode())));
    model::AuthData stale = tokens().value_or(model::AuthData{});
    stale.access_token = "stale";
    EXPECT_TRUE(storage().assignOrUpdate(m_root, stale));
    return stale;
  }
};

// A refused access token leads to one refresh with the provider and a successful retry; the
// provider has rotated the refresh token, and the new one is stored.
TEST_F(TokenRequestTest, ARefusedTokenIsRefreshedWithTheProvider) {
  start(json{{"refused", {"stale"}}, {"routes", route("GET", kDownloadPath, {kDownload})}});
  const model::AuthData stale = signInWithStaleAccessToken();

  const fyrne::Result<model::QvDownload> result = download();
  ASSERT_TRUE(result) << describe(result);
  EXPECT_EQ(result->checksum, "abc");
  const std::optional<model::AuthData> renewed = tokens();
  ASSERT_TRUE(renewed);
  EXPECT_NE(renewed->refresh_token, stale.refresh_token);
  EXPECT_EQ(authorizations(kDownloadPath),
            (std::vector<std::string>{"Bearer stale", "Bearer " + renewed->access_token}));
  EXPECT_EQ(providerRefreshes(), 1U);
}

// Two requests whose 401s overlap refresh once: the second finds the token the first stored.
// A third request later sends that token without refreshing.
TEST_F(TokenRequestTest, OverlappingRefusalsRefreshOnce) {
  start(json{{"refused", {"stale"}}, {"holdUntil", 2}, {"routes", route("GET", kDownloadPath, {kDownload})}});
  signInWithStaleAccessToken();

  std::optional<fyrne::Result<model::QvDownload>> first;
  std::optional<fyrne::Result<model::QvDownload>> second;
  std::thread one([&] { first = download(); });
  std::thread two([&] { second = download(); });
  one.join();
  two.join();
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(*first) << describe(*first);
  EXPECT_TRUE(*second) << describe(*second);
  EXPECT_EQ(providerRefreshes(), 1U);
  const std::string renewed = "Bearer " + tokens()->access_token;
  EXPECT_EQ(authorizations(kDownloadPath),
            (std::vector<std::string>{"Bearer stale", "Bearer stale", renewed, renewed}));

  EXPECT_TRUE(download());
  EXPECT_EQ(authorizations(kDownloadPath).back(), renewed);
  EXPECT_EQ(providerRefreshes(), 1U);
}

// The code grant's body as it leaves: the client, the delivered code, the verifier whose S256
// challenge the authorisation URL carried, and the redirect URI; no Authorization header.
TEST_F(TokenRequestTest, TheCodeGrantSendsTheVerifierOfItsSignIn) {
  const json tokenAnswer = {{"status", 200},
                            {"contentType", "application/json"},
                            {"json", {{"access_token", "a-1"}, {"refresh_token", "r-1"}, {"expires_in", 300}}}};
  start(json{{"routes", route("POST", kTokenPath, {tokenAnswer})}}, true);
  const std::string url = m_module->pendingSignIns().begin(m_server.origin(), "acme", std::nullopt);
  const auto query = fyrne::net::detail::parseQueryString(url);
  const std::string state = query.find("state")->value;
  ASSERT_TRUE(m_module->receiveRedirect("Brenthaval-Doravin://authentication?code=c-1&state=" + state));

  const fyrne::Result<fyrne::Any> signedIn = run(codeGrant("c-1"));
  ASSERT_TRUE(signedIn) << describe(signedIn);
  EXPECT_EQ(tokens()->access_token, "a-1");
  EXPECT_EQ(tokens()->refresh_token, "r-1");
  const std::vector<json> sent = m_api->requestsTo(kTokenPath);
  ASSERT_EQ(sent.size(), 1U);
  const std::string body = sent[0].at("body");
  const std::string prefix = "client_id=client-app&code=c-1&code_verifier=";
  const std::string suffix = "&grant_type=authorization_code&redirect_uri=Brenthaval-Doravin%3A%2F%2Fauthentication";
  ASSERT_EQ(body.size(), prefix.size() + 43 + suffix.size()) << body;
  EXPECT_EQ(body.substr(0, prefix.size()), prefix);
  EXPECT_EQ(body.substr(prefix.size() + 43), suffix);
  EXPECT_EQ(actions::makeCodeChallenge(body.substr(prefix.size(), 43)), query.find("code_challenge")->value);
  EXPECT_FALSE(sent[0].at("headers").contains("authorization"));
  EXPECT_EQ(sent[0].at("headers").at("content-type"), "application/x-www-form-urlencoded");
}

// Token answers that are not tokens leave the stored ones as they were.
TEST_F(TokenRequestTest, UnusableTokenAnswersLeaveTheTokens) {
  const std::vector<json> answers = {
      {{"status", 503}, {"contentType", "text/html"}, {"body", "<html>down</html>"}},
      {{"status", 200}, {"contentType", "application/json"}, {"json", {{"access_token", "a-2"}, {"expires_in", 300}}}},
  };
  start(json{{"routes", route("POST", kTokenPath, answers)}}, true);
  ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AuthData{"a-1", "r-1"}));

  const fyrne::Result<fyrne::Any> unavailable = run(actions::ApiSignIn{});
  const auto* auth = payloadOf<common::model::AuthError>(unavailable);
  ASSERT_NE(auth, nullptr) << describe(unavailable);
  EXPECT_EQ(auth->statusCode, fyrne::net::HttpStatusCode::kServiceUnavailable);
  EXPECT_EQ(auth->details, "Authorization failed");

  const fyrne::Result<fyrne::Any> incomplete = run(actions::ApiSignIn{});
  const auto* backend = payloadOf<common::model::BackendError>(incomplete);
  ASSERT_NE(backend, nullptr) << describe(incomplete);
  EXPECT_EQ(backend->details,
            "Failed to parse server response as AuthData: Non-optional field \"cloud.model.AuthData.refresh_token\" "
            "is missing");

  EXPECT_EQ(tokens()->access_token, "a-1");
  EXPECT_EQ(tokens()->refresh_token, "r-1");
  EXPECT_EQ(m_api->requestsTo(kTokenPath).size(), 2U);
}

// A refused token request carries the sign-in server's "error" and "error_description" (cut when
// long) in its AuthError, and is logged on "cloud" with them; a bare "invalid_grant" adds nothing
// to "Invalid Grant".
TEST_F(TokenRequestTest, ARefusedTokenRequestCarriesTheServersWordsAndIsLogged) {
  const std::string longWords(300, 'w');
  struct Case {
    json answer;
    int status;
    std::string details;
    std::string logged;  // after "The sign-in server answered the token request with HTTP "
  };
  const std::vector<Case> cases = {
      {test::jsonAnswer(400, {{"error", "invalid_grant"}, {"error_description", "grant request is invalid"}}), 400,
       "Invalid Grant (invalid_grant: grant request is invalid)", "400: invalid_grant: grant request is invalid"},
      {test::jsonAnswer(400, {{"error", "invalid_grant"}}), 400, "Invalid Grant", "400"},
      {test::jsonAnswer(401, {{"error", "invalid_client"}, {"error_description", "client authentication failed"}}), 401,
       "Unauthorized (invalid_client: client authentication failed)", "401: invalid_client: client authentication failed"},
      {test::jsonAnswer(400, {{"error", "invalid_request"}}), 400, "Authorization failed (invalid_request)",
       "400: invalid_request"},
      {test::jsonAnswer(400, {{"error", "invalid_request"}, {"error_description", longWords}}), 400,
       "Authorization failed (invalid_request: " + std::string(200, 'w') + "…)",
       "400: invalid_request: " + std::string(200, 'w') + "…"},
      {{{"status", 503}, {"contentType", "text/html"}, {"body", "<html>down</html>"}}, 503, "Authorization failed", "503"},
  };
  std::vector<json> answers;
  for (const Case& c : cases) {
    answers.push_back(c.answer);
  }
  start(json{{"routes", route("POST", kTokenPath, answers)}}, true);
  ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AuthData{"a-1", "r-1"}));
  std::ostringstream text;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(text);
  sink->set_pattern("[%n] %v");
  fyrne::addLogSink(sink);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.details);
    text.str("");
    const fyrne::Result<fyrne::Any> refused = run(actions::ApiSignIn{});
    const auto* auth = payloadOf<common::model::AuthError>(refused);
    ASSERT_NE(auth, nullptr) << describe(refused);
    EXPECT_EQ(static_cast<int>(auth->statusCode), c.status);
    EXPECT_EQ(auth->details, c.details);
    EXPECT_TRUE(actions::isRefusedSignIn(refused.error()));
    EXPECT_NE(text.str().find("[cloud] The sign-in server answered the token request with HTTP " + c.logged + "\n"),
              std::string::npos)
        << text.str();
  }
  fyrne::detail::distributingSink()->remove_sink(sink);
  EXPECT_EQ(tokens()->refresh_token, "r-1");
}

// The tokens are gone locally while the logout request is still on its way.
TEST_F(TokenRequestTest, SignOutForgetsTheTokensBeforeTheRequestLeaves) {
  start(json{{"routes", route("POST", kLogoutPath, {json{{"status", 204}, {"waitFor", "go"}}})}}, true);
  ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AuthData{"a-1", "r 1"}));

  std::optional<fyrne::Result<fyrne::Nothing>> result;
  std::thread signOut([&] {
    fyrne::detail::ActionState state;
    state.runner = &host().runner();
    fyrne::ActionContext context(&state, &storage(), nullptr, m_root, nullptr);
    result = actions::ApiSignOut{}(context);
  });
  const bool arrived = m_api->waitForRequests(1);
  const bool storedMeanwhile = tokens().has_value();
  m_api->release("go");
  signOut.join();
  ASSERT_TRUE(arrived);
  EXPECT_FALSE(storedMeanwhile);
  ASSERT_TRUE(result && *result);

  const std::vector<json> sent = m_api->requestsTo(kLogoutPath);
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(sent[0].at("body"), "client_id=client-app&refresh_token=r%201");
  EXPECT_FALSE(sent[0].at("headers").contains("authorization"));
}

// Every logger at trace into a memory sink while a user signs in, has the tokens refreshed, makes
// an authorised request whose refused token is refreshed, and signs out: no token, code or
// verifier reaches the log.
TEST_F(TokenRequestTest, NoSecretReachesAnyLog) {
  start(json{{"refused", {"stale"}}, {"routes", route("GET", kDownloadPath, {kDownload})}});
  std::ostringstream text;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(text);
  sink->set_level(spdlog::level::trace);
  fyrne::addLogSink(sink);
  const auto everyLoggerAtTrace = [] {
    spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& logger) { logger->set_level(spdlog::level::trace); });
  };
  everyLoggerAtTrace();

  std::vector<std::string> secrets;
  const std::string url = m_module->pendingSignIns().begin(m_server.origin(), "acme", std::nullopt);
  const std::string address = test::signInWithBrowser(m_server.caFile(), url);
  ASSERT_TRUE(m_module->receiveRedirect(address)) << address;
  ASSERT_EQ(m_handed.size(), 1U);
  ASSERT_TRUE(m_handed[0].code);
  secrets.push_back(*m_handed[0].code);
  everyLoggerAtTrace();
  ASSERT_TRUE(run(codeGrant(*m_handed[0].code)));
  secrets.push_back(tokens()->access_token);
  secrets.push_back(tokens()->refresh_token);
  ASSERT_TRUE(run(actions::ApiSignIn{}));
  secrets.push_back(tokens()->access_token);
  secrets.push_back(tokens()->refresh_token);
  ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AuthData{"stale", tokens()->refresh_token}));
  const fyrne::Result<model::QvDownload> downloaded = download();
  ASSERT_TRUE(downloaded) << describe(downloaded);
  secrets.push_back(tokens()->access_token);
  secrets.push_back(tokens()->refresh_token);
  ASSERT_TRUE(run(actions::ApiSignOut{}));
  // A refused redirect is logged, without what it carried.
  EXPECT_FALSE(m_module->receiveRedirect(address));
  fyrne::detail::distributingSink()->remove_sink(sink);

  const std::string log = text.str();
  EXPECT_FALSE(log.empty()) << "the refused redirect was logged";
  for (const std::string& secret : secrets) {
    ASSERT_FALSE(secret.empty());
    EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
  }
  // The verifier never leaves the module; like the tokens and the code it is a run of 43
  // base64url characters, and no such run is in the log.
  EXPECT_FALSE(std::regex_search(log, std::regex("[A-Za-z0-9_-]{40,}"))) << log;
}


}  // namespace
}  // namespace qeth::cloud
