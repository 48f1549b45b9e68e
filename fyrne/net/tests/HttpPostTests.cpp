/*
 * Runs HttpPost actions against an HTTP server on the loopback interface and checks both ends: the
 * response the action returns and the request the server recorded. The server belongs to the
 * fixture, and googletest builds a new fixture for each test, so records add up within one test
 * but not across tests. The cases cover how data and parameters become a body or a query, what is
 * refused without contacting the server, a body above 1 MiB, and the time limit.
 */
#include "fyrne/net/actions/HttpPost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/LoopbackHttpServer.h"
#include "support/NetTestHost.h"
#include "support/TimeScale.h"

namespace fyrne::net {
namespace {

using actions::HttpPost;

class HttpPostTest : public test::NetActionTest {
protected:
  test::LoopbackHttpServer m_server;
};

TEST_F(HttpPostTest, BodiesAndAddresses) {
  // The keys go in as grant_type, client_id, yet both encoded bodies are expected with client_id
  // first: parameters are written in key order, not in the order of insertion.
  Dictionary<Any> token;
  token["grant_type"] = Any(std::string("refresh_token"));
  token["client_id"] = Any(std::string("a b"));
  struct Case {
    const char* trace;
    std::string data;
    Dictionary<Any> params;
    std::optional<std::string> contentType;
    std::string target;
    std::string body;
  };
  Dictionary<Any> one;
  one["k"] = Any(std::string("v w"));
  // When data is set it is the body, and parameters move to the query: k = "v w" gives
  // /echo?k=v%20w. When data is empty the parameters become the body, encoded as the content type
  // says. The raw case passes its length of 3 because a string built from the bare literal would
  // stop at the NUL.
  const Case cases[] = {
      {"raw bytes", std::string("a\0b", 3), {}, std::nullopt, "/echo", std::string("a\0b", 3)},
      {"raw bytes and a parameter", "abc", one, std::nullopt, "/echo?k=v%20w", "abc"},
      {"form", "", token, "application/x-www-form-urlencoded", "/echo", "client_id=a%20b&grant_type=refresh_token"},
      {"JSON", "", token, "application/json", "/echo", R"({"client_id":"a b","grant_type":"refresh_token"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    // The server outlives the loop's passes, so without this the check for exactly one record
    // would fail from the second case on.
    m_server.clearRecords();
    HttpPost action;
    action.url = m_server.url("/echo");
    action.data.assign(c.data.begin(), c.data.end());
    action.params = c.params;
    if (c.contentType) {
      action.setContentType(*c.contentType);
    }
    Result<HttpResponse> response = run(action);
    ASSERT_TRUE(response) << response.error().message();
    EXPECT_EQ(response->statusCode, HttpStatusCode::kOK);
    EXPECT_EQ(std::string(response->body.begin(), response->body.end()), c.body) << "echoed";
    const std::vector<test::RecordedRequest> records = m_server.records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].method, "POST");
    EXPECT_EQ(records[0].target, c.target);
    EXPECT_EQ(records[0].body, c.body);
    // Compared with the size in bytes, so the case with an embedded NUL must announce 3.
    EXPECT_EQ(records[0].header("content-length"), std::to_string(c.body.size()));
    if (c.contentType) {
      EXPECT_EQ(records[0].header("content-type"), *c.contentType);
    }
  }
}

TEST_F(HttpPostTest, RefusedBeforeAnythingIsSent) {
  Dictionary<Any> params;
  params["a"] = Any(std::string("1"));
  struct Case {
    const char* trace;
    Dictionary<Any> params;
    std::optional<std::pair<std::string, std::string>> header;
    std::string_view message;
  };
  // The rows leave data empty, so a request needs both parameters and a content type it can encode
  // them for. The type is matched exactly: the header name in lower case and the value without a
  // charset suffix.
  const Case cases[] = {
      {"no content type", params, std::nullopt, "Unsupported content type"},
      {"the name in capitals", params, std::pair<std::string, std::string>{"Content-Type", "application/json"},
       "Unsupported content type"},
      {"a charset after the type", params,
       std::pair<std::string, std::string>{"content-type", "application/json; charset=utf-8"},
       "Unsupported content type"},
      {"neither data nor parameters", {}, std::pair<std::string, std::string>{"content-type", "application/json"},
       "Post request does not contain data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    HttpPost action;
    action.url = m_server.url("/echo");
    action.params = c.params;
    if (c.header) {
      // Written straight into the headers, so the name keeps the capitals or suffix the case is
      // about.
      action.headers[c.header->first] = c.header->second;
    }
    Result<HttpResponse> response = run(action);
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().message(), c.message);
  }
  // One check after the loop covers all the cases, because nothing clears the records in this
  // test.
  EXPECT_TRUE(m_server.records().empty());
}

TEST_F(HttpPostTest, ALargeBodyWaitsForContinue) {
  HttpPost action;
  action.url = m_server.url("/echo");
  // 1,048,577 bytes, one more than 1 MiB. The server must see the expect header and still receive
  // the whole body.
  action.data.assign(1024 * 1024 + 1, 'x');
  Result<HttpResponse> response = run(action);
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(response->statusCode, HttpStatusCode::kOK);
  EXPECT_EQ(response->body.size(), action.data.size());
  const std::vector<test::RecordedRequest> records = m_server.records();
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records[0].header("expect"), "100-continue");
  EXPECT_EQ(records[0].body.size(), action.data.size());
}

// The time limit holds for the whole request: a server that takes the body and keeps the rest of
// its answer back ends the request at the limit, long before the low-speed rule would.
TEST_F(HttpPostTest, ATimeLimitEndsARequestWhoseAnswerStalls) {
  HttpPost action;
  action.data.assign(5, 'x');
  action.timeLimitMs = 5000;
  // The first run shows that a limit which is not reached leaves the request alone; without it,
  // the failure below could come from setting a limit at all.
  action.url = m_server.url("/echo");
  Result<HttpResponse> answered = run(action);
  ASSERT_TRUE(answered) << answered.error().message();
  EXPECT_EQ(answered->statusCode, HttpStatusCode::kOK) << "an answer within the limit";

  // The same action runs again with its five bytes of data, so only the limit and the address
  // differ from the run that succeeded.
  action.timeLimitMs = 300;
  action.url = m_server.url("/bytes/10?delay=30");
  const auto started = std::chrono::steady_clock::now();
  Result<HttpResponse> held = run(action);
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(held);
  // This is libcurl's text for a timed-out operation, looked for inside the message so that other
  // words may stand around it.
  EXPECT_NE(held.error().message().find("Timeout was reached"), std::string_view::npos) << held.error().message();
  // libcurl's own clock may end it a little before 300 ms of ours.
  EXPECT_GE(took, std::chrono::milliseconds(250));
  // Only the upper bound is scaled: a slow machine can end the request late, but it gives no
  // reason to end it early.
  EXPECT_LT(took, fyrne::testing::scaledLimit(std::chrono::seconds(3)));
}

}  // namespace
}  // namespace fyrne::net
