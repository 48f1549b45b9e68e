#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/Dictionary.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeDb.h"
#include "support/CloudModelFixture.h"

#include "cloud/model/QvProductVariantDetails.h"
#include "cloud/model/QvProductVariantId.h"
#include "cloud/model/QvProductVariantVersion.h"
#include "cloud/model/QvProductVariantsDetailsWithPagination.h"
#include "cloud/model/QvProductVariantsIdsWithPagination.h"

namespace qeth::cloud::model {
namespace {

using fyrne::Any;
using fyrne::TimePoint;
using fyrne::typeInfo;
using nlohmann::json;
using testing::CloudModelTest;
using testing::held;

using ProductVariantRecordsTests = CloudModelTest;

TimePoint secondsAfterEpoch(long long seconds) { return TimePoint(std::chrono::seconds(seconds)); }

void expectVersion(const QvProductVariantVersion& actual, const QvProductVariantVersion& expected) {
  SCOPED_TRACE(expected.version);
  EXPECT_EQ(actual.id, expected.id);
  EXPECT_EQ(actual.version, expected.version);
  EXPECT_EQ(actual.releaseDateUnix, expected.releaseDateUnix);
  EXPECT_EQ(actual.totalSize, expected.totalSize);
  EXPECT_EQ(actual.totalFiles, expected.totalFiles);
  EXPECT_EQ(actual.totalAssets, expected.totalAssets);
  EXPECT_EQ(actual.totalExtractedSize, expected.totalExtractedSize);
  EXPECT_EQ(actual.hasAccess, expected.hasAccess);
}

TEST_F(ProductVariantRecordsTests, CatalogPageReadsIntoTypedVariants) {
  const std::string text = testData("variants.json");
  const auto read = readBody(text, typeInfo<QvProductVariantsDetailsWithPagination>());
  const auto& page = held<QvProductVariantsDetailsWithPagination>(read);
  EXPECT_EQ(page.pageIndex, 1);
  EXPECT_EQ(page.totalPages, 3);
  EXPECT_EQ(page.totalCount, 514);
  EXPECT_TRUE(page.hasPreviousPage);
  EXPECT_TRUE(page.hasNextPage);
  ASSERT_EQ(page.items.size(), 2U);

  const QvProductVariantDetails& full = page.items[0];
  EXPECT_EQ(full.id, 4101);
  EXPECT_EQ(full.name, "Cinematic Strings Full");
  EXPECT_EQ(full.purchaseUrl, "https://store.example.test/products/cinematic-strings?variant=full");
  fyrne::Dictionary<std::string> thumbnails;
  thumbnails["small"] = "https://cdn.example.test/thumbs/4101-s.png";
  thumbnails["medium"] = "https://cdn.example.test/thumbs/4101-m.png";
  EXPECT_EQ(full.thumbnails, thumbnails);
  EXPECT_EQ(full.productDetails.id, 2001);
  EXPECT_EQ(full.productDetails.name, "Cinematic Strings");
  EXPECT_EQ(full.productDetails.type, "library");
  EXPECT_FALSE(full.productDetails.flat);
  EXPECT_EQ(full.productDetails.brandName, "Northwind Audio");
  EXPECT_EQ(full.productGroupIds, (fyrne::Array<long long>{12, 15}));
  ASSERT_EQ(full.productVariantVersions.size(), 3U);
  expectVersion(full.productVariantVersions[0],
                {9003, "2.1.0", secondsAfterEpoch(1733875200), 12884901888, 1834, 1790, 15032385536, true});
  expectVersion(full.productVariantVersions[1],
                {9002, "2.0.0", secondsAfterEpoch(1704067200), 10737418240, 1602, 0, 12884901888, true});
  expectVersion(full.productVariantVersions[2],
                {9001, "1.0.0", secondsAfterEpoch(1609459200), 5368709120, 0, 801, 6442450944, false});

  const QvProductVariantDetails& bare = page.items[1];
  EXPECT_EQ(bare.id, 4102);
  EXPECT_FALSE(bare.name.has_value());
  EXPECT_FALSE(bare.purchaseUrl.has_value());
  EXPECT_FALSE(bare.thumbnails.has_value());
  EXPECT_EQ(bare.productDetails.id, 2002);
  EXPECT_EQ(bare.productDetails.name, "Felt Piano");
  EXPECT_FALSE(bare.productDetails.type.has_value());
  EXPECT_TRUE(bare.productDetails.flat);
  EXPECT_FALSE(bare.productDetails.brandName.has_value());
  EXPECT_TRUE(bare.productGroupIds.empty());
  ASSERT_EQ(bare.productVariantVersions.size(), 1U);
  expectVersion(bare.productVariantVersions[0],
                {9101, "1.0.3", TimePoint{}, 734003200, 96, std::nullopt, 734003200, true});

  // Written back, absent members leave no key.
  EXPECT_EQ(writeBody(*read), json::parse(text));
}

// A failing variant or version fails the whole page; the error names the page's field first.
TEST_F(ProductVariantRecordsTests, DamagedVariantFailsThePage) {
  struct Case {
    std::string what;
    json::json_pointer at;
    std::string_view key;   // erased when `value` is empty
    std::string_view value;
    std::string_view error;  // exact when it begins with "Failed", else a part
  };
  const Case cases[] = {
      {"variant without productDetails", json::json_pointer("/items/1"), "productDetails", "",
       R"(Failed to unserialize field cloud.model.QvProductVariantsDetailsWithPagination.items: )"
       R"(Non-optional field "cloud.model.QvProductVariant.productDetails" is missing)"},
      {"variant without productGroupIds", json::json_pointer("/items/0"), "productGroupIds", "",
       R"(Failed to unserialize field cloud.model.QvProductVariantsDetailsWithPagination.items: )"
       R"(Non-optional field "cloud.model.QvProductVariant.productGroupIds" is missing)"},
      {"version without hasAccess", json::json_pointer("/items/0/productVariantVersions/2"), "hasAccess", "",
       "cloud.model.QvProductVariantVersion.hasAccess"},
      {"productGroupIds [1, \"x\"]", json::json_pointer("/items/1"), "productGroupIds", R"([1, "x"])",
       "cloud.model.QvProductVariant.productGroupIds"},
      {"thumbnails with a number", json::json_pointer("/items/0"), "thumbnails", R"({"small": 5})",
       "cloud.model.QvProductVariant.thumbnails"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string page = damaged("variants.json", c.at, c.key, c.value);
    expectReadRefused(readBody(page, typeInfo<QvProductVariantsDetailsWithPagination>()), c.error);
  }
}

// Equality of variants compares the group ids in order and skips the optional name.
TEST_F(ProductVariantRecordsTests, VariantEquality) {
  QvProductVariantDetails a;
  a.id = 4101;
  a.productGroupIds = {1, 2};
  QvProductVariantDetails b = a;
  b.productGroupIds = {2, 1};
  EXPECT_FALSE(Any(a).equals(Any(b)));
  b = a;
  b.name = "Other name";
  EXPECT_TRUE(Any(a).equals(Any(b)));
}

std::string versionWithRelease(std::string_view release) {
  return fmt::format(R"({{"id": 1, "version": "1.0.0", "releaseDateUnix": {}, "totalSize": 1, "totalFiles": 1,
                        "totalExtractedSize": 1, "hasAccess": true}})",
                     release);
}

// A time point is a JSON integer from 0 to 9223372036 (whole seconds) or a "%FT%TZ" text; any
// other number would wrap in the nanosecond count.
TEST_F(ProductVariantRecordsTests, ReleaseDatesReadOnlyAsTimePoints) {
  struct Readable {
    std::string_view json;
    long long nanoseconds;
  };
  const Readable readable[] = {
      {"0", 0},
      {"1", 1'000'000'000},
      {R"("2024-01-02T03:04:05Z")", 1'704'164'645'000'000'000},
      {"9223372036", 9'223'372'036'000'000'000},
  };
  for (const Readable& c : readable) {
    SCOPED_TRACE(c.json);
    const auto read = readBody(versionWithRelease(c.json), typeInfo<QvProductVariantVersion>());
    EXPECT_EQ(held<QvProductVariantVersion>(read).releaseDateUnix.time_since_epoch().count(), c.nanoseconds);
  }
  for (std::string_view refused :
       {"-1", "1.5", "true", "9223372037", "99999999999", R"("yesterday")", "null", R"("")", "[1]"}) {
    SCOPED_TRACE(refused);
    const auto read = readBody(versionWithRelease(refused), typeInfo<QvProductVariantVersion>());
    ASSERT_FALSE(read) << read->tryGet<QvProductVariantVersion>()->releaseDateUnix.time_since_epoch().count();
    EXPECT_NE(read.error().message().find("cloud.model.QvProductVariantVersion.releaseDateUnix"), std::string::npos)
        << read.error().message();
  }
}

TEST_F(ProductVariantRecordsTests, VariantIdPage) {
  const std::string text = R"({"items": [{"id": 4101, "lm": 1733875200}, {"id": 4102, "lm": 0}],
                               "pageIndex": 0, "totalPages": 1, "totalCount": 2,
                               "hasPreviousPage": false, "hasNextPage": false})";
  const auto read = readBody(text, typeInfo<QvProductVariantsIdsWithPagination>());
  const auto& page = held<QvProductVariantsIdsWithPagination>(read);
  ASSERT_EQ(page.items.size(), 2U);
  EXPECT_EQ(page.items[0].id, 4101);
  EXPECT_EQ(page.items[0].lm, secondsAfterEpoch(1733875200));
  EXPECT_EQ(page.items[1].lm, TimePoint{});
  EXPECT_EQ(page.totalCount, 2);
  EXPECT_EQ(writeBody(*read), json::parse(text));
}

}  // namespace
}  // namespace qeth::cloud::model
