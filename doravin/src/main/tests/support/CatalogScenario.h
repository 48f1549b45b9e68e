#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/CloudServers.h"

namespace qeth::program::testing {

// A catalog to browse, added to the fake cloud of CloudScenario: of the fixture's two partners the
// user's account is connected to Quarry Instruments (the partner the sign-in goes through) only;
// that partner sells twelve products in three groups, three of them basses. The other partner's
// catalog stays empty (the program does not ask for it). With an archive address set, one
// product has a package to download: the archive of installedFiles().
struct CatalogScenario {
  static constexpr long long kConnectedPartnerId = 9;
  static constexpr long long kOtherPartnerId = 7;
  static constexpr long long kInstalledVariantId = 506;
  static constexpr long long kInstalledPackageId = 7506;
  // The product whose picture address is a plain "http://" one when plainPictureFolder is set.
  static constexpr long long kPlainPictureVariantId = 512;
  // The installed product's newer version, offered by the catalog's second answer with offerUpdate.
  static constexpr const char* kUpdateVersion = "1.2.0";
  // The control name of the held answer of a refresh (holdRefresh).
  static constexpr const char* kRefreshHold = "catalog-refresh";

  // One product of the connected partner's catalog, with its one version.
  struct Product {
    long long variantId;
    std::string name;
    std::string brand;
    long long groupId;
    std::string version;
    long long extractedSize;  // bytes
  };

  // Where the products' pictures are: by default an address on loopback where nothing listens,
  // so that no picture request leaves the machine or reaches a server.
  std::string pictureFolder = "https://127.0.0.1:1/pictures";
  // Where the package of the installed product is served, and the archive's size; no package
  // routes while empty.
  std::string archiveUrl;
  long long archiveSize = 0;
  // A plain "http://" folder for the picture of kPlainPictureVariantId; none while empty.
  std::string plainPictureFolder;
  // The queries the pictures' and the package's addresses end with ("?v=3", a signature), as
  // content servers hand them out; none while empty.
  std::string pictureQuery;
  std::string archiveQuery;
  // With offerUpdate, the partner's catalog answers its next sync after the sign-in's with the
  // installed product at kUpdateVersion. With holdRefresh, the sync after those holds its answer
  // until the fake cloud releases kRefreshHold, and that answer adds addedProduct().
  bool offerUpdate = false;
  bool holdRefresh = false;

  // The files of the installed product's package (relative path → content).
  static std::map<std::string, std::string> installedFiles() {
    return {{"Synth Bass.nki", "instrument"}, {"Samples/low.wav", "low notes"}, {"Samples/high.wav", "high notes"}};
  }

  // The connected partner's product groups: a tree of one root with two children.
  static nlohmann::json groups() {
    return nlohmann::json::array({{{"id", 41}, {"name", "Instruments"}, {"sortWeight", 0}},
                                  {{"id", 42}, {"name", "Keys"}, {"sortWeight", 1}, {"parentId", 41}},
                                  {{"id", 43}, {"name", "Low End"}, {"sortWeight", 2}, {"parentId", 41}}});
  }

  static std::vector<Product> products() {
    constexpr long long kMegabyte = 1000LL * 1000LL;
    return {
        {501, "Grand Piano", "Northwind Audio", 42, "1.4.0", 2400 * kMegabyte},
        {502, "Electric Piano", "Northwind Audio", 42, "2.0.1", 850 * kMegabyte},
        {503, "Tape Organ", "Ferrule Labs", 42, "1.0.0", 310 * kMegabyte},
        {504, "Celesta Box", "Ferrule Labs", 42, "1.2.3", 95 * kMegabyte},
        {505, "Upright Bass", "Northwind Audio", 43, "3.1.0", 1200 * kMegabyte},
        {506, "Synth Bass", "Ferrule Labs", 43, "1.1.0", 40 * kMegabyte},
        {507, "Fretless Bass", "Northwind Audio", 43, "2.2.0", 780 * kMegabyte},
        {508, "Tuba Sessions", "Ferrule Labs", 43, "1.0.2", 530 * kMegabyte},
        {509, "Brush Kit", "Northwind Audio", 41, "4.0.0", 1900 * kMegabyte},
        {510, "Hand Drums", "Ferrule Labs", 41, "1.3.0", 620 * kMegabyte},
        {511, "Shaker Loops", "Ferrule Labs", 41, "1.0.0", 12 * kMegabyte},
        {512, "Steel Pans", "Northwind Audio", 41, "2.5.0", 270 * kMegabyte},
    };
  }

  // Products under their makers' own names, which a test adds with extraProducts: a Japanese name
  // by a Japanese maker, an Arabic name, a Hebrew name with digits (long enough to be shortened in
  // the task side bar) and a name of 150 characters, all in the root group.
  static constexpr long long kJapaneseVariantId = 521;
  static constexpr long long kArabicVariantId = 522;
  static constexpr long long kHebrewVariantId = 523;
  static constexpr long long kLongNameVariantId = 524;
  static std::vector<Product> ownersNames() {
    constexpr long long kMegabyte = 1000LL * 1000LL;
    return {
        {kJapaneseVariantId, "\u548C\u592A\u9F13 \u30A2\u30F3\u30B5\u30F3\u30D6\u30EB", "\u592A\u9F13\u5DE5\u623F", 41,
         "1.0.0", 640 * kMegabyte},
        {kArabicVariantId, "\u0637\u0628\u0648\u0644 \u0627\u0644\u0635\u062D\u0631\u0627\u0621", "Ashgrove", 41, "1.1.0",
         220 * kMegabyte},
        {kHebrewVariantId, "\u05EA\u05D5\u05E4\u05D9 \u05D4\u05DE\u05D3\u05D1\u05E8 2024 \u05DE\u05D4\u05D3\u05D5\u05E8\u05EA \u05D0\u05E1\u05E4\u05E0\u05D9\u05DD", "Ashgrove", 41, "2.0.0",
         180 * kMegabyte},
        {kLongNameVariantId,
         "The Complete Orchestral Percussion Collection: Timpani, Snare and Bass Drums, Cymbals, Gongs and Tam-Tams, "
         "Mallets, Bells and Auxiliary Instruments 24",
         "Ferrule Labs", 41, "1.0.0", 3100 * kMegabyte},
    };
  }
  // Products the catalog offers beside products().
  std::vector<Product> extraProducts;

  // The product a held refresh adds: no bass, in the root group.
  static Product addedProduct() { return {513, "Marimba Hall", "Ferrule Labs", 41, "1.0.0", 1500LL * 1000LL * 1000LL}; }

  // The address of a product's picture of the size "s" or "m" (the one the program shows).
  std::string pictureUrl(long long variantId, const char* size) const {
    const std::string& folder =
        variantId == kPlainPictureVariantId && !plainPictureFolder.empty() ? plainPictureFolder : pictureFolder;
    return folder + "/" + std::to_string(variantId) + "-" + size + ".png" + pictureQuery;
  }
  // The colour of a product's picture as "rrggbb": one of its own for each product.
  static std::string pictureColor(long long variantId) {
    static const char* const kColors[] = {"d04a3c", "e0913a", "d8c640", "7fbf3f", "3fae6a", "3fb5b0",
                                          "3f86c8", "4f55c8", "8a4fc8", "c24fb4", "c84f74", "7a6a58"};
    return kColors[static_cast<std::size_t>(variantId) % std::size(kColors)];
  }

  // A product's release date in seconds since the epoch: one day apart from product to product.
  static long long releaseDate(long long variantId) { return 1700000000 + (variantId - 500) * 86400; }

  // The cloud record of a product, in the shape the catalog sync reads.
  nlohmann::json variantRecord(const Product& product) const {
    return variantRecord(product, product.version);
  }
  nlohmann::json variantRecord(const Product& product, const std::string& version) const {
    return {{"id", product.variantId},
            {"name", "Standard"},
            {"thumbnails", {{"small", pictureUrl(product.variantId, "s")}, {"medium", pictureUrl(product.variantId, "m")}}},
            {"productDetails",
             {{"id", product.variantId + 1000}, {"name", product.name}, {"flat", false}, {"brandName", product.brand}}},
            {"productGroupIds", nlohmann::json::array({product.groupId})},
            {"productVariantVersions",
             nlohmann::json::array({{{"id", product.variantId * 10 + (version == product.version ? 0 : 1)},
                                     {"version", version},
                                     {"releaseDateUnix", releaseDate(product.variantId)},
                                     {"totalSize", product.extractedSize / 2},
                                     {"totalFiles", 10},
                                     {"totalExtractedSize", product.extractedSize},
                                     {"hasAccess", true}}})}};
  }

  // The installed product's version has one package: its listing and its download at archiveUrl.
  void addPackageRoutes(nlohmann::json& routes) const {
    nlohmann::json packages = CloudScenario::answer(CloudScenario::page(nlohmann::json::array()));
    packages.push_back({{"when", {{"query", {{"productvariantversionid", kInstalledVariantId * 10}}}}},
                        {"answers", CloudScenario::answer(CloudScenario::page(nlohmann::json::array(
                                        {{{"id", kInstalledPackageId}, {"size", archiveSize}}})))}});
    nlohmann::json listing = nlohmann::json::array();
    for (const auto& [path, content] : installedFiles()) {
      listing.push_back({{"path", path}, {"type", "F"}, {"size", content.size()}});
    }
    const std::string package = "/packages/" + std::to_string(kInstalledPackageId);
    routes[CloudScenario::route("GET", "/packages")] = packages;
    routes[CloudScenario::route("GET", package + "/files")] = CloudScenario::answer(listing);
    routes[CloudScenario::route("GET", package + "/download")] =
        CloudScenario::answer({{"url", archiveUrl + archiveQuery}, {"size", archiveSize}, {"checksum", "not checked"}});
  }

  // The connected partner's catalog: with `updated` the installed product at kUpdateVersion,
  // with `added` one more product.
  nlohmann::json catalogItems(bool updated, bool added) const {
    nlohmann::json items = nlohmann::json::array();
    for (const Product& product : products()) {
      const bool newer = updated && product.variantId == kInstalledVariantId;
      items.push_back(variantRecord(product, newer ? kUpdateVersion : product.version));
    }
    for (const Product& product : extraProducts) {
      items.push_back(variantRecord(product));
    }
    if (added) {
      items.push_back(variantRecord(addedProduct()));
    }
    return items;
  }

  CloudScenario cloud() const {
    CloudScenario scenario;
    nlohmann::json user = CloudScenario::fixture("user.json");
    nlohmann::json accounts = nlohmann::json::array();
    for (const nlohmann::json& account : user.at("partners")) {
      if (account.at("partnerId") == kConnectedPartnerId) {
        accounts.push_back(account);
      }
    }
    user["partners"] = accounts;
    // The partner's catalog answers in order: the sign-in's sync, then the update's and the held
    // refresh's when asked for (the last answer repeats). A sync asks for the count (a page of size
    // 0) first, then for the page; a case answers the connected partner's requests, the plain
    // answer (nothing) any other partner's.
    std::vector<nlohmann::json> answers = {catalogItems(false, false)};
    if (offerUpdate) {
      answers.push_back(catalogItems(true, false));
    }
    if (holdRefresh) {
      answers.push_back(catalogItems(offerUpdate, true));
    }
    nlohmann::json counts = nlohmann::json::array();
    nlohmann::json pages = nlohmann::json::array();
    for (const nlohmann::json& items : answers) {
      counts.push_back(CloudScenario::answer(CloudScenario::page(items)).at(0));
      pages.push_back(CloudScenario::answer(CloudScenario::page(items)).at(0));
    }
    if (holdRefresh) {
      counts.back()["waitFor"] = kRefreshHold;
    }
    nlohmann::json groupRoute = CloudScenario::answer(nlohmann::json::array());
    groupRoute.push_back({{"when", {{"query", {{"partnerId", kConnectedPartnerId}}}}},
                          {"answers", CloudScenario::answer(groups())}});
    nlohmann::json catalogRoute = CloudScenario::answer(CloudScenario::page(nlohmann::json::array()));
    catalogRoute.push_back({{"when", {{"body", {{"partnerId", kConnectedPartnerId}, {"pageSize", 0}}}}}, {"answers", counts}});
    catalogRoute.push_back({{"when", {{"body", {{"partnerId", kConnectedPartnerId}}}}}, {"answers", pages}});
    scenario.routes = {{CloudScenario::route("POST", "/users"), CloudScenario::answer(user)},
                       {CloudScenario::route("GET", "/productGroups"), groupRoute},
                       {CloudScenario::route("POST", "/productvariants/details"), catalogRoute},
                       // The state of a partner connection that the user starts in the browser.
                       {CloudScenario::route("GET", "/users/connect"), CloudScenario::answer({{"state", "c0nn3ct"}})}};
    if (!archiveUrl.empty()) {
      addPackageRoutes(scenario.routes);
    }
    return scenario;
  }
};

}  // namespace qeth::program::testing
