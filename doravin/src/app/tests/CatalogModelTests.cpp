/*
 * Reads and writes the catalogue records through their type information instead of their members.
 * A case looks a field up by name, wraps a record in an Any and calls the field's getter, setter,
 * hasValue, less or equals, so it covers what code without the C++ types sees. Further cases send
 * a record through the serializer and back, and use id fields as lookup keys among the children of
 * one entity in a scratch storage.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/BrowsableProductVariantVersions.h"
#include "app/model/ProductAudioAsset.h"
#include "app/model/ProductGroupAssociation.h"
#include "app/model/ProductVariant.h"
#include "app/model/ProductVariantVersion.h"
#include "fyrne/Any.h"
#include "fyrne/ComponentData.h"
#include "fyrne/Serializer.h"
#include "fyrne/detail/ScratchStorage.h"
#include "support/AppTypesFixture.h"

namespace qeth::app {
namespace {

using namespace model;
using fyrne::Any;
using fyrne::typeInfo;

class CatalogModelTest : public testing::AppTypesTest {
protected:
  template <typename T>
  static const fyrne::FieldInfo& field(std::string_view name) {
    const fyrne::FieldInfo& found = typeInfo<T>().getField(name);
    // An EXPECT, since gtest's ASSERT macros need a function returning void. A misspelt name is
    // therefore reported, and the caller still goes on with the invalid field.
    EXPECT_TRUE(found.isValid()) << name;
    return found;
  }

  // Leaves the brand name, latest version and thumbnail unset; the serialization and thumbnail
  // checks start from that.
  static ProductVariant strings(std::optional<std::string> variantName) {
    ProductVariant variant;
    variant.variantId = 4711;
    variant.productName = "Strings";
    variant.variantName = std::move(variantName);
    return variant;
  }
};

TEST_F(CatalogModelTest, CombinedNameJoinsProductAndVariantName) {
  struct Case {
    std::optional<std::string> variantName;
    const char* combined;
  };
  // A missing variant name drops the separator, while an empty one counts as present and keeps it,
  // giving "Strings - " with its trailing space.
  const Case cases[] = {{"Legato", "Strings - Legato"}, {std::nullopt, "Strings"}, {"", "Strings - "}};
  const fyrne::FieldInfo& combined = field<ProductVariant>("combinedName");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.combined);
    EXPECT_TRUE(combined.functions->getter(Any(strings(c.variantName))).equals(Any(c.combined)));
  }
}

TEST_F(CatalogModelTest, ProductVariantSettersAndGetters) {
  struct Case {
    const char* field;
    Any value;
    bool accepted;
  };
  // The value's exact type decides: variantId refuses the int 5 but takes an optional long long.
  // An empty Any clears the optional brandName and is refused by productName, which must hold a
  // string. The derived combinedName takes nothing.
  const Case cases[] = {
      {"variantId", Any(5), false},
      {"variantId", Any(std::optional<long long>(5)), true},
      {"brandName", Any(), true},
      {"productName", Any(), false},
      {"combinedName", Any("x"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    ProductVariant start = strings("Legato");
    start.brandName = "Brand";
    Any owner = Any(start);
    Any value = c.value;
    const fyrne::FieldFunctions& functions = *field<ProductVariant>(c.field).functions;
    // The null test comes first, so a field without a setter counts as refusing the value instead
    // of crashing the test.
    EXPECT_EQ(functions.setter != nullptr && functions.setter(owner, value), c.accepted);
  }
  Any owner = Any(strings("Legato"));
  Any number = Any(std::optional<long long>(5));
  ASSERT_TRUE(field<ProductVariant>("variantId").functions->setter(owner, number));
  EXPECT_EQ(owner.tryGet<ProductVariant>()->variantId, 5);
  Any cleared;
  ASSERT_TRUE(field<ProductVariant>("brandName").functions->setter(owner, cleared));
  EXPECT_FALSE(owner.tryGet<ProductVariant>()->brandName.has_value());

  // Read from another record: the value type's default, and no value at all for the derived
  // name.
  const Any other = Any(ProductAudioAsset{});
  const Any id = field<ProductVariant>("variantId").functions->getter(other);
  // Type descriptions are compared by address, which relies on one shared object per type. The
  // getter yields a plain long long, although the setter above was given an optional one.
  EXPECT_EQ(&id.type(), &typeInfo<long long>());
  EXPECT_TRUE(id.equals(Any(0LL)));
  const Any name = field<ProductVariant>("combinedName").functions->getter(other);
  EXPECT_TRUE(name.empty());
  EXPECT_FALSE(name.type().isValid());

  const fyrne::FieldInfo& thumbnail = field<ProductVariant>("thumbnailUrl");
  Any withThumbnail = Any(strings(std::nullopt));
  EXPECT_FALSE(thumbnail.functions->hasValue(withThumbnail));
  // An Any holding an empty string is a value, unlike an empty Any, so the thumbnail counts as set
  // afterwards.
  Any empty = Any(std::string());
  ASSERT_TRUE(thumbnail.functions->setter(withThumbnail, empty));
  EXPECT_TRUE(thumbnail.functions->hasValue(withThumbnail));
}

TEST_F(CatalogModelTest, ProductVariantSerializationWritesTheDerivedNameAndIgnoresItOnRead) {
  ProductVariant variant = strings("Legato");
  variant.latestVersion = "1.2.0";
  const fyrne::Serializer serializer;
  auto written = serializer.toJson(Any(variant));
  ASSERT_TRUE(written) << written.error().message();
  EXPECT_EQ((**written)["combinedName"], "Strings - Legato");
  // Unset optional fields are left out of the JSON altogether, not written as null.
  EXPECT_FALSE((*written)->contains("brandName"));
  EXPECT_FALSE((*written)->contains("thumbnailUrl"));

  (**written)["combinedName"] = "Something else";
  (**written)["variantName"] = "Pizzicato";
  // The edited document now contradicts itself. Reading must take "Pizzicato" from variantName and
  // compute the combined name anew, dropping "Something else".
  auto read = serializer.fromJson(*written, typeInfo<ProductVariant>());
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(read->tryGet<ProductVariant>()->combinedName(), "Strings - Pizzicato");
  EXPECT_EQ(read->tryGet<ProductVariant>()->variantId, 4711);
}

TEST_F(CatalogModelTest, VersionFields) {
  const fyrne::FieldInfo& totalFiles = field<ProductVariantVersion>("totalFiles");
  ProductVariantVersion version;
  version.totalFiles = 3;
  Any owner = Any(version);
  Any nothing;
  // An empty Any resets the optional count from 3 to no value, which differs from a count of 0.
  ASSERT_TRUE(totalFiles.functions->setter(owner, nothing));
  EXPECT_FALSE(totalFiles.functions->hasValue(owner));
  Any five = Any(5);
  ASSERT_TRUE(totalFiles.functions->setter(owner, five));
  const Any read = totalFiles.functions->getter(owner);
  EXPECT_EQ(&read.type(), &typeInfo<int>());
  // A getter returning another type makes tryGet null; the -1 then fails the comparison instead of
  // dereferencing null.
  EXPECT_EQ(read.tryGet<int>() != nullptr ? *read.tryGet<int>() : -1, 5);

  // An int is not widened to the id's type, though the same kind of value was accepted for
  // totalFiles, an int field.
  Any narrowId = Any(7);
  EXPECT_FALSE(field<ProductVariantVersion>("versionId").functions->setter(owner, narrowId));

  ProductVariantVersion older;
  older.versionStr = "1.10";
  ProductVariantVersion newer;
  newer.versionStr = "1.9";
  // Versions compare as text, character by character: "1.10" sorts before "1.9" because '1' is
  // less than '9' at the third character. Numeric order would be the reverse.
  EXPECT_TRUE(field<ProductVariantVersion>("versionStr").functions->less(Any(older), Any(newer)));

  // The version of an available version read from another record is a default version.
  const Any fallback = field<AvailableProductVariantVersion>("version").functions->getter(Any(older));
  const ProductVariantVersion* defaultVersion = fallback.tryGet<ProductVariantVersion>();
  ASSERT_NE(defaultVersion, nullptr);
  EXPECT_EQ(defaultVersion->versionId, 0);
  EXPECT_EQ(defaultVersion->versionStr, "");
  EXPECT_FALSE(defaultVersion->totalFiles.has_value());
}

TEST_F(CatalogModelTest, PreviewFileIdIsOptional) {
  const fyrne::FieldInfo& preview = field<ProductAudioAsset>("previewFileId");
  Any asset = typeInfo<ProductAudioAsset>().functions->factory();
  EXPECT_FALSE(preview.functions->hasValue(asset));
  // A plain long long is enough to fill this optional field; it need not be wrapped in an optional
  // first.
  Any id = Any(812LL);
  ASSERT_TRUE(preview.functions->setter(asset, id));
  EXPECT_EQ(asset.tryGet<ProductAudioAsset>()->previewFileId, 812);
  Any nil;  // what a script's nil arrives as
  ASSERT_TRUE(preview.functions->setter(asset, nil));
  EXPECT_FALSE(preview.functions->hasValue(asset));
}

TEST_F(CatalogModelTest, IdListsCompareInOrder) {
  const BrowsableProductVariantVersions browsable{1, {10, 20, 30}};
  const BrowsableProductVariantVersions reordered{1, {30, 20, 10}};
  const fyrne::FieldInfo& versionIds = field<BrowsableProductVariantVersions>("versionIds");
  EXPECT_TRUE(versionIds.functions->equals(Any(browsable), Any(browsable)));
  EXPECT_FALSE(versionIds.functions->equals(Any(browsable), Any(reordered)));
  // Comparing whole records follows the same rule as the field: the same ids in another order make
  // a different record.
  EXPECT_FALSE(Any(browsable).equals(Any(reordered)));

  const ProductGroupAssociation groups{1, {4, 5}};
  const ProductGroupAssociation swapped{1, {5, 4}};
  EXPECT_FALSE(field<ProductGroupAssociation>("groups").functions->equals(Any(groups), Any(swapped)));
  EXPECT_TRUE(Any(groups).equals(Any(ProductGroupAssociation{1, {4, 5}})));
}

TEST_F(CatalogModelTest, IndexFieldsKeyTheStorage) {
  fyrne::detail::ScratchStorage storage;
  const fyrne::EntityId partner = storage.create();
  // Puts a record on a new entity below the partner, because the lookups search by parent, record
  // type and key.
  auto child = [&](auto record) {
    const fyrne::EntityId entity = storage.create();
    EXPECT_TRUE(storage.setParent(entity, partner));
    EXPECT_TRUE(storage.assign(entity, fyrne::ComponentData<>(Any(record))));
    return entity;
  };
  const fyrne::EntityId seven = child(ProductGroupAssociation{7, {1}});
  const fyrne::EntityId nine = child(ProductGroupAssociation{9, {2}});
  const fyrne::TypeId groups = typeInfo<ProductGroupAssociation>().id;
  EXPECT_EQ(storage.find(partner, groups, Any(7LL)).value(), seven);
  EXPECT_EQ(storage.find(partner, groups, Any(9LL)).value(), nine);
  // An unused key gives a failed result, not an invalid entity id.
  EXPECT_FALSE(storage.find(partner, groups, Any(8LL)));

  // Key 7 is already used by a group association under the same partner. Keys are kept apart by
  // record type, so this one does not collide.
  const fyrne::EntityId first = child(BrowsableProductVariantVersions{7, {100}});
  child(BrowsableProductVariantVersions{9, {200}});
  // Moving the first record from 7 to 9 would give two records of one type and parent the same
  // key, so the storage refuses.
  auto collision =
      storage.setField(first, typeInfo<BrowsableProductVariantVersions>().getField("variantId"), Any(9LL));
  ASSERT_FALSE(collision);
  EXPECT_EQ(collision.error().message(), "Index key collision");
  // A refused change leaves the index as it was: the record is still found under 7.
  EXPECT_EQ(storage.find(partner, typeInfo<BrowsableProductVariantVersions>().id, Any(7LL)).value(), first);
}

}  // namespace
}  // namespace qeth::app
