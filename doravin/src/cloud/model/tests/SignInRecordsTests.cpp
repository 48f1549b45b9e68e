#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "fyrne/Any.h"
#include "fyrne/BinaryFormat.h"
#include "fyrne/ComponentData.h"
#include "fyrne/Serializer.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeDb.h"
#include "fyrne/detail/JsonSnapshotSchema.h"
#include "fyrne/detail/ScratchStorage.h"
#include "fyrne/net/HttpStatusCode.h"
#include "support/CloudModelFixture.h"

#include "common/model/BackendError.h"

#include "cloud/model/AuthData.h"
#include "cloud/model/QvApiError.h"

namespace qeth::cloud::model {
namespace {

using fyrne::Any;
using fyrne::typeInfo;
using nlohmann::json;
using testing::CloudModelTest;
using testing::held;

using SignInRecordsTests = CloudModelTest;

constexpr std::string_view kAccessToken =
    "eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiJ1LTQyIiwiZXhwIjoxNzk4MjgwMDAwfQ.c2lnbmF0dXJl";
constexpr std::string_view kRefreshToken = "eyJhbGciOiJIUzUxMiJ9.eyJ0eXAiOiJSZWZyZXNoIiwic3ViIjoidS00MiJ9.cmVmcmVzaA";

// The token endpoint's answer fills both tokens; the rest of the answer is ignored.
TEST_F(SignInRecordsTests, TokenResponseFillsBothTokens) {
  const auto read = readBody(testData("token.json"), typeInfo<AuthData>());
  const AuthData& tokens = held<AuthData>(read);
  EXPECT_EQ(tokens.access_token, kAccessToken);
  EXPECT_EQ(tokens.refresh_token, kRefreshToken);

  for (std::string_view key : {"access_token", "refresh_token"}) {
    SCOPED_TRACE(key);
    json body = json::parse(testData("token.json"));
    body.erase(std::string(key));
    const auto missing = readBody(body.dump(), typeInfo<AuthData>());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(),
              fmt::format(R"(Non-optional field "cloud.model.AuthData.{}" is missing)", key));
  }
}

// The user data file holds the refresh token only: the access token is never written, and is
// empty after loading.
TEST_F(SignInRecordsTests, AccessTokenNeverReachesTheUserDataFile) {
  const AuthData tokens{std::string(kAccessToken), std::string(kRefreshToken)};
  const json written = writeDataFile(Any(tokens));
  EXPECT_EQ(written, json({{"refresh_token", kRefreshToken}}));
  const auto readBack = readDataFile(written.dump(), typeInfo<AuthData>());
  const AuthData& back = held<AuthData>(readBack);
  EXPECT_TRUE(back.access_token.empty());
  EXPECT_EQ(back.refresh_token, kRefreshToken);

  // The same through a storage snapshot carried as MessagePack, as the user data is saved.
  fyrne::detail::JsonSnapshotSchema schema;
  auto& userData = schema.addArchetype("UserData");
  userData.allowComponent(typeInfo<AuthData>().id);
  schema.setRootArchetype(userData);
  fyrne::detail::ScratchStorage storage;
  const fyrne::EntityId root = storage.create();
  ASSERT_TRUE(storage.assign(root, fyrne::ComponentData<>(fyrne::ComponentData<AuthData>(tokens))));

  const fyrne::Serializer serializer;
  auto saved = serializer.saveSnapshot(storage, fyrne::EntityId{0}, schema);
  ASSERT_TRUE(saved) << saved.error().message();
  EXPECT_EQ((**saved).dump().find(kAccessToken), std::string::npos) << (**saved).dump();
  auto bytes = fyrne::Serializer::encodeBinary(*saved, fyrne::BinaryFormat::kMessagePack);
  ASSERT_TRUE(bytes);
  auto loaded =
      serializer.loadSnapshot(*fyrne::Serializer::decodeBinary(*bytes, fyrne::BinaryFormat::kMessagePack), schema);
  ASSERT_TRUE(loaded) << loaded.error().message();
  auto restored = (*loaded)->get<AuthData>(fyrne::EntityId{1});
  ASSERT_TRUE(restored) << restored.error().message();
  EXPECT_TRUE(restored->value()->access_token.empty());
  EXPECT_EQ(restored->value()->refresh_token, kRefreshToken);
}

TEST_F(SignInRecordsTests, ApiErrorBodies) {
  const auto full = readBody(R"({"status": 404, "title": "Not Found", "detail": "No such package",
                                 "timestampUnix": 1733875200, "traceId": "00-4bf92f"})",
                             typeInfo<QvApiError>());
  const QvApiError& error = held<QvApiError>(full);
  EXPECT_EQ(error.status, 404);
  EXPECT_EQ(error.title, "Not Found");
  EXPECT_EQ(error.detail, "No such package");
  EXPECT_EQ(error.timestampUnix.time_since_epoch(), std::chrono::seconds(1733875200));
  EXPECT_FALSE(error.errors.has_value());

  const auto untitled = readBody(R"({"status": 500, "detail": "", "timestampUnix": "2024-01-02T03:04:05Z"})",
                                 typeInfo<QvApiError>());
  const QvApiError& plain = held<QvApiError>(untitled);
  EXPECT_FALSE(plain.title.has_value());
  EXPECT_EQ(plain.timestampUnix, fyrne::TimePoint(std::chrono::sys_days(std::chrono::year(2024) / 1 / 2) +
                                                  std::chrono::hours(3) + std::chrono::minutes(4) +
                                                  std::chrono::seconds(5)));

  for (std::string_view key : {"status", "detail", "timestampUnix"}) {
    SCOPED_TRACE(key);
    json body = json::parse(R"({"status": 404, "title": "A", "detail": "B", "timestampUnix": 1})");
    body.erase(std::string(key));
    const auto missing = readBody(body.dump(), typeInfo<QvApiError>());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(),
              fmt::format(R"(Non-optional field "cloud.model.QvApiError.{}" is missing)", key));
  }
  for (std::string_view body : {R"([{"status": 404, "detail": "B", "timestampUnix": 1}])", R"("Not Found")"}) {
    SCOPED_TRACE(body);
    const auto refused = readBody(body, typeInfo<QvApiError>());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "Invalid data, expected object");
  }
}

// An API error body becomes the application's error with the server's own words and time.
TEST_F(SignInRecordsTests, ApiErrorBecomesBackendError) {
  struct Case {
    std::string_view body;
    std::string_view details;
  };
  const Case cases[] = {
      {R"({"status": 404, "detail": "B", "timestampUnix": 1733875200})", "(404) B"},
      {R"({"status": 404, "title": "A", "detail": "B", "timestampUnix": 1733875200})", "(404) A: B"},
      {R"({"status": 404, "title": "", "detail": "B", "timestampUnix": 1733875200})", "(404) : B"},
      {R"({"status": -1, "detail": "B", "timestampUnix": 1733875200})", "(-1) B"},
      {R"({"status": 404, "detail": "", "timestampUnix": 1733875200})", "(404) "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const auto read = readBody(c.body, typeInfo<QvApiError>());
    const QvApiError& body = held<QvApiError>(read);
    const common::model::BackendError error = body.toBackendError(fyrne::net::HttpStatusCode::kNotFound);
    EXPECT_EQ(error.details, c.details);
    EXPECT_EQ(error.severity, fyrne::LogLevel::kError);
    EXPECT_EQ(static_cast<int>(error.severity), 4);
    EXPECT_EQ(static_cast<int>(error.httpStatusCode), 404);
    EXPECT_EQ(error.apiStatusCode, body.status);
    EXPECT_EQ(error.timestampUnix.time_since_epoch(), std::chrono::seconds(1733875200));
    EXPECT_FALSE(error.errors.has_value());
  }

  // Entries the record carries travel along.
  QvApiError withEntries;
  withEntries.errors.emplace();
  (*withEntries.errors)["pageSize"] = Any(std::string("must be at most 256"));
  const auto error = withEntries.toBackendError(fyrne::net::HttpStatusCode::kBadRequest);
  ASSERT_TRUE(error.errors.has_value());
  ASSERT_EQ(error.errors->size(), 1U);
  EXPECT_EQ(error.errors->begin()->key, "pageSize");
  EXPECT_TRUE(error.errors->begin()->value.equals(Any(std::string("must be at most 256"))));
}

}  // namespace
}  // namespace qeth::cloud::model
