#pragma once

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/AssetPreviews.h"
#include "support/CatalogScenario.h"
#include "support/CloudServers.h"

namespace qeth::program::testing {

// The audio assets of three products of CatalogScenario, added to its fake cloud: the catalog
// marks their versions as having assets (so that their cards offer "Browse assets"), "/assets"
// answers each version's list, and "/files/{id}/download" the address of each preview, an Ogg
// Opus file made from a tone (AssetPreviews) and served by nginx. The assets carry no metadata,
// so the table offers the columns File, Preview, Size, SR, Bit, Ch and Dur.
struct AssetScenario {
  // The installed product's version: five assets, four of them with previews.
  static constexpr long long kInstalledVariantId = CatalogScenario::kInstalledVariantId;
  static constexpr long long kInstalledVersionId = kInstalledVariantId * 10;
  // Another product's version: two assets without previews.
  static constexpr long long kOtherVariantId = 505;
  static constexpr long long kOtherVersionId = kOtherVariantId * 10;
  // A product whose version has kLargeCount assets, without previews.
  static constexpr long long kLargeVariantId = 507;
  static constexpr long long kLargeVersionId = kLargeVariantId * 10;
  static constexpr int kLargeCount = 1500;
  // The control name that releases the held first answer of the installed version's list.
  static constexpr const char* kAssetsHold = "assets";

  // The assets of the installed product.
  static constexpr long long kHalfTone = 9001;  // tone for 1 s, then 1 s of silence
  static constexpr long long kSilent = 9002;    // 1 s of silence
  static constexpr long long kLongTone = 9003;  // tone for 4 s
  static constexpr long long kShortTone = 9004; // tone for 0.5 s
  static constexpr long long kNoPreview = 9005; // no preview file

  struct Asset {
    long long id;
    std::string fileName;  // of the original file
    long long size;        // bytes of the original file
    std::optional<PreviewTone> preview;
  };

  static std::vector<Asset> installedAssets() {
    // Sizes in another order than the names, each in a unit of its own.
    return {{kHalfTone, "Alpha Pad.wav", 3'000'000, PreviewTone{1.0, 1.0}},
            {kSilent, "Bravo Hit.wav", 500'000, PreviewTone{0.0, 1.0}},
            {kLongTone, "Charlie Drone.wav", 12'000'000, PreviewTone{4.0, 0.0}},
            {kShortTone, "Delta Blip.wav", 80'000, PreviewTone{0.5, 0.0}},
            {kNoPreview, "Echo Room.wav", 1'500'000, std::nullopt}};
  }
  static std::vector<Asset> otherAssets() {
    return {{9101, "Foxtrot Bass.wav", 700'000, std::nullopt}, {9102, "Golf Pluck.wav", 200'000, std::nullopt}};
  }
  // The large list's asset names: "Take 0001.wav" to "Take 1500.wav".
  static std::vector<Asset> largeAssets() {
    std::vector<Asset> assets;
    for (int i = 1; i <= kLargeCount; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Take %04d.wav", i);
      assets.push_back({20000 + i, name, 1000LL * i, std::nullopt});
    }
    return assets;
  }
  static const Asset& installedAsset(long long id) {
    static const std::vector<Asset> assets = installedAssets();
    for (const Asset& asset : assets) {
      if (asset.id == id) {
        return asset;
      }
    }
    return assets.front();
  }
  static long long previewFileId(long long assetId) { return assetId + 10000; }

  // With holdAssets, the installed version's first list waits for kAssetsHold; later ones answer at once.
  bool holdAssets = false;
  // With streamPreviews, every preview address names the fake cloud itself, which sends the file
  // chunked, without a length; otherwise nginx serves them with theirs.
  bool streamPreviews = false;
  // The query the previews' addresses end with; none while empty.
  std::string previewQuery;

  // Makes the previews into `folder` (nginx's served folder "previews", reached at `folderUrl`).
  void makePreviews(const std::filesystem::path& folder, const std::string& folderUrl) {
    m_folderUrl = folderUrl;
    for (const Asset& asset : installedAssets()) {
      if (asset.preview) {
        m_previews[asset.id] = AssetPreviews::make(folder, std::to_string(asset.id), *asset.preview);
      }
    }
  }
  // The preview of an installed asset made by makePreviews(); the first one for an unknown id.
  const PreviewFile& preview(long long assetId) const {
    const auto found = m_previews.find(assetId);
    return found != m_previews.end() ? found->second : m_previews.begin()->second;
  }

  // Adds the assets to the scenario of CatalogScenario::cloud().
  void addTo(CloudScenario& scenario) const {
    markBrowsable(scenario.routes[CloudScenario::route("POST", "/productvariants/details")]);
    nlohmann::json installed = CloudScenario::answer(CloudScenario::page(records(installedAssets())));
    if (holdAssets) {
      installed.insert(installed.begin(), installed.at(0));
      installed[0]["waitFor"] = kAssetsHold;
    }
    nlohmann::json assets = CloudScenario::answer(CloudScenario::page(nlohmann::json::array()));
    const auto forVersion = [](long long versionId, const nlohmann::json& answers) {
      return nlohmann::json{{"when", {{"query", {{"ProductVariantVersionId", versionId}}}}}, {"answers", answers}};
    };
    assets.push_back(forVersion(kInstalledVersionId, installed));
    assets.push_back(forVersion(kOtherVersionId, CloudScenario::answer(CloudScenario::page(records(otherAssets())))));
    assets.push_back(forVersion(kLargeVersionId, CloudScenario::answer(CloudScenario::page(records(largeAssets())))));
    scenario.routes[CloudScenario::route("GET", "/assets")] = assets;

    for (const auto& [assetId, preview] : m_previews) {
      const std::string name = preview.file.filename().string();
      std::string url = m_folderUrl + "/" + name + previewQuery;
      if (streamPreviews) {
        url = "https://127.0.0.1:{port}/previews/" + name;
        scenario.routes["GET /previews/" + name] = nlohmann::json::array(
            {{{"status", 200}, {"contentType", "audio/ogg"}, {"file", preview.file.string()}, {"chunked", true}}});
      }
      scenario.routes[CloudScenario::route("GET", "/files/" + std::to_string(previewFileId(assetId)) + "/download")] =
          CloudScenario::answer({{"url", url}, {"size", preview.size}, {"checksum", "not checked"}});
    }
  }

private:
  // Gives the three products' versions a count of assets in every catalog answer.
  static void markBrowsable(nlohmann::json& catalogRoute) {
    const std::set<long long> browsable = {kInstalledVariantId, kOtherVariantId, kLargeVariantId};
    const std::function<void(nlohmann::json&)> visit = [&](nlohmann::json& node) {
      if (node.is_object() && node.contains("productVariantVersions") && node.contains("id") &&
          browsable.count(node.at("id").get<long long>())) {
        for (nlohmann::json& version : node.at("productVariantVersions")) {
          version["totalAssets"] = 2;
        }
      }
      if (node.is_structured()) {
        for (nlohmann::json& child : node) {
          visit(child);
        }
      }
    };
    visit(catalogRoute);
  }

  // The cloud's records of the assets: a WAV original and, with a preview, its Opus preview in
  // cloud storage; the peak record of the preview's tone.
  nlohmann::json records(const std::vector<Asset>& assets) const {
    nlohmann::json items = nlohmann::json::array();
    for (const Asset& asset : assets) {
      const auto preview = m_previews.find(asset.id);
      const long long frames = preview != m_previews.end() ? preview->second.frameCount : AssetPreviews::kSampleRate;
      nlohmann::json files = nlohmann::json::array(
          {{{"id", asset.id + 5000},
            {"fileType", 0},
            {"filename", asset.fileName},
            {"size", asset.size},
            {"checksum", "not checked"},
            {"isOriginal", true},
            {"isInCloudStorage", false},
            {"format",
             {{"fileType", "audio/x-wav"},
              {"sampleRate", AssetPreviews::kSampleRate},
              {"sampleType", 1},
              {"bitDepth", 16},
              {"channelCount", 1},
              {"frameCount", frames},
              {"durationSeconds", static_cast<double>(frames) / AssetPreviews::kSampleRate}}}}});
      nlohmann::json record = {{"id", asset.id}};
      if (preview != m_previews.end()) {
        const std::string opusName = asset.fileName.substr(0, asset.fileName.rfind('.')) + ".opus";
        files.push_back({{"id", previewFileId(asset.id)},
                         {"fileType", 0},
                         {"filename", opusName},
                         {"size", preview->second.size},
                         {"checksum", "not checked"},
                         {"isOriginal", false},
                         {"isInCloudStorage", true}});
        record["compactPeakData"] = preview->second.compactPeakData;
      }
      record["files"] = files;
      items.push_back(record);
    }
    return items;
  }

  std::string m_folderUrl;
  std::map<long long, PreviewFile> m_previews;
};

}  // namespace qeth::program::testing
