#include "support/FakeCloudApi.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "fyrne/net/actions/HttpGet.h"
#include "fyrne/net/actions/HttpPost.h"
#include "support/EnvironmentGuard.h"
#include "support/NetTestHost.h"

namespace qeth::cloud {
namespace {

nlohmann::json answer(const std::string& body) { return {{"status", 200}, {"body", body}}; }

// A route of the fake cloud API that answers by the request's query and body fields: the first
// case that matches answers with its own sequence, anything else gets the plain answers.
class FakeCloudApiTest : public fyrne::net::test::NetActionTest {
protected:
  FakeCloudApiTest() : m_api(scenario()) {}

  static nlohmann::json scenario() {
    using nlohmann::json;
    const json groupsOfOne = {{"when", {{"query", {{"partnerId", 1}}}}}, {"answers", json::array({answer("one-a"), answer("one-b")})}};
    const json groupsOfTwo = {{"when", {{"query", {{"partnerId", "2"}, {"page", 0}}}}}, {"answers", json::array({answer("two")})}};
    const json packagesOfSeven = {{"when", {{"body", {{"productvariantversionid", 7}, {"beta", true}}}}},
                                  {"answers", json::array({answer("seven")})}};
    json routes = json::object();
    routes["GET /productGroups"] = json::array({groupsOfOne, groupsOfTwo, answer("fallback")});
    routes["POST /packages"] = json::array({packagesOfSeven, answer("other")});
    return {{"routes", routes}};
  }

  void SetUp() override {
    NetActionTest::SetUp();
    m_environment.set("SSL_CERT_FILE", m_api.caFile().string());
  }

  std::string get(const std::string& pathAndQuery) {
    fyrne::net::actions::HttpGet action;
    action.url = m_api.origin() + pathAndQuery;
    return text(run(action));
  }

  std::string post(const std::string& contentType, const std::string& body) {
    fyrne::net::actions::HttpPost action;
    action.url = m_api.origin() + "/packages";
    action.setContentType(contentType);
    action.data.assign(body.begin(), body.end());
    return text(run(action));
  }

  static std::string text(const fyrne::Result<fyrne::net::HttpResponse>& response) {
    if (!response) {
      return "error: " + std::string(response.error().message());
    }
    return std::string(response->body.begin(), response->body.end());
  }

  test::FakeCloudApi m_api;
  fyrne::vfs::test::EnvironmentGuard m_environment;
};

TEST_F(FakeCloudApiTest, TheFirstMatchingCaseAnswersInItsOwnOrderAndTheRestFallsBack) {
  const struct {
    const char* request;
    const char* body;
  } kSteps[] = {
      {"/productGroups?partnerId=1", "one-a"},
      {"/productGroups?partnerId=3", "fallback"},
      {"/productGroups?partnerId=1&page=4", "one-b"},  // extra parameters do not matter
      {"/productGroups?partnerId=1", "one-b"},         // the case's last answer repeats
      {"/productGroups?partnerId=2", "fallback"},      // a case needs all its fields
      {"/productGroups?page=0&partnerId=2", "two"},
      {"/productGroups", "fallback"},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.request);
    EXPECT_EQ(get(step.request), step.body);
  }
}

TEST_F(FakeCloudApiTest, BodyFieldsMatchInFormsAndInJson) {
  const struct {
    const char* contentType;
    const char* body;
    const char* expected;
  } kCases[] = {
      {"application/x-www-form-urlencoded", "productvariantversionid=7&beta=true", "seven"},
      {"application/x-www-form-urlencoded", "productvariantversionid=8&beta=true", "other"},
      {"application/json", R"({"productvariantversionid": 7, "beta": true, "more": 1})", "seven"},
      {"application/json", R"({"productvariantversionid": 7})", "other"},
      {"application/json", "not json", "other"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(post(c.contentType, c.body), c.expected);
  }
}

}  // namespace
}  // namespace qeth::cloud
