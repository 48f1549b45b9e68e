/*
 * Fills one storage with settings, local products and partners, then saves it through the user
 * data schema in one test and the partner data schema in the other, and checks what each one
 * keeps. The saved bytes are read twice: Python's msgpack shows the key names and the nesting, and
 * the app's own serializer loads them into a scratch storage, whose components are compared with
 * the originals as JSON text. SetUp puts everything below m_root first; the tests then read that
 * tree without changing it.
 */
#include "app/model/DataSchemas.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/BrowsableProductVariantVersions.h"
#include "app/model/CatalogSyncState.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/PrivacySettings.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductVariant.h"
#include "app/model/RequireSyncTag.h"
#include "cloud/model/AuthData.h"
#include "cloud/model/Partner.h"
#include "cloud/model/ProductGroup.h"
#include "common/model/InternalError.h"
#include "fyrne/BinaryFormat.h"
#include "fyrne/ComponentData.h"
#include "fyrne/Serializer.h"
#include "fyrne/Storage.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/detail/ScratchStorage.h"
#include "support/AppTestHost.h"
#include "support/SerializationFixture.h"

namespace qeth::app {
namespace {

using fyrne::EntityId;
using fyrne::TypeId;
using namespace model;

// Turns a component type into the runtime id that the storage's get and has take, so that one loop
// can go over several types.
template <typename T>
TypeId idOf() {
  return fyrne::typeInfo<T>().id;
}

// The component as plain JSON text, or "absent".
std::string jsonOf(const fyrne::Storage& storage, EntityId entity, TypeId type) {
  auto data = storage.get(entity, type);
  // A missing component gives a text too, so comparing two entities also passes when neither has
  // it. The user data test relies on this for variant 11, which has no ProductTask in the original
  // or in the copy.
  if (!data || data->data() == nullptr) {
    return "absent";
  }
  auto json = fyrne::Serializer{}.toJson(*data->data());
  return json ? (*json)->dump() : "unwritable";
}

// The children of `parent` that carry a T, in the storage's view order.
template <typename T>
std::vector<EntityId> childrenOf(const fyrne::Storage& storage, EntityId parent) {
  std::vector<EntityId> children;
  for (const fyrne::EntityHandle& child : storage.view<T>(parent)) {
    children.push_back(child.entity());
  }
  return children;
}

class DataSchemaTest : public testing::AppRuntimeTest {
protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    fyrne::Storage& s = storage();
    // The entity with the singleton tag becomes the data root that both schemas are saved from;
    // all other entities hang below it.
    m_root = s.assure<fyrne::core::SingletonTag>().first;
    put(m_root, AppData{});
    put(m_root, cloud::model::AuthData{"access", "refresh"});
    // AppState and the InternalError below are here to be left out: neither schema may write them.
    put(m_root, AppState{AppStatus::kOnline});
    put(m_root, PrivacySettings{true, false});
    put(m_root, RequireSyncTag{});
    put(m_root, common::model::InternalError(fyrne::LogLevel::kFatal, "Storage inconsistency"));

    // Variant 11 stays without a task and variant 12 gets a suspended one, so the items show a
    // product alone and a product with its task, in this order.
    for (long long variant : {11LL, 12LL}) {
      LocalProductVariant local;
      local.variantId = variant;
      local.installPath = fyrne::Path(fmt::format("/content/{}", variant));
      const EntityId entity = child(m_root);
      put(entity, local);
      if (variant == 12) {
        ProductTask task;
        task.phase = ProductTaskPhase::kSuspended;
        put(entity, task);
      }
    }
    // The ids derive from the partner's: partner 5 gets group 50 and variant 500, partner 6 gets
    // 60 and 600. An entry that ended up under the wrong partner would thus differ in the
    // comparison. The group is created before the entry, and the partner test expects them in that
    // order.
    for (long long partnerId : {5LL, 6LL}) {
      const EntityId partner = child(m_root);
      put(partner, cloud::model::Partner{partnerId, fmt::format("Partner {}", partnerId), "alias", {}, {}, {}});
      put(partner, CatalogSyncState{});
      const EntityId group = child(partner);
      put(group, cloud::model::ProductGroup{partnerId * 10, "Drums", 1, {}});
      const EntityId entry = child(partner);
      ProductVariant variant;
      variant.variantId = partnerId * 100;
      variant.productName = "Kit";
      put(entry, variant);
      AvailableProductVariantVersion available;
      available.variantId = variant.variantId;
      available.partnerId = partnerId;
      available.version.versionStr = "1.0.0";
      put(entry, available);
      put(entry, BrowsableProductVariantVersions{variant.variantId, {1, 2}});
    }
  }

  // A failed ASSERT leaves just this helper, so SetUp goes on with the next component and the test
  // still counts as failed.
  template <typename T>
  void put(EntityId entity, T value) {
    ASSERT_TRUE(storage().assignOrUpdate(entity, std::move(value)).hasValue());
  }

  EntityId child(EntityId parent) {
    const EntityId entity = storage().create();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
    // return an id.
    EXPECT_TRUE(storage().setParent(entity, parent).hasValue());
    return entity;
  }

  // The data root saved with `schema` and encoded as MessagePack, as the data files are; the
  // document as python3's msgpack decodes it (null when it cannot).
  nlohmann::json savedAndReadByPython(const fyrne::detail::JsonSnapshotSchema& schema, std::vector<std::uint8_t>& bytes) {
    auto saved = fyrne::Serializer{}.saveSnapshot(storage(), m_root, schema);
    EXPECT_TRUE(saved.hasValue());
    auto encoded = fyrne::Serializer::encodeBinary(*saved, fyrne::BinaryFormat::kMessagePack);
    EXPECT_TRUE(encoded.hasValue());
    // The caller gets the encoded bytes as well, so that loaded() later reads the same document
    // that Python decoded.
    bytes = *encoded;
    fyrne::testing::ForeignDecode decoded = fyrne::testing::decodeWithPython(bytes, "msgpack");
    EXPECT_TRUE(decoded.document.has_value()) << decoded.skipReason;
    return decoded.document.value_or(nullptr);
  }

  // The document read back into a scratch storage, and its data root.
  std::unique_ptr<fyrne::detail::ScratchStorage> loaded(const std::vector<std::uint8_t>& bytes,
                                                        const fyrne::detail::JsonSnapshotSchema& schema) {
    auto document = fyrne::Serializer::decodeBinary(bytes, fyrne::BinaryFormat::kMessagePack);
    EXPECT_TRUE(document.hasValue());
    fyrne::Serializer reader;
    // AuthData is saved without its access token, so the reader has to accept a document in which
    // fields are missing.
    reader.missingFields = fyrne::Serializer::kIgnore;
    auto copy = reader.loadSnapshot(*document, schema);
    // The text after << is evaluated on failure alone, so error() is not called on a good result.
    EXPECT_TRUE(copy.hasValue()) << copy.error().message();
    return copy ? std::move(*copy) : nullptr;
  }

  // nlohmann::json keeps an object's keys sorted, whatever order the schema wrote them in. The
  // expected lists are therefore alphabetical, with capitals before small letters: "items" comes
  // after "RequireSyncTag".
  static std::vector<std::string> keysOf(const nlohmann::json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) {
      keys.push_back(key);
    }
    return keys;
  }

  EntityId m_root{0};
};

TEST_F(DataSchemaTest, UserDataKeepsTheRootsSettingsAndLocalProductsOnly) {
  const auto schema = makeUserDataSchema();
  EXPECT_EQ(schema.name, "Doravin User Data");
  EXPECT_EQ(schema.title, "User data");
  std::vector<std::uint8_t> bytes;
  const nlohmann::json document = savedAndReadByPython(schema, bytes);
  ASSERT_TRUE(document.is_object()) << document.dump();
  const nlohmann::json& root = document;
  EXPECT_EQ(keysOf(root), (std::vector<std::string>{"AppData", "AuthData", "PrivacySettings", "RequireSyncTag", "items"}))
      << "no AppState, no error record";
  EXPECT_FALSE(root["AuthData"].contains("access_token")) << "the access token never reaches the file";
  EXPECT_EQ(root["AuthData"]["refresh_token"], "refresh");
  ASSERT_EQ(root["items"].size(), 2U) << "the partners are no user items";
  // The first item is variant 11 and the second is variant 12, the one with the task.
  EXPECT_EQ(keysOf(root["items"][0]), std::vector<std::string>{"LocalProductVariant"});
  EXPECT_EQ(keysOf(root["items"][1]), (std::vector<std::string>{"LocalProductVariant", "ProductTask"}));

  auto copy = loaded(bytes, schema);
  ASSERT_NE(copy, nullptr);
  // The copy's root has an id of its own, so it is looked up by its AppData among the children of
  // entity 0 and used in place of m_root.
  const auto roots = childrenOf<AppData>(*copy, EntityId{0});
  ASSERT_EQ(roots.size(), 1U);
  for (const TypeId type : {idOf<AppData>(), idOf<PrivacySettings>(), idOf<RequireSyncTag>()}) {
    EXPECT_EQ(jsonOf(*copy, roots[0], type), jsonOf(storage(), m_root, type));
  }
  EXPECT_EQ(jsonOf(*copy, roots[0], idOf<cloud::model::AuthData>()), jsonOf(storage(), m_root, idOf<cloud::model::AuthData>()));
  EXPECT_FALSE(copy->has(roots[0], idOf<AppState>()));
  EXPECT_FALSE(copy->has(roots[0], idOf<common::model::InternalError>()));
  const auto locals = childrenOf<LocalProductVariant>(*copy, roots[0]);
  const auto originals = childrenOf<LocalProductVariant>(storage(), m_root);
  ASSERT_EQ(locals.size(), 2U);
  // Copies and originals are paired by index, which works because saving and loading keep the
  // order of the children.
  for (std::size_t i = 0; i < locals.size(); ++i) {
    for (const TypeId type : {idOf<LocalProductVariant>(), idOf<ProductTask>()}) {
      EXPECT_EQ(jsonOf(*copy, locals[i], type), jsonOf(storage(), originals[i], type));
    }
  }
}

TEST_F(DataSchemaTest, PartnerDataKeepsPartnersWithTheirCatalogEntries) {
  const auto schema = makePartnerDataSchema();
  EXPECT_EQ(schema.name, "Doravin Partner Data");
  EXPECT_EQ(schema.title, "Partner data");
  std::vector<std::uint8_t> bytes;
  const nlohmann::json document = savedAndReadByPython(schema, bytes);
  ASSERT_TRUE(document.is_object()) << document.dump();
  const nlohmann::json& root = document;
  // AppData is in both documents, which lets either copy find its root by it; the credentials and
  // settings belong to the user data alone.
  EXPECT_EQ(keysOf(root), (std::vector<std::string>{"AppData", "items"}));
  ASSERT_EQ(root["items"].size(), 2U) << "the local products are no partners";
  for (const nlohmann::json& partner : root["items"]) {
    EXPECT_EQ(keysOf(partner), (std::vector<std::string>{"CatalogSyncState", "Partner", "entities"}));
    ASSERT_EQ(partner["entities"].size(), 2U);
    EXPECT_EQ(keysOf(partner["entities"][0]), std::vector<std::string>{"ProductGroup"});
    // Two of these keys differ from the C++ type names: AvailableProductVariantVersion is stored
    // as AvailableVariantVersion. The list pins the names in the document, which a rename in the
    // code must not change.
    EXPECT_EQ(keysOf(partner["entities"][1]),
              (std::vector<std::string>{"AvailableVariantVersion", "BrowsableVariantVersions", "ProductVariant"}));
  }

  auto copy = loaded(bytes, schema);
  ASSERT_NE(copy, nullptr);
  const auto roots = childrenOf<AppData>(*copy, EntityId{0});
  ASSERT_EQ(roots.size(), 1U);
  const auto partners = childrenOf<cloud::model::Partner>(*copy, roots[0]);
  const auto originals = childrenOf<cloud::model::Partner>(storage(), m_root);
  ASSERT_EQ(partners.size(), 2U);
  for (std::size_t i = 0; i < partners.size(); ++i) {
    for (const TypeId type : {idOf<cloud::model::Partner>(), idOf<CatalogSyncState>()}) {
      EXPECT_EQ(jsonOf(*copy, partners[i], type), jsonOf(storage(), originals[i], type));
    }
    // Each partner has two children, but the group carries no ProductVariant, so this finds the
    // catalog entry alone. The group is fetched by its own type below.
    const auto entries = childrenOf<ProductVariant>(*copy, partners[i]);
    const auto originalEntries = childrenOf<ProductVariant>(storage(), originals[i]);
    ASSERT_EQ(entries.size(), 1U);
    for (const TypeId type :
         {idOf<ProductVariant>(), idOf<AvailableProductVariantVersion>(), idOf<BrowsableProductVariantVersions>()}) {
      EXPECT_EQ(jsonOf(*copy, entries[0], type), jsonOf(storage(), originalEntries[0], type));
    }
    const auto groups = childrenOf<cloud::model::ProductGroup>(*copy, partners[i]);
    const auto originalGroups = childrenOf<cloud::model::ProductGroup>(storage(), originals[i]);
    ASSERT_EQ(groups.size(), 1U);
    EXPECT_EQ(jsonOf(*copy, groups[0], idOf<cloud::model::ProductGroup>()),
              jsonOf(storage(), originalGroups[0], idOf<cloud::model::ProductGroup>()));
  }
}

}  // namespace
}  // namespace qeth::app
