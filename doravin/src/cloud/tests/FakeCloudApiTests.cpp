#include "support/FakeCloudApi.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "fyrne/net/actions/HttpGet.h"
#include "fyrne/net/actions/HttpPost.h"
#include "support/EnvironmentGuard.h"
#include "support/NetTestHost.h"
#include "support/TempFolder.h"

namespace qeth::cloud {
namespace {

nlohmann::json answer(const std::string& body) { return {{"status", 200}, {"body", body}}; }

// A route of the fake cloud API that answers by the request's query and body fields: the first
// case that matches answers with its own sequence, anything else gets the plain answers.
class FakeCloudApiTest : public fyrne::net::test::NetActionTest {
protected:
  FakeCloudApiTest() : m_api(scenario(servedFile())) {}

  // The file the "file" answers send; written by the test.
  std::filesystem::path servedFile() const { return m_files.native("served.bin"); }

  static nlohmann::json scenario(const std::filesystem::path& file) {
    using nlohmann::json;
    const json groupsOfOne = {{"when", {{"query", {{"partnerId", 1}}}}}, {"answers", json::array({answer("one-a"), answer("one-b")})}};
    const json groupsOfTwo = {{"when", {{"query", {{"partnerId", "2"}, {"page", 0}}}}}, {"answers", json::array({answer("two")})}};
    const json packagesOfSeven = {{"when", {{"body", {{"productvariantversionid", 7}, {"beta", true}}}}},
                                  {"answers", json::array({answer("seven")})}};
    json routes = json::object();
    routes["GET /productGroups"] = json::array({groupsOfOne, groupsOfTwo, answer("fallback")});
    routes["POST /packages"] = json::array({packagesOfSeven, answer("other")});
    routes["GET /self"] = json::array({{{"status", 200}, {"json", {{"url", "https://127.0.0.1:{port}/whole"}}}}});
    routes["GET /whole"] = json::array({{{"status", 200}, {"file", file.string()}}});
    routes["GET /chunked"] = json::array({{{"status", 200}, {"file", file.string()}, {"chunked", true}}});
    return {{"routes", routes}};
  }

  void SetUp() override {
    NetActionTest::SetUp();
    m_environment.set("SSL_CERT_FILE", m_api.caFile().string());
  }

  fyrne::Result<fyrne::net::HttpResponse> respond(const std::string& pathAndQuery) {
    fyrne::net::actions::HttpGet action;
    action.url = m_api.origin() + pathAndQuery;
    return run(action);
  }
  std::string get(const std::string& pathAndQuery) { return text(respond(pathAndQuery)); }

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

  fyrne::vfs::test::TempFolder m_files;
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

// A "file" answer sends the file's bytes as they are when it is sent: with its length, or with
// "chunked" in pieces without a length, which the client puts together.
TEST_F(FakeCloudApiTest, FilesAreSentWithTheirLengthOrChunkedWithout) {
  // Several pieces long and not a multiple of their size; written after the server started.
  std::string content;
  for (int i = 0; i < 70000; ++i) {
    content.push_back(static_cast<char>(i * 7 % 251));
  }
  std::ofstream(servedFile(), std::ios::binary) << content;
  for (const bool chunked : {false, true}) {
    SCOPED_TRACE(chunked ? "chunked" : "whole");
    const fyrne::Result<fyrne::net::HttpResponse> response = respond(chunked ? "/chunked" : "/whole");
    ASSERT_TRUE(response) << response.error().message();
    EXPECT_EQ(std::string(response->body.begin(), response->body.end()), content);
    EXPECT_EQ(response->headers.contains("content-length"), !chunked);
    const auto encoding = response->headers.find("transfer-encoding");
    EXPECT_EQ(encoding != response->headers.end() ? encoding->value : std::string(), chunked ? "chunked" : "");
  }
}

// "{port}" in a JSON answer's texts names the server's own port, so an answer can send the client
// to another of its routes.
TEST_F(FakeCloudApiTest, JsonTextsNameTheServersOwnPort) {
  EXPECT_EQ(get("/self"), R"({"url": "https://127.0.0.1:)" + std::to_string(m_api.port()) + R"(/whole"})");
}

}  // namespace
}  // namespace qeth::cloud
