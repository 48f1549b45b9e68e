#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/actions/ApiGetAudioAssetsPaginated.h"
#include "cloud/actions/ApiGetFileDownload.h"
#include "cloud/actions/ApiGetPackageDownload.h"
#include "cloud/actions/ApiGetPackageFiles.h"
#include "cloud/actions/ApiGetPackages.h"
#include "cloud/actions/ApiGetPartnerConnectUrl.h"
#include "cloud/actions/ApiGetProductVariantsById.h"
#include "cloud/actions/ApiGetProductVariantsPaginated.h"
#include "cloud/actions/ApiSendTelemetry.h"
#include "cloud/actions/GetPartnerLoginUrl.h"
#include "cloud/model/Package.h"
#include "cloud/model/Partner.h"
#include "cloud/model/QvAudioAssetsWithPagination.h"
#include "cloud/model/QvDownload.h"
#include "cloud/model/QvPackageFile.h"
#include "cloud/model/QvProductVariantsDetailsWithPagination.h"
#include "fyrne/net/actions/HttpPost.h"
#include "support/CloudApiTest.h"

namespace qeth::cloud {
namespace {

using nlohmann::json;
using test::apiPath;
using test::jsonAnswer;
using test::recordFixture;

json tokenAnswer() {
  return jsonAnswer(200, {{"access_token", "a-2"}, {"refresh_token", "r-2"}, {"expires_in", 300}, {"token_type", "Bearer"}});
}

model::TelemetryLogItem logItem() { return {"2026-01-02T03:04:05Z", "Information", "hello", std::nullopt}; }

model::TelemetryMetricItem metricItem() {
  model::TelemetryMetricItem metric;
  metric.name = "quillomere_x_total";
  metric.type = "counter";
  metric.value = 1.5;
  metric.labels = fyrne::Dictionary<std::string>{};
  (*metric.labels)["kind"] = "a";
  return metric;
}

class CloudQueriesTest : public test::CloudApiTest {
protected:
  // A partner entity below the data root.
  fyrne::EntityId addPartner(long long id) { return addChild(model::Partner{id, "Acme", "acme", {}, {}, {}}); }
};

// Each action's request on the wire, sent through the request road: the stored access token is
// refused, so every action refreshes once and sends the same request again with the new token.
TEST_F(CloudQueriesTest, SendsEachQueryThroughTheRoad) {
  start({{"refused", {"a-1"}},
         {"routes",
          {{"GET " + apiPath("/assets"), {jsonAnswer(200, recordFixture("assets.json"))}},
           {"POST " + apiPath("/productvariants/details"), {jsonAnswer(200, recordFixture("variants.json"))}},
           {"GET " + apiPath("/packages"), {jsonAnswer(200, recordFixture("packages.json"))}},
           {"GET " + apiPath("/packages/42/files"), {jsonAnswer(200, recordFixture("files.json"))}},
           {"GET " + apiPath("/packages/42/download"), {jsonAnswer(200, recordFixture("download.json"))}},
           {"GET " + apiPath("/files/8/download"), {jsonAnswer(200, recordFixture("download.json"))}},
           {"GET " + apiPath("/users/connect"), {jsonAnswer(200, recordFixture("connect.json"))}},
           {"POST " + apiPath("/telemetry"), {jsonAnswer(204, nullptr)}},
           {"POST " + std::string(test::kTokenPath), {tokenAnswer()}}}}});
  const fyrne::EntityId partner = addPartner(12);

  actions::ApiGetAudioAssetsPaginated byVersion;
  byVersion.productVariantId = 3;
  byVersion.productVariantVersionId = 7;
  byVersion.pageSize = 50;
  byVersion.pageIndex = 2;
  byVersion.isInCloudStorage = true;
  actions::ApiGetAudioAssetsPaginated byVariant = byVersion;
  byVariant.productVariantVersionId.reset();
  byVariant.isInCloudStorage = false;
  actions::ApiGetAudioAssetsPaginated negativeSize;
  negativeSize.pageSize = -1;
  actions::ApiSendTelemetry telemetry;
  telemetry.metrics.push_back(metricItem());

  struct Case {
    std::string_view label;
    fyrne::Any action;
    fyrne::EntityId entity;
    std::string method;
    std::string path;
    std::string query;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"assets of a version in cloud storage", fyrne::Any(byVersion), m_root, "GET", apiPath("/assets"),
       "IsInCloudStorage=true&PageIndex=2&PageSize=50&ProductVariantVersionId=7", ""},
      {"assets of a variant", fyrne::Any(byVariant), m_root, "GET", apiPath("/assets"),
       "PageIndex=2&PageSize=50&ProductVariantId=3", ""},
      {"a negative page size and variant 0", fyrne::Any(negativeSize), m_root, "GET", apiPath("/assets"),
       "PageIndex=0&PageSize=-1&ProductVariantId=0", ""},
      {"variants by id", fyrne::Any(actions::ApiGetProductVariantsById{9, {3, 5}}), partner, "POST",
       apiPath("/productvariants/details"), "", R"({"ids":[3,5],"partnerId":9})"},
      {"a page of the partner's variants", fyrne::Any(actions::ApiGetProductVariantsPaginated{25, 0}), partner, "POST",
       apiPath("/productvariants/details"), "", R"({"pageIndex":0,"pageSize":25,"partnerId":12})"},
      {"packages", fyrne::Any(actions::ApiGetPackages{77}), m_root, "GET", apiPath("/packages"),
       "pageSize=99999&productvariantversionid=77", ""},
      {"package files", fyrne::Any(actions::ApiGetPackageFiles{42}), m_root, "GET", apiPath("/packages/42/files"), "", ""},
      {"package download", fyrne::Any(actions::ApiGetPackageDownload{42}), m_root, "GET",
       apiPath("/packages/42/download"), "", ""},
      {"file download", fyrne::Any(actions::ApiGetFileDownload{8}), m_root, "GET", apiPath("/files/8/download"), "", ""},
      {"connect", fyrne::Any(actions::ApiGetPartnerConnectUrl{}), partner, "GET", apiPath("/users/connect"), "", ""},
      {"telemetry", fyrne::Any(telemetry), m_root, "POST", apiPath("/telemetry"), "",
       R"({"metrics":[{"labels":{"kind":"a"},"name":"quillomere_x_total","type":"counter","value":1.5}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AuthData{"a-1", "r-1"}));
    const std::size_t before = m_api->requests().size();
    const std::size_t refreshes = m_api->requestsTo(test::kTokenPath).size();
    const fyrne::Result<fyrne::Any> result = run(c.action, c.entity);
    EXPECT_TRUE(result) << describe(result);

    const std::vector<json> all = m_api->requests();
    ASSERT_EQ(all.size(), before + 3) << "a refused send, one refresh, the second send";
    EXPECT_EQ(m_api->requestsTo(test::kTokenPath).size(), refreshes + 1);
    const json& first = all[before];
    const json& second = all[before + 2];
    for (const json* sent : {&first, &second}) {
      EXPECT_EQ(sent->at("method"), c.method);
      EXPECT_EQ(sent->at("path"), c.path);
      EXPECT_EQ(sent->at("query"), c.query);
      EXPECT_EQ(sent->at("body"), c.body);
      if (c.method == "POST") {
        EXPECT_EQ(sent->at("headers").value("content-type", ""), "application/json");
      }
    }
    EXPECT_EQ(first.at("headers").value("authorization", ""), "Bearer a-1");
    EXPECT_EQ(second.at("headers").value("authorization", ""), "Bearer a-2");
  }
}

// Failures of the actions themselves: each is reported before anything is sent.
TEST_F(CloudQueriesTest, RefusesWrongEntitiesAndParametersWithoutSending) {
  start({});
  const fyrne::EntityId partner = addPartner(12);
  actions::ApiGetAudioAssetsPaginated noPageSize;
  noPageSize.productVariantId = 3;
  actions::ApiGetAudioAssetsPaginated assets = noPageSize;
  assets.pageSize = 50;
  actions::ApiSendTelemetry telemetry;
  telemetry.logs.push_back(logItem());

  constexpr std::string_view kDataRoot = "Action must be called on data root entity";
  constexpr std::string_view kPartner = "Action must be called on partner entity";
  constexpr std::string_view kSignedOut = "Authorization data not found";
  struct Case {
    std::string_view label;
    fyrne::Any action;
    bool onPartner;
    bool signedIn;
    std::string_view details;
    fyrne::LogLevel severity;
  };
  const std::vector<Case> cases = {
      {"page size 0", fyrne::Any(noPageSize), false, true, "Invalid page size", fyrne::LogLevel::kError},
      {"assets", fyrne::Any(assets), true, true, kDataRoot, fyrne::LogLevel::kError},
      {"packages", fyrne::Any(actions::ApiGetPackages{77}), true, true, kDataRoot, fyrne::LogLevel::kError},
      {"package files", fyrne::Any(actions::ApiGetPackageFiles{42}), true, true, kDataRoot, fyrne::LogLevel::kError},
      {"package download", fyrne::Any(actions::ApiGetPackageDownload{42}), true, true, kDataRoot, fyrne::LogLevel::kError},
      {"file download", fyrne::Any(actions::ApiGetFileDownload{8}), true, true, kDataRoot, fyrne::LogLevel::kError},
      {"telemetry", fyrne::Any(telemetry), true, true, kDataRoot, fyrne::LogLevel::kError},
      {"variants page", fyrne::Any(actions::ApiGetProductVariantsPaginated{25, 0}), false, true, kPartner,
       fyrne::LogLevel::kWarning},
      {"login link", fyrne::Any(actions::GetPartnerLoginUrl{}), false, true, kPartner, fyrne::LogLevel::kWarning},
      {"connect link", fyrne::Any(actions::ApiGetPartnerConnectUrl{}), false, true, kPartner, fyrne::LogLevel::kWarning},
      {"connect signed out", fyrne::Any(actions::ApiGetPartnerConnectUrl{}), true, false, kSignedOut,
       fyrne::LogLevel::kError},
      {"telemetry signed out", fyrne::Any(telemetry), false, false, kSignedOut, fyrne::LogLevel::kError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.signedIn) {
      ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AuthData{"a-1", "r-1"}));
    } else {
      storage().remove(m_root, fyrne::typeInfo<model::AuthData>().id);
    }
    const fyrne::Result<fyrne::Any> result = run(c.action, c.onPartner ? partner : m_root);
    const common::model::InternalError* error = internalError(result);
    ASSERT_NE(error, nullptr) << describe(result);
    EXPECT_EQ(error->details, c.details);
    EXPECT_EQ(error->severity, c.severity);
  }
  EXPECT_TRUE(m_api->requests().empty());
}

// The package list is checked package by package; the first failing package decides.
TEST_F(CloudQueriesTest, ChecksThePackageList) {
  const auto page = [](json items, int totalPages = 1) {
    return jsonAnswer(200, {{"items", std::move(items)},
                            {"pageIndex", 0},
                            {"totalPages", totalPages},
                            {"totalCount", 1},
                            {"hasPreviousPage", false},
                            {"hasNextPage", totalPages > 1}});
  };
  struct Case {
    std::string_view label;
    json answer;
    std::optional<std::string_view> error;
    std::vector<long long> extractedSizes;
  };
  const std::vector<Case> cases = {
      {"size 0", page({{{"id", 1}, {"size", 10}}, {{"id", 2}, {"size", 0}}}), "Invalid package size", {}},
      {"negative size", page({{{"id", 1}, {"size", -4}, {"extractedSize", 8}}}), "Invalid package size", {}},
      {"negative extracted size", page({{{"id", 1}, {"size", 10}, {"extractedSize", -1}}}), "Invalid package size", {}},
      {"extracted size 0 and none", page({{{"id", 1}, {"size", 10}, {"extractedSize", 0}}, {{"id", 2}, {"size", 5}}}),
       std::nullopt, {0, 5}},
      {"two pages", page({{{"id", 1}, {"size", 10}}}, 2), "Package list spans more than one page", {}},
      {"the record fixture", jsonAnswer(200, recordFixture("packages.json")), std::nullopt, {1073741824, 4096}},
  };
  json answers = json::array();
  for (const Case& c : cases) {
    answers.push_back(c.answer);
  }
  start({{"routes", {{"GET " + apiPath("/packages"), answers}}}});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fyrne::Result<fyrne::Any> result = run(fyrne::Any(actions::ApiGetPackages{77}));
    if (c.error) {
      const common::model::InternalError* error = internalError(result);
      ASSERT_NE(error, nullptr) << describe(result);
      EXPECT_EQ(error->details, *c.error);
      EXPECT_EQ(error->severity, fyrne::LogLevel::kError);
      continue;
    }
    const auto* packages = valueOf<fyrne::Array<model::Package>>(result);
    ASSERT_NE(packages, nullptr) << describe(result);
    std::vector<long long> extracted;
    for (const model::Package& package : *packages) {
      extracted.push_back(package.extractedSize.value_or(-99));
    }
    EXPECT_EQ(extracted, c.extractedSizes);
  }
}

// The download address and the file list come back as the server sent them.
TEST_F(CloudQueriesTest, ReturnsDownloadAndFileListAsSent) {
  start({{"routes",
          {{"GET " + apiPath("/packages/42/download"), {jsonAnswer(200, recordFixture("download.json"))}},
           {"GET " + apiPath("/packages/42/files"), {jsonAnswer(200, recordFixture("files.json"))}}}}});

  const fyrne::Result<fyrne::Any> download = run(fyrne::Any(actions::ApiGetPackageDownload{42}));
  const auto* address = valueOf<model::QvDownload>(download);
  ASSERT_NE(address, nullptr) << describe(download);
  EXPECT_EQ(address->url, "https://cdn.example.test/packages/17/download?token=Zm9v");
  EXPECT_EQ(address->size, 9007199254740993LL);
  EXPECT_EQ(address->checksum, "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");

  const fyrne::Result<fyrne::Any> listing = run(fyrne::Any(actions::ApiGetPackageFiles{42}));
  const auto* files = valueOf<fyrne::Array<model::QvPackageFile>>(listing);
  ASSERT_NE(files, nullptr) << describe(listing);
  using Type = model::QvPackageFileType;
  const std::vector<std::pair<std::string, Type>> expected = {
      {"Strings Library", Type::kDirectory},
      {"Strings Library/Samples/Cello C3.wav", Type::kFile},
      {"Strings Library/Read me.pdf", Type::kFile},
      {"Strings Library/Presets", Type::kDirectory},
      {"Strings Library/Presets/Warm.preset", Type::kFile},
  };
  std::vector<std::pair<std::string, Type>> decoded;
  for (const model::QvPackageFile& file : *files) {
    decoded.emplace_back(std::string(file.path.text()), file.type);
  }
  EXPECT_EQ(decoded, expected);
  EXPECT_EQ((*files)[1].size, 1048576);
  EXPECT_EQ((*files)[1].checksum, "d41d8cd98f00b204e9800998ecf8427e");
}

// The telemetry body is the records' generic JSON (members in name order, an absent optional left
// out), compact, without an empty list;
// nothing to send sends nothing, wherever the action runs.
TEST_F(CloudQueriesTest, SendsTelemetryAsCompactJson) {
  start({{"routes", {{"POST " + apiPath("/telemetry"), {jsonAnswer(204, nullptr)}}}}});
  std::vector<bool> suppressed;
  ASSERT_TRUE(host().runner().registerActionFinalizer<fyrne::net::actions::HttpPost>(
      [&](const fyrne::ActionContext*, const fyrne::net::actions::HttpPost& post, const fyrne::Result<fyrne::Any>&) {
        suppressed.push_back(post.suppressLogging);
      }));
  constexpr std::string_view kLog = R"({"level":"Information","message":"hello","timestamp":"2026-01-02T03:04:05Z"})";
  constexpr std::string_view kMetric =
      R"({"labels":{"kind":"a"},"name":"quillomere_x_total","type":"counter","value":1.5})";
  struct Case {
    std::string_view label;
    bool logs;
    bool metrics;
    bool onPartner;
    std::optional<std::string> body;
  };
  const std::vector<Case> cases = {
      {"both", true, true, false, "{\"logs\":[" + std::string(kLog) + "],\"metrics\":[" + std::string(kMetric) + "]}"},
      {"only metrics", false, true, false, "{\"metrics\":[" + std::string(kMetric) + "]}"},
      {"only logs", true, false, false, "{\"logs\":[" + std::string(kLog) + "]}"},
      {"nothing, on a partner entity", false, false, true, std::nullopt},
  };
  const fyrne::EntityId partner = addPartner(12);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    actions::ApiSendTelemetry telemetry;
    if (c.logs) {
      telemetry.logs.push_back(logItem());
    }
    if (c.metrics) {
      telemetry.metrics.push_back(metricItem());
    }
    const std::size_t before = m_api->requests().size();
    const fyrne::Result<fyrne::Any> result = run(fyrne::Any(telemetry), c.onPartner ? partner : m_root);
    EXPECT_TRUE(result) << describe(result);
    const std::vector<json> sent = m_api->requests();
    ASSERT_EQ(sent.size(), before + (c.body ? 1 : 0));
    if (c.body) {
      EXPECT_EQ(sent.back().at("body"), *c.body);
    }
  }
  EXPECT_EQ(suppressed, (std::vector<bool>{true, true, true}));
}

}  // namespace
}  // namespace qeth::cloud
