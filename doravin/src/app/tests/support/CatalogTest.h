#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/model/AppData.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductVariant.h"
#include "cloud/model/Partner.h"
#include "common/model/BackendError.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Storage.h"
#include "support/AppCloudTest.h"

namespace qeth::app::testing {

// The route of the catalog's variant requests (pages and lookups by id).
inline const std::string kVariantsRoute = "POST " + apiPath("/productvariants/details");

// A cloud record of a product variant version.
inline nlohmann::json version(long long id, const std::string& text, bool hasAccess = true,
                              std::optional<int> totalAssets = {}) {
  nlohmann::json record = {
      {"id", id},        {"version", text},          {"releaseDateUnix", 1700000000}, {"totalSize", 10},
      {"totalFiles", 1}, {"totalExtractedSize", 20}, {"hasAccess", hasAccess}};
  if (totalAssets) {
    record["totalAssets"] = *totalAssets;
  }
  return record;
}

// A cloud record of a product variant. The versions come as a vector, so they always form an array:
// a braced list of one json value initializing a json is that value itself under some compilers
// (Clang before 20) and a one-element array under others.
inline nlohmann::json variant(long long id, std::vector<nlohmann::json> versions,
                              std::optional<std::string> purchaseUrl = {},
                              nlohmann::json groups = nlohmann::json::array()) {
  nlohmann::json record = {
      {"id", id},
      {"name", "Variant " + std::to_string(id)},
      {"productDetails", {{"id", id + 10000}, {"name", "Product " + std::to_string(id)}, {"flat", false}}},
      {"productGroupIds", std::move(groups)},
      {"productVariantVersions", std::move(versions)}};
  if (purchaseUrl) {
    record["purchaseUrl"] = *purchaseUrl;
  }
  return record;
}

// A page of variant records as the cloud sends it.
inline nlohmann::json page(const std::vector<nlohmann::json>& items, int totalCount) {
  return jsonAnswer(200, {{"items", items},
                          {"pageIndex", 0},
                          {"totalPages", 1},
                          {"totalCount", totalCount},
                          {"hasPreviousPage", false},
                          {"hasNextPage", false}});
}

// The cloud test for the catalog actions: the data root also holds AppData.
class CatalogTest : public AppCloudTest {
protected:
  void start(const nlohmann::json& scenario) {
    AppCloudTest::start(scenario);
    ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AppData{}));
  }

  // Whether the entity carries a T.
  template <typename T>
  bool has(fyrne::EntityId entity) {
    return storage().has(entity, fyrne::typeInfo<T>().id);
  }

  // A new child of `parent` holding each of `components`.
  template <typename... Components>
  fyrne::EntityId addEntity(fyrne::EntityId parent, Components... components) {
    const fyrne::EntityId child = storage().create();
    EXPECT_TRUE(storage().setParent(child, parent));
    (expectStored(child, std::move(components)), ...);
    return child;
  }

  template <typename T>
  void expectStored(fyrne::EntityId entity, T component) {
    EXPECT_TRUE(storage().assignOrUpdate(entity, std::move(component)));
  }

  static model::ProductVariant variantRecord(long long variantId, std::string name = "Product") {
    model::ProductVariant variant;
    variant.variantId = variantId;
    variant.productName = std::move(name);
    return variant;
  }
  static model::AvailableProductVariantVersion availableRecord(long long variantId, std::string version,
                                                               long long partnerId = 0) {
    model::AvailableProductVariantVersion available;
    available.variantId = variantId;
    available.partnerId = partnerId;
    available.version.variantId = variantId;
    available.version.versionStr = std::move(version);
    return available;
  }
  static model::LocalProductVariant localRecord(long long variantId, std::string version, bool complete = true,
                                                long long partnerId = 0) {
    model::LocalProductVariant local;
    local.variantId = variantId;
    local.partnerId = partnerId;
    local.versionStr = std::move(version);
    local.isComplete = complete;
    local.variant = variantRecord(variantId, "Embedded");
    return local;
  }

  // Runs `action` on the queue "app" for `entity` and cancels it through its handle once
  // `requests` requests have reached the fake cloud, the last of them held back by the latch
  // `latch`, which is then let go. The outcome the action's finalizer saw. Once per test: the
  // finalizer stays registered.
  template <typename Action>
  fyrne::Result<fyrne::Any> runAndCancel(Action action, fyrne::EntityId entity, std::size_t requests,
                                         std::string_view latch) {
    auto outcome = std::make_shared<std::optional<fyrne::Result<fyrne::Any>>>();
    EXPECT_TRUE(runner().template registerActionFinalizer<Action>(
        [outcome](const fyrne::ActionContext*, const Action&, const fyrne::Result<fyrne::Any>& result) {
          *outcome = result;
        }));
    auto handle = runner().runAsync("app", fyrne::Any(std::move(action)), entity);
    EXPECT_TRUE(handle);
    if (!handle) {
      return fyrne::Error("not started");
    }
    EXPECT_TRUE(host().tickUntil([&] { return api().requests().size() >= requests; }));
    handle->cancel();
    api().release(latch);
    EXPECT_TRUE(host().tickUntil([&] { return handle->isFinished() && outcome->has_value(); }));
    return outcome->value_or(fyrne::Error("no outcome"));
  }

  // "success", the error's message, or the message and the InternalError's details.
  template <typename T>
  static std::string outcome(const fyrne::Result<T>& result) {
    if (result) {
      return "success";
    }
    const fyrne::Any& payload = result.error().payload();
    if (const auto* internal = payload.template tryGet<common::model::InternalError>()) {
      return internal->details;
    }
    if (const auto* backend = payload.template tryGet<common::model::BackendError>()) {
      return std::string(result.error().message()) + ": " + backend->details;
    }
    return std::string(result.error().message());
  }
};

}  // namespace qeth::app::testing
