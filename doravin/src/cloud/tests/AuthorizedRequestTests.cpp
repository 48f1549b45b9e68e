#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "cloud/CloudModule.h"
#include "cloud/actions/ApiSignIn.h"
#include "cloud/actions/AuthorizedRequest.h"
#include "cloud/model/AuthData.h"
#include "cloud/model/QvDownload.h"
#include "common/model/AuthError.h"
#include "common/model/BackendError.h"
#include "common/model/InternalError.h"
#include "common/model/NetworkError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/AsyncHandle.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/detail/ActionState.h"
#include "fyrne/net/actions/HttpGet.h"
#include "fyrne/net/actions/HttpPost.h"
#include "support/EnvironmentGuard.h"
#include "support/FakeCloudApi.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempFolder.h"
#include "support/TestCertificateAuthority.h"
#include "support/TestHost.h"

namespace qeth::cloud {
namespace {

using fyrne::net::actions::HttpGet;
using fyrne::net::actions::HttpPost;
using nlohmann::json;
using test::jsonAnswer;

constexpr std::string_view kDownloadPath = "/client/api/v4/packages/42/download";
constexpr std::string_view kTelemetryPath = "/client/api/v4/telemetry";
constexpr std::string_view kTokenPath = "/realms/Brenthaval/protocol/openid-connect/token";

std::string route(std::string_view method, std::string_view path) {
  return std::string(method) + " " + std::string(path);
}

json answer(int status, std::string_view contentType, std::string_view body) {
  return {{"status", status}, {"contentType", contentType}, {"body", body}};
}

const json kDownload = {{"url", "https://cdn.example/p.zip"}, {"size", 1024}, {"checksum", "abc"}};
const json kApiError = {{"status", 403}, {"title", "T"}, {"detail", "D"}, {"timestampUnix", 1733875200}};

json tokens(std::string_view access, std::string_view refresh) {
  return jsonAnswer(200, {{"access_token", access}, {"refresh_token", refresh}, {"expires_in", 300}, {"token_type", "Bearer"}});
}

// The result of a road as one comparable value: the record that carries the error (or "text" for
// a plain message, "" for success) and its fields.
struct Outcome {
  std::string record;
  std::string details;
  int status = 0;
  int apiStatus = 0;

  friend bool operator==(const Outcome&, const Outcome&) = default;
  friend void PrintTo(const Outcome& o, std::ostream* out) {
    *out << "{" << o.record << ", \"" << o.details << "\", " << o.status << ", " << o.apiStatus << "}";
  }
};

Outcome outcomeOf(const fyrne::Error& error) {
  const fyrne::Any& payload = error.payload();
  if (const auto* e = payload.tryGet<common::model::AuthError>()) {
    return {"AuthError", e->details, static_cast<int>(e->statusCode)};
  }
  if (const auto* e = payload.tryGet<common::model::NetworkError>()) {
    return {"NetworkError", e->details, static_cast<int>(e->statusCode)};
  }
  if (const auto* e = payload.tryGet<common::model::BackendError>()) {
    return {"BackendError", e->details, static_cast<int>(e->httpStatusCode), e->apiStatusCode};
  }
  if (const auto* e = payload.tryGet<common::model::InternalError>()) {
    return {"InternalError", e->details};
  }
  return {"text", std::string(error.message())};
}

template <typename T>
Outcome outcomeOf(const fyrne::Result<T>& result) {
  return result ? Outcome{} : outcomeOf(result.error());
}

// An action that runs the road with its request and leaves the road's result in `slot`, also when
// it was canceled (the runner drops the result of a canceled worker body).
struct FetchDownload {
  HttpGet request;
  std::shared_ptr<std::optional<fyrne::Result<model::QvDownload>>> slot =
      std::make_shared<std::optional<fyrne::Result<model::QvDownload>>>();

  fyrne::Result<fyrne::Nothing> operator()(fyrne::ActionContext& context) const {
    *slot = actions::performAuthorizedRequest<model::QvDownload>(context, request);
    return fyrne::Nothing{};
  }
};

struct RoadTestTypes {};

class AuthorizedRequestTest : public fyrne::testing::RuntimeTest {
protected:
  void SetUp() override {
    fyrne::testing::reportAssertionsToStderr();
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      m_environment.set(name, std::nullopt);
    }
    RuntimeTest::SetUp();
  }

  // Starts the fake API with `scenario` as both the cloud API and the sign-in server, loads the
  // cloud module and starts the System; the data-root entity holds `stored` (no AuthData without).
  void start(const json& scenario, std::optional<model::AuthData> stored = model::AuthData{"a-1", "r-1"}) {
    m_api = std::make_unique<test::FakeCloudApi>(scenario);
    m_environment.set("SSL_CERT_FILE", m_api->caFile().string());
    m_environment.set(kCloudApiEndpointVariable, m_api->origin());
    m_environment.set(kSignInEndpointVariable, m_api->origin());
    ASSERT_TRUE(host().system().loadModule<CloudModule>());
    db().bindModule<RoadTestTypes>("cloudRoadTest", [](fyrne::TypeDb& types) {
      types.registerAction<FetchDownload>("FetchDownload", fyrne::TypeOptions::kWorkerSafe);
    });
    ASSERT_TRUE(host().system().start());
    m_state.runner = &host().runner();
    fyrne::Storage& storage = host().system().storage();
    m_root = storage.assure<fyrne::core::SingletonTag>().first;
    if (stored) {
      ASSERT_TRUE(storage.assignOrUpdate(m_root, *stored));
    }
    ASSERT_TRUE(host().runner().registerActionFinalizer<actions::ApiSignIn>(
        [this](const fyrne::ActionContext*, const actions::ApiSignIn&, const fyrne::Result<fyrne::Any>&) { ++m_signIns; }));
  }

  HttpGet downloadRequest() const {
    HttpGet get;
    get.url = m_api->origin() + std::string(kDownloadPath);
    return get;
  }

  HttpPost telemetryRequest() const {
    HttpPost post;
    post.url = m_api->origin() + std::string(kTelemetryPath);
    post.setContentType("application/json");
    post.params["items"] = fyrne::Any(3);
    return post;
  }

  // Runs the road on this thread in a context of its own, on the data-root entity.
  template <typename T, typename Request>
  fyrne::Result<T> send(const Request& request) {
    fyrne::ActionContext context(&m_state, &host().system().storage(), nullptr, m_root, nullptr);
    return actions::performAuthorizedRequest<T>(context, request);
  }

  std::optional<model::AuthData> storedTokens() {
    auto stored = host().system().storage().get<model::AuthData>(m_root);
    return stored ? std::optional<model::AuthData>(*stored->value()) : std::nullopt;
  }

  std::vector<std::string> authorizations(std::string_view path) const {
    std::vector<std::string> values;
    for (const json& request : m_api->requestsTo(path)) {
      values.push_back(request.at("headers").value("authorization", "<none>"));
    }
    return values;
  }

  fyrne::vfs::test::EnvironmentGuard m_environment;
  std::unique_ptr<test::FakeCloudApi> m_api;
  fyrne::detail::ActionState m_state;
  fyrne::EntityId m_root{0};
  std::atomic<int> m_signIns{0};
};

// Answers to one request without a refresh, and how the road reports them.
TEST_F(AuthorizedRequestTest, MapsEachAnswerWithoutRefreshing) {
  json untitled = kApiError;
  untitled.erase("title");
  json otherStatus = kApiError;
  otherStatus["status"] = 409;
  json incomplete = kDownload;
  incomplete.erase("checksum");
  struct Row {
    std::string_view name;
    json answer;
    Outcome expected;
  };
  const Row rows[] = {
      {"success", jsonAnswer(200, kDownload), {}},
      {"api error", jsonAnswer(403, kApiError), {"BackendError", "(403) T: D", 403, 403}},
      {"api error without title", jsonAnswer(403, untitled), {"BackendError", "(403) D", 403, 403}},
      {"api error of another status", jsonAnswer(403, otherStatus), {"BackendError", "(409) T: D", 403, 409}},
      {"html page", answer(502, "text/html", "<html>Bad gateway</html>"),
       {"NetworkError", "<html>Bad gateway</html>", 502}},
      {"empty body", answer(503, "text/plain", ""), {"NetworkError", "Service Unavailable", 503}},
      {"invalid grant", jsonAnswer(400, {{"error", "invalid_grant"}}), {"AuthError", "Invalid Grant", 400}},
      {"another grant error", jsonAnswer(400, {{"error", "invalid_request"}}),
       {"NetworkError", R"({"error": "invalid_request"})", 400}},
      {"text body", answer(200, "text/plain", "fine"), {"BackendError", "Unsupported content type"}},
      {"missing field", jsonAnswer(200, incomplete),
       {"BackendError", R"(Non-optional field "cloud.model.QvDownload.checksum" is missing)"}},
  };
  json scenario;
  for (const Row& row : rows) {
    scenario["routes"][route("GET", kDownloadPath)].push_back(row.answer);
  }
  start(scenario);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fyrne::Result<model::QvDownload> result = send<model::QvDownload>(downloadRequest());
    EXPECT_EQ(outcomeOf(result), row.expected);
    if (result) {
      EXPECT_EQ(result->url, "https://cdn.example/p.zip");
      EXPECT_EQ(result->size, 1024);
      EXPECT_EQ(result->checksum, "abc");
    }
  }
  EXPECT_EQ(authorizations(kDownloadPath), std::vector<std::string>(std::size(rows), "Bearer a-1"));
  EXPECT_EQ(m_signIns, 0);
  EXPECT_EQ(storedTokens()->access_token, "a-1");
}

// An action without a result takes any successful answer; the JSON body is the parameters.
TEST_F(AuthorizedRequestTest, AnActionWithoutResultTakesAnySuccessfulAnswer) {
  start({{"routes", {{route("POST", kTelemetryPath), {answer(202, "text/plain", "queued")}}}}});
  EXPECT_EQ(outcomeOf(send<fyrne::Nothing>(telemetryRequest())), Outcome{});
  const std::vector<json> sent = m_api->requestsTo(kTelemetryPath);
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(sent[0].at("body"), R"({"items":3})");
  EXPECT_EQ(sent[0].at("headers").at("authorization"), "Bearer a-1");
}

TEST_F(AuthorizedRequestTest, SendsNothingWithoutTokens) {
  start({{"routes", {{route("GET", kDownloadPath), {jsonAnswer(200, kDownload)}}}}}, std::nullopt);
  EXPECT_EQ(outcomeOf(send<model::QvDownload>(downloadRequest())),
            (Outcome{"InternalError", "Authorization data not found"}));
  EXPECT_TRUE(m_api->requests().empty());
  EXPECT_EQ(m_signIns, 0);
}

TEST_F(AuthorizedRequestTest, AFailedTransferIsANetworkErrorWithoutStatus) {
  start({});
  const HttpGet request = downloadRequest();
  m_api->stop();
  const Outcome outcome = outcomeOf(send<model::QvDownload>(request));
  EXPECT_EQ(outcome.record, "NetworkError");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_FALSE(outcome.details.empty());
  EXPECT_EQ(m_signIns, 0);
}


// Answers that make the road refresh: each row starts from its own stored tokens; the token
// endpoint of the fake answers the refreshes in turn.
TEST_F(AuthorizedRequestTest, RefreshesOnceWhenTheTokenIsEmptyOrRefused) {
  json apiError = kApiError;
  apiError["status"] = 401;
  const json grantRefused = jsonAnswer(400, {{"error", "invalid_grant"}});
  struct Row {
    std::string_view name;
    model::AuthData stored;
    std::vector<json> answers;  // of the API, in turn
    std::optional<json> refresh;  // the token endpoint's answer, when the road asks it
    Outcome expected;
    std::vector<std::string> sent;  // the "authorization" of each request to the API
  };
  const Row rows[] = {
      {"empty token, 401 after the refresh is mapped", {"", "r-1"}, {answer(401, "text/plain", "")}, tokens("new-1", "r-1b"),
       {"AuthError", "Unauthorized", 401}, {"Bearer new-1"}},
      {"refused, then accepted", {"old-2", "r-2"}, {answer(401, "text/plain", ""), jsonAnswer(200, kDownload)},
       tokens("new-2", "r-2b"), {}, {"Bearer old-2", "Bearer new-2"}},
      {"api error on 401, twice", {"old-3", "r-3"}, {jsonAnswer(401, apiError), jsonAnswer(401, apiError)},
       tokens("new-3", "r-3b"), {"BackendError", "(401) T: D", 401, 401}, {"Bearer old-3", "Bearer new-3"}},
      {"invalid grant on 401, twice", {"old-4", "r-4"}, {jsonAnswer(401, {{"error", "invalid_grant"}}),
       jsonAnswer(401, {{"error", "invalid_grant"}})}, tokens("new-4", "r-4b"), {"AuthError", "Unauthorized", 401},
       {"Bearer old-4", "Bearer new-4"}},
      {"refresh refused after 401", {"old-5", "r-5"}, {answer(401, "text/plain", "")}, grantRefused,
       {"AuthError", "Invalid Grant", 400}, {"Bearer old-5"}},
      {"refresh refused for an empty token", {"", "r-6"}, {}, grantRefused, {"AuthError", "Invalid Grant", 400}, {}},
      {"refresh stores no access token", {"old-7", "r-7"}, {answer(401, "text/plain", "")}, tokens("", "r-7b"),
       {"AuthError", "Invalid authorization data", 0}, {"Bearer old-7"}},
  };
  json scenario;
  for (const Row& row : rows) {
    for (const json& apiAnswer : row.answers) {
      scenario["routes"][route("GET", kDownloadPath)].push_back(apiAnswer);
    }
    if (row.refresh) {
      scenario["routes"][route("POST", kTokenPath)].push_back(*row.refresh);
    }
  }
  start(scenario);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(host().system().storage().assignOrUpdate(m_root, row.stored));
    const std::size_t sentBefore = m_api->requestsTo(kDownloadPath).size();
    const std::size_t refreshesBefore = m_api->requestsTo(kTokenPath).size();
    m_signIns = 0;

    EXPECT_EQ(outcomeOf(send<model::QvDownload>(downloadRequest())), row.expected);
    std::vector<std::string> sent = authorizations(kDownloadPath);
    sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(sentBefore));
    EXPECT_EQ(sent, row.sent);
    EXPECT_EQ(m_signIns, 1);
    const std::vector<json> refreshes = m_api->requestsTo(kTokenPath);
    ASSERT_EQ(refreshes.size(), refreshesBefore + 1);
    EXPECT_EQ(refreshes.back().at("body"), "client_id=client-app&grant_type=refresh_token&refresh_token=" + row.stored.refresh_token);
  }
}

// After a 401 the same request goes once more, differing only in its "authorization", and the
// refreshed tokens are stored for every later request.
TEST_F(AuthorizedRequestTest, RepeatsTheSameRequestWithTheRefreshedToken) {
  start({{"refused", {"a-1"}},
         {"routes", {{route("POST", kTelemetryPath), {answer(204, "text/plain", "")}},
                     {route("POST", kTokenPath), {tokens("a-2", "r-2")}}}}});
  HttpPost request = telemetryRequest();
  request.url += "?lang=en";
  request.headers["Authorization"] = "Bearer stale";
  request.headers["x-client"] = "doravin";
  EXPECT_EQ(outcomeOf(send<fyrne::Nothing>(request)), Outcome{});

  std::vector<json> sent = m_api->requestsTo(kTelemetryPath);
  ASSERT_EQ(sent.size(), 2U);
  EXPECT_EQ(sent[0].at("headers").at("authorization"), "Bearer a-1");
  EXPECT_EQ(sent[1].at("headers").at("authorization"), "Bearer a-2");
  for (json& each : sent) {
    each["headers"].erase("authorization");
  }
  EXPECT_EQ(sent[0], sent[1]);
  EXPECT_EQ(sent[0].at("query"), "lang=en");
  EXPECT_EQ(sent[0].at("headers").at("x-client"), "doravin");
  EXPECT_EQ(m_signIns, 1);
  const std::optional<model::AuthData> stored = storedTokens();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->access_token, "a-2");
  EXPECT_EQ(stored->refresh_token, "r-2");
}


// A token that another request has refreshed while this one waited for its 401 is used as it
// is: no second refresh, which would present a refresh token the server has already rotated.
TEST_F(AuthorizedRequestTest, UsesATokenRefreshedMeanwhileInsteadOfRefreshingAgain) {
  start({{"refused", {"a-1"}},
         {"routes", {{route("GET", kDownloadPath), {jsonAnswer(200, kDownload)}},
                     {route("POST", kTokenPath), {jsonAnswer(400, {{"error", "invalid_grant"}})}}}}});
  ASSERT_TRUE(host().runner().registerActionHook<HttpGet>(
      [this](fyrne::ActionContext*, const HttpGet&, fyrne::net::HttpResponse&& response) {
        if (response.statusCode == fyrne::net::HttpStatusCode::kUnauthorized) {
          EXPECT_TRUE(host().system().storage().assignOrUpdate(m_root, model::AuthData{"a-2", "r-2"}));
        }
        return std::move(response);
      }));
  EXPECT_EQ(outcomeOf(send<model::QvDownload>(downloadRequest())), Outcome{});
  EXPECT_EQ(authorizations(kDownloadPath), (std::vector<std::string>{"Bearer a-1", "Bearer a-2"}));
  EXPECT_EQ(m_signIns, 0);
  EXPECT_TRUE(m_api->requestsTo(kTokenPath).empty());
}

// Two actions on worker threads whose requests both get their 401 before either refreshes: one
// refresh serves both, and a later request carries the new token without refreshing.
TEST_F(AuthorizedRequestTest, OverlappingRequestsShareOneRefresh) {
  start({{"refused", {"a-1"}},
         {"holdUntil", 2},
         {"routes", {{route("GET", kDownloadPath), {jsonAnswer(200, kDownload)}},
                     {route("POST", kTokenPath), {tokens("a-2", "r-2"), jsonAnswer(400, {{"error", "invalid_grant"}})}}}}});
  std::vector<FetchDownload> fetches(3);
  std::vector<fyrne::AsyncHandle<fyrne::Nothing>> handles;
  for (std::size_t i = 0; i < 2; ++i) {
    fetches[i].request = downloadRequest();
    auto handle = host().runner().runAsync("road" + std::to_string(i), fetches[i], m_root);
    ASSERT_TRUE(handle);
    handles.push_back(std::move(*handle));
  }
  ASSERT_TRUE(host().tickUntil([&] { return handles[0].isFinished() && handles[1].isFinished(); }));
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_TRUE(*fetches[i].slot);
    EXPECT_EQ(outcomeOf(**fetches[i].slot), Outcome{});
  }
  EXPECT_EQ(m_api->requestsTo(kTokenPath).size(), 1U);

  fetches[2].request = downloadRequest();
  EXPECT_TRUE(host().runner().run(fetches[2], m_root));
  ASSERT_TRUE(*fetches[2].slot);
  EXPECT_EQ(outcomeOf(**fetches[2].slot), Outcome{});
  EXPECT_EQ(m_api->requestsTo(kTokenPath).size(), 1U);
  const std::vector<std::string> sent = authorizations(kDownloadPath);
  ASSERT_EQ(sent.size(), 5U);
  EXPECT_EQ(sent[4], "Bearer a-2");
  EXPECT_EQ(storedTokens()->refresh_token, "r-2");
}

// Canceled while the request is in flight: the transfer stops and the road says so.
TEST_F(AuthorizedRequestTest, ACanceledTransferEndsAsCanceled) {
  json held = jsonAnswer(200, kDownload);
  held["waitFor"] = "go";
  start({{"routes", {{route("GET", kDownloadPath), {held}}}}});
  std::optional<fyrne::Result<model::QvDownload>> result;
  std::thread road([&] { result = send<model::QvDownload>(downloadRequest()); });
  ASSERT_TRUE(m_api->waitForRequests(1));
  m_state.running.store(0);
  road.join();
  m_api->release("go");
  ASSERT_TRUE(result);
  EXPECT_EQ(outcomeOf(*result), (Outcome{"text", "Action was canceled"}));
  EXPECT_EQ(m_signIns, 0);
}

// Canceled while the answer arrives: an error status ends as canceled, a success still gives its
// value, and a 401 still goes to the refresh, whose own transfer the cancellation then stops.
TEST_F(AuthorizedRequestTest, ACancellationDuringTheAnswerDecidesOnlyForFailures) {
  struct Row {
    std::string_view name;
    json answer;
    Outcome expected;
    int signIns;
  };
  const Row rows[] = {
      {"server error", answer(500, "text/plain", "oops"), {"text", "Action was canceled"}, 0},
      {"success", jsonAnswer(200, kDownload), {}, 0},
      {"unauthorized", answer(401, "text/plain", ""), {"NetworkError", "Action was canceled", 0}, 1},
  };
  json scenario;
  for (const Row& row : rows) {
    scenario["routes"][route("GET", kDownloadPath)].push_back(row.answer);
  }
  scenario["routes"][route("POST", kTokenPath)].push_back(tokens("a-2", "r-2"));
  start(scenario);
  ASSERT_TRUE(host().runner().registerActionHook<HttpGet>(
      [this](fyrne::ActionContext*, const HttpGet&, fyrne::net::HttpResponse&& response) {
        m_state.running.store(0);
        return std::move(response);
      }));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_state.running.store(1);
    m_signIns = 0;
    const Outcome outcome = outcomeOf(send<model::QvDownload>(downloadRequest()));
    EXPECT_EQ(outcome, row.expected);
    EXPECT_EQ(m_signIns, row.signIns);
  }
  EXPECT_EQ(m_api->requestsTo(kDownloadPath).size(), std::size(rows));
}


// A chain of `count` redirects "/<name>/0" -> "<origin>/<name>/1" -> ... that ends with the
// download record; "{port}" in `origin` is the fake's own port.
void addRedirectChain(json& scenario, std::string_view name, std::string_view origin, int count) {
  const std::string base = "/" + std::string(name) + "/";
  for (int hop = 0; hop < count; ++hop) {
    scenario["routes"][route("GET", base + std::to_string(hop))].push_back(
        {{"status", 302}, {"headers", {{"Location", std::string(origin) + base + std::to_string(hop + 1)}}}});
  }
  scenario["routes"][route("GET", base + std::to_string(count))].push_back(jsonAnswer(200, kDownload));
}

// Every cloud request follows at most five redirects, each to https, and the answer that counts
// is the last one; the bearer token goes only to the origin it was meant for.
TEST_F(AuthorizedRequestTest, FollowsAtMostFiveHttpsRedirectsKeepingTheTokenAtItsHost) {
  fyrne::net::test::LoopbackHttpServer plain;
  json scenario;
  addRedirectChain(scenario, "five", "https://127.0.0.1:{port}", 5);
  addRedirectChain(scenario, "six", "https://127.0.0.1:{port}", 6);
  addRedirectChain(scenario, "plain", plain.url(""), 1);
  addRedirectChain(scenario, "elsewhere", "https://localhost:{port}", 1);
  start(scenario);
  const auto fetch = [&](std::string_view name) {
    HttpGet request = downloadRequest();
    request.url = m_api->origin() + "/" + std::string(name) + "/0";
    return outcomeOf(send<model::QvDownload>(request));
  };

  EXPECT_EQ(fetch("five"), Outcome{});
  EXPECT_EQ(authorizations("/five/5"), std::vector<std::string>{"Bearer a-1"});

  for (std::string_view refused : {"six", "plain"}) {
    SCOPED_TRACE(refused);
    const Outcome outcome = fetch(refused);
    EXPECT_EQ(outcome.record, "NetworkError");
    EXPECT_EQ(outcome.status, 0);
  }
  EXPECT_TRUE(m_api->requestsTo("/six/6").empty());
  EXPECT_TRUE(plain.records().empty());

  EXPECT_EQ(fetch("elsewhere"), Outcome{});
  EXPECT_EQ(authorizations("/elsewhere/0"), std::vector<std::string>{"Bearer a-1"});
  EXPECT_EQ(authorizations("/elsewhere/1"), std::vector<std::string>{"<none>"});
  EXPECT_EQ(m_api->requestsTo("/elsewhere/1").at(0).at("headers").at("host"), "localhost:" + std::to_string(m_api->port()));
}

// TLS is checked: a server whose certificate another CA signed is refused before any request.
TEST_F(AuthorizedRequestTest, RefusesAServerOfAnUntrustedAuthority) {
  start({{"routes", {{route("GET", kDownloadPath), {jsonAnswer(200, kDownload)}}}}});
  fyrne::vfs::test::TempFolder folder;
  const fyrne::net::test::TestCertificateAuthority other(folder.native());
  m_environment.set("SSL_CERT_FILE", other.caFile().string());
  const Outcome outcome = outcomeOf(send<model::QvDownload>(downloadRequest()));
  EXPECT_EQ(outcome.record, "NetworkError");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(m_api->requests().empty());
}

}  // namespace
}  // namespace qeth::cloud
