// The download address of an asset's preview file, asked of the cloud API.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "app/actions/catalog/GetAssetPreviewUrl.h"
#include "app/model/AppData.h"
#include "app/model/ProductAudioAsset.h"
#include "common/model/InternalError.h"
#include "support/AppCloudTest.h"

namespace qeth::app {
namespace {

using nlohmann::json;
using testing::apiPath;
using testing::getRoute;
using testing::jsonAnswer;
using fyrne::EntityId;

// Checks how an asset's preview file id becomes a download request to a scripted cloud API, and
// which answers are passed on to the caller. A test starts the fixture with its routes, adds an
// asset and runs the action on that entity. It then compares the returned address or error, and
// looks at the requests the API recorded to see what was really asked.
json download(const std::string& url) { return jsonAnswer(200, {{"url", url}, {"size", 100}, {"checksum", "c"}}); }

class AssetPreviewUrlTest : public testing::AppCloudTest {
protected:
  EntityId addAsset(long long assetId, std::optional<long long> previewFileId) {
    model::ProductAudioAsset asset;
    asset.assetId = assetId;
    // Keeps the asset's own file id apart from the preview's: asset 3 has file 30 and preview 32,
    // so asking for the wrong file would miss the scripted route.
    asset.fileId = assetId * 10;
    asset.previewFileId = previewFileId;
    asset.fileName = "a.wav";
    return addChild(asset);
  }

  fyrne::Result<std::string> previewUrl(EntityId asset) { return runner().run(actions::GetAssetPreviewUrl{}, asset); }

  // Counts the recorded requests for exactly this file's download path, which tells a fresh
  // request from a reused answer.
  std::size_t requestsFor(long long fileId) {
    return api().requestsTo(apiPath("/files/" + std::to_string(fileId) + "/download")).size();
  }
};

TEST_F(AssetPreviewUrlTest, AsksForTheDownloadOfThePreviewFileEachTime) {
  start({{"routes",
          {{getRoute("/files/32/download"), {download("https://cdn.example.test/previews/32.opus?token=a")}},
           {getRoute("/files/0/download"), {download("https://cdn.example.test/previews/none")}}}}});
  const EntityId asset = addAsset(3, 32);
  for (int call = 0; call < 2; ++call) {
    const auto url = previewUrl(asset);
    ASSERT_TRUE(url) << url.error().message();
    EXPECT_EQ(*url, "https://cdn.example.test/previews/32.opus?token=a");
  }
  EXPECT_EQ(requestsFor(32), 2U) << "nothing is kept between calls";

  // Without a preview file id the action still asks the cloud, for file 0, and hands on the
  // address it gets.
  const auto without = previewUrl(addAsset(4, std::nullopt));
  ASSERT_TRUE(without) << without.error().message();
  EXPECT_EQ(*without, "https://cdn.example.test/previews/none");
  EXPECT_EQ(requestsFor(0), 1U);
}

// An address the player would open as a mount or a local file is refused.
TEST_F(AssetPreviewUrlTest, HandsOnOnlyHttpsAddresses) {
  // Besides a mount and local paths, plain http and an empty address are refused too, although the
  // cloud answered with status 200.
  const std::vector<std::string> addresses = {"res:/x", "/etc/hosts", "http://cdn.example.test/previews/1.opus",
                                              "file:///etc/hosts", ""};
  json routes = json::object();
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    // File ids start at 1, so addresses[0] is served for file 1; id 0 is what an asset without a
    // preview asks for.
    routes[getRoute("/files/" + std::to_string(i + 1) + "/download")] = json::array({download(addresses[i])});
  }
  start({{"routes", routes}});
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    SCOPED_TRACE(addresses[i]);
    const auto url = previewUrl(addAsset(static_cast<long long>(i + 1), static_cast<long long>(i + 1)));
    // Has to be fatal, because error() is read next and exists only on a failed result.
    ASSERT_FALSE(url);
    EXPECT_EQ(url.error().message(), "Invalid preview address");
  }
}

TEST_F(AssetPreviewUrlTest, RefusesWithoutAskingTheCloud) {
  start({});
  const EntityId asset = addAsset(3, 32);
  // An entity that exists but holds another component, so the lookup of the asset is what fails.
  const EntityId notAnAsset = addChild(model::AppData{});
  struct Row {
    const char* label;
    AppStatus status;
    EntityId entity;
    std::optional<fyrne::LogLevel> severity;  // none: a plain storage error
    std::string message;
  };
  // The first three rows use a valid asset, so the status alone causes the refusal. The last row
  // is online, so the status check passes and the missing component is reached.
  const std::vector<Row> rows = {
      {"offline", AppStatus::kOffline, asset, fyrne::LogLevel::kError, "The action can not be performed at this time"},
      {"unknown", AppStatus::kUnknown, asset, fyrne::LogLevel::kFatal, "Invalid application state"},
      {"unstable", AppStatus::kUnstable, asset, fyrne::LogLevel::kFatal, "Invalid application state"},
      {"no asset", AppStatus::kOnline, notAnAsset, std::nullopt, "Component not found"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    setStatus(row.status);
    const auto url = previewUrl(row.entity);
    ASSERT_FALSE(url);
    // Null when the error carries no InternalError payload, which is how a plain storage error is
    // told apart below.
    const auto* refusal = url.error().payload().tryGet<common::model::InternalError>();
    if (row.severity) {
      ASSERT_NE(refusal, nullptr) << url.error().message();
      EXPECT_EQ(refusal->severity, *row.severity);
      // For an InternalError the text is compared with its details field; the storage error has
      // only its message.
      EXPECT_EQ(refusal->details, row.message);
    } else {
      EXPECT_EQ(refusal, nullptr);
      EXPECT_EQ(url.error().message(), row.message);
    }
  }
  // Checked once after all rows: neither starting up nor any refusal may have sent a request.
  EXPECT_TRUE(api().requests().empty());
}

}  // namespace
}  // namespace qeth::app
