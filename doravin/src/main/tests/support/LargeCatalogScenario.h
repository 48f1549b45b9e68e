#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "support/CatalogScenario.h"
#include "support/CloudServers.h"

namespace qeth::program::testing {

// A generated catalog of `productCount` products for the connected partner of CatalogScenario,
// served through the cloud's paging as the catalog sync asks for it: a page of no items that
// tells the total, then pages of the sync's page size. The sign-in, the partners and the groups
// are those of CatalogScenario. The pictures point at the loopback address where nothing listens,
// so the cards show the placeholder.
struct LargeCatalogScenario {
  // The page size the catalog sync asks for.
  static constexpr int kPageSize = 256;
  static constexpr long long kFirstVariantId = 100000;
  // The one kind of product whose texts hold a "z": typing it leaves every eighth product.
  static constexpr const char* kRareLetter = "z";

  int productCount = 0;

  // The product at `index` of the generated catalog (0-based, in variant id order).
  static CatalogScenario::Product product(int index) {
    static const char* const kKinds[] = {"Grand Piano", "Synth Bass",  "Tape Organ", "Brush Kit",
                                         "Hand Drums",  "Steel Pans",  "Celesta Box", "Zither Loops"};
    static const char* const kBrands[] = {"Northwind Audio", "Ferrule Labs"};
    static const long long kGroups[] = {41, 42, 43};
    const auto at = static_cast<std::size_t>(index);
    return {kFirstVariantId + index,
            std::string(kKinds[at % std::size(kKinds)]) + " " + std::to_string(index + 1),
            kBrands[at % std::size(kBrands)],
            kGroups[at % std::size(kGroups)],
            "1." + std::to_string(index % 10) + ".0",
            (10LL + index % 90) * 1000LL * 1000LL};
  }

  // How many products hold kRareLetter in their texts.
  int rareLetterCount() const { return productCount / 8; }

  // The page `pageIndex` of `pageSize` products, shaped as the cloud sends it.
  nlohmann::json page(int pageIndex, int pageSize) const {
    const CatalogScenario records;
    nlohmann::json items = nlohmann::json::array();
    const int begin = pageIndex * pageSize;
    for (int index = begin; index < productCount && index < begin + pageSize; ++index) {
      nlohmann::json record = records.variantRecord(product(index));
      // One release an hour, within the range of dates the cloud sends.
      record["productVariantVersions"][0]["releaseDateUnix"] = 1700000000LL + index * 3600LL;
      items.push_back(record);
    }
    const int totalPages = pageSize > 0 ? (productCount + pageSize - 1) / pageSize : 0;
    return {{"items", items},
            {"pageIndex", pageIndex},
            {"totalPages", totalPages},
            {"totalCount", productCount},
            {"hasPreviousPage", pageIndex > 0},
            {"hasNextPage", pageIndex + 1 < totalPages}};
  }

  CloudScenario cloud() const {
    CloudScenario scenario = CatalogScenario().cloud();
    const auto forConnectedPartner = [](nlohmann::json body, const nlohmann::json& answer) {
      body["partnerId"] = CatalogScenario::kConnectedPartnerId;
      return nlohmann::json{{"when", {{"body", body}}}, {"answers", CloudScenario::answer(answer)}};
    };
    // Any other partner's catalog is empty (the plain answer).
    nlohmann::json catalogRoute = CloudScenario::answer(CloudScenario::page(nlohmann::json::array()));
    catalogRoute.push_back(forConnectedPartner({{"pageSize", 0}}, page(0, 0)));
    const int pages = (productCount + kPageSize - 1) / kPageSize;
    for (int pageIndex = 0; pageIndex < pages; ++pageIndex) {
      catalogRoute.push_back(
          forConnectedPartner({{"pageSize", kPageSize}, {"pageIndex", pageIndex}}, page(pageIndex, kPageSize)));
    }
    scenario.routes[CloudScenario::route("POST", "/productvariants/details")] = catalogRoute;
    return scenario;
  }
};

}  // namespace qeth::program::testing
