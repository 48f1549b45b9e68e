/*
 * Checks the account and store records as registered types: what a cloud body gives, what their
 * data file form keeps, which fields count in a comparison, and how storage indexes and guards
 * them. A body goes through readBody with the type's info, held hands out the typed value, and
 * writeDataFile turns the same result back into JSON. Single fields are driven through the setter
 * and less functions that fieldOps looks up. The two storage tests each create their own
 * ScratchStorage, so no entity or index key carries over between them.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/ComponentData.h"
#include "fyrne/Dictionary.h"
#include "fyrne/FieldFunctions.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeDb.h"
#include "fyrne/detail/ScratchStorage.h"
#include "support/CloudModelFixture.h"

#include "cloud/model/ClientDetails.h"
#include "cloud/model/CreatedTag.h"
#include "cloud/model/Partner.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "cloud/model/ProductGroup.h"
#include "cloud/model/SyncedTag.h"
#include "cloud/model/User.h"

namespace qeth::cloud::model {
namespace {

using fyrne::Any;
using fyrne::Array;
using fyrne::ComponentData;
using fyrne::EntityId;
using fyrne::typeInfo;
using nlohmann::json;
using testing::CloudModelTest;
using testing::fieldOps;
using testing::held;

using AccountRecordsTests = CloudModelTest;

TEST_F(AccountRecordsTests, PartnerList) {
  const std::string text = testData("partners.json");
  const auto read = readBody(text, typeInfo<Array<Partner>>());
  const auto& partners = held<Array<Partner>>(read);
  ASSERT_EQ(partners.size(), 2U);
  EXPECT_EQ(partners[0].id, 7);
  EXPECT_EQ(partners[0].displayName, "Harbor Sounds");
  EXPECT_EQ(partners[0].authAlias, "harbor-sounds");
  EXPECT_EQ(partners[0].redirectUrl, "https://harbor.example.test/connect");
  EXPECT_EQ(partners[0].iconThumbnailUrl, "https://cdn.example.test/partners/7/icon.png");
  EXPECT_EQ(partners[0].horizontalThumbnailUrl, "https://cdn.example.test/partners/7/wide.png");
  EXPECT_EQ(partners[1].id, 9);
  EXPECT_EQ(partners[1].displayName, "Quarry Instruments");
  EXPECT_EQ(partners[1].authAlias, "quarry");
  EXPECT_FALSE(partners[1].redirectUrl.has_value());
  EXPECT_FALSE(partners[1].iconThumbnailUrl.has_value());
  EXPECT_FALSE(partners[1].horizontalThumbnailUrl.has_value());
  // The partner data file keeps them the same way: no keys for the absent addresses.
  EXPECT_EQ(writeDataFile(*read), json::parse(text));

  // Equality leaves the wide picture's address out: the copy with a changed address still equals
  // the original, while a changed authAlias makes the two differ. Code that relies on equals to
  // notice changes will therefore miss a new picture.
  Partner other = partners[0];
  other.horizontalThumbnailUrl = "https://cdn.example.test/partners/7/wide-2x.png";
  EXPECT_TRUE(Any(partners[0]).equals(Any(other)));
  other.authAlias = "harbor";
  EXPECT_FALSE(Any(partners[0]).equals(Any(other)));
}

TEST_F(AccountRecordsTests, UserAnswerKeepsOnlyThePartnersInDataFiles) {
  const auto read = readBody(testData("user.json"), typeInfo<User>());
  const User& user = held<User>(read);
  EXPECT_EQ(user.authUserId, "5f0c2a7e-8d31-4b6a-a0f4-2c9e1d7b3a65");
  ASSERT_EQ(user.partners.size(), 2U);
  EXPECT_EQ(user.partners[1].partnerId, 9);
  EXPECT_EQ(user.partners[1].email, "ana.k@example.test");
  EXPECT_EQ(user.partners[1].username, "ana_k");

  // The identifier is read from the body but not written to the data file, so the expected JSON is
  // the body without that one key.
  json expected = json::parse(testData("user.json"));
  expected.erase("authUserId");
  EXPECT_EQ(writeDataFile(*read), expected);
}

TEST_F(AccountRecordsTests, ProductGroups) {
  const std::string text = testData("groups.json");
  const auto read = readBody(text, typeInfo<Array<ProductGroup>>());
  const auto& groups = held<Array<ProductGroup>>(read);
  ASSERT_EQ(groups.size(), 2U);
  EXPECT_EQ(groups[0].id, 12);
  EXPECT_EQ(groups[0].name, "Orchestral");
  EXPECT_EQ(groups[0].sortWeight, 10);
  EXPECT_FALSE(groups[0].parentId.has_value());
  EXPECT_EQ(groups[1].sortWeight, -2);
  EXPECT_EQ(groups[1].parentId, 12);
  EXPECT_EQ(writeDataFile(*read), json::parse(text));

  // The parent does not count in equality: the group with parent 12 equals its copy without one. A
  // group moved to another parent cannot be noticed by equals alone.
  ProductGroup root = groups[1];
  root.parentId.reset();
  EXPECT_TRUE(Any(groups[1]).equals(Any(root)));

  // An empty value and an absent optional both make the parent absent.
  const auto& parentId = fieldOps<ProductGroup>("parentId");
  // The setter takes a mutable Any, so each round has its own clear value. The group is also built
  // anew with parent 12, otherwise the second round would start with the parent already absent and
  // prove nothing.
  for (Any clear : {Any(), Any(std::optional<long long>())}) {
    SCOPED_TRACE(clear.type().name);
    Any group{groups[1]};
    EXPECT_TRUE(parentId.setter(group, clear));
    EXPECT_FALSE(group.tryGet<ProductGroup>()->parentId.has_value());
  }
}

TEST_F(AccountRecordsTests, Tags) {
  EXPECT_EQ(SyncedTag{}.syncedAt.time_since_epoch().count(), 0);
  EXPECT_EQ(CreatedTag{}.createdAt.time_since_epoch().count(), 0);
  const Any earlier(SyncedTag{fyrne::TimePoint(std::chrono::seconds(1733875200))});
  // One nanosecond after the earlier tag. A comparison that rounded to whole seconds would take
  // the two for the same time and fail both the less and the equals checks.
  const Any later(SyncedTag{fyrne::TimePoint(std::chrono::seconds(1733875200) + std::chrono::nanoseconds(1))});
  const auto& syncedAt = fieldOps<SyncedTag>("syncedAt");
  EXPECT_TRUE(syncedAt.less(earlier, later));
  EXPECT_FALSE(syncedAt.less(later, earlier));
  // A time is not less than itself; sorting with this function depends on that strict order.
  EXPECT_FALSE(syncedAt.less(earlier, earlier));
  EXPECT_TRUE(earlier.equals(Any(SyncedTag{fyrne::TimePoint(std::chrono::seconds(1733875200))})));
  EXPECT_FALSE(earlier.equals(later));
}

TEST_F(AccountRecordsTests, ClientDetails) {
  const std::string text = testData("client.json");
  const auto read = readBody(text, typeInfo<ClientDetails>());
  const ClientDetails& details = held<ClientDetails>(read);
  EXPECT_EQ(details.latestVersion, "2.1.0");
  EXPECT_TRUE(details.mandatoryUpdate);
  EXPECT_EQ(details.downloadUrl, "https://downloads.example.test/client/2.1.0/setup.exe");
  fyrne::Dictionary<std::string> changelogs;
  changelogs["2.0.3"] = "Downloads resume after a lost connection.";
  changelogs["2.1.0"] = "Audio previews in the asset browser.\nFaster catalog sync.";
  EXPECT_EQ(details.changelogs, changelogs);
  EXPECT_EQ(details.authBaseUrl, "https://login.example.test");
  EXPECT_FALSE(details.isNewerVersion.has_value());

  // The sign-in base address is required in a body but left out of the data file. What
  // writeDataFile gives here is the very JSON that readBody refuses below, so the two forms are
  // not interchangeable.
  json expected = json::parse(text);
  expected.erase("authBaseUrl");
  EXPECT_EQ(writeDataFile(*read), expected);

  json body = json::parse(text);
  body.erase("authBaseUrl");
  const auto withoutBase = readBody(body.dump(), typeInfo<ClientDetails>());
  ASSERT_FALSE(withoutBase);
  EXPECT_EQ(withoutBase.error().message(), R"(Non-optional field "cloud.model.ClientDetails.authBaseUrl" is missing)");

  // Starting again from the full text brings authBaseUrl back; without it the next reads would
  // fail for that field instead of testing the changelogs.
  body = json::parse(text);
  body["changelogs"] = json::object();
  EXPECT_TRUE(held<ClientDetails>(readBody(body.dump(), typeInfo<ClientDetails>())).changelogs.empty());
  // An empty object is a valid, empty dictionary, but a number as a note is not turned into text:
  // it fails the whole read, and the error names the dictionary's field.
  body["changelogs"] = json::parse(R"({"2.0.3": 5})");
  const auto numberNote = readBody(body.dump(), typeInfo<ClientDetails>());
  ASSERT_FALSE(numberNote);
  EXPECT_NE(numberNote.error().message().find("cloud.model.ClientDetails.changelogs"), std::string::npos)
      << numberNote.error().message();
}

// Partners and groups live as components of children of one parent, found by their id.
TEST_F(AccountRecordsTests, PartnersAreIndexedComponents) {
  fyrne::detail::ScratchStorage storage;
  const EntityId root = storage.create();
  // Each entity gets its parent before a component is assigned, because the lookups below search
  // by key under root.
  const auto child = [&] {
    const EntityId entity = storage.create();
    EXPECT_TRUE(storage.setParent(entity, root));
    return entity;
  };
  const EntityId harbor = child();
  const EntityId quarry = child();
  ASSERT_TRUE(storage.assign(harbor, ComponentData<Partner>(Partner{7, "Harbor Sounds", "harbor-sounds", {}, {}, {}})));
  ASSERT_TRUE(storage.assign(quarry, ComponentData<Partner>(Partner{9, "Quarry Instruments", "quarry", {}, {}, {}})));

  const fyrne::TypeId partnerType = typeInfo<Partner>().id;
  // The id is a long long, yet a key held as a plain int finds the same entity, so callers need
  // not match the integer type exactly.
  for (const Any& key : {Any(7LL), Any(7)}) {
    SCOPED_TRACE(key.type().name);
    const auto found = storage.find(root, partnerType, key);
    ASSERT_TRUE(found) << found.error().message();
    EXPECT_EQ(*found, harbor);
  }
  EXPECT_EQ(*storage.find(root, partnerType, Any(9LL)), quarry);

  // A second partner with id 7 under the same parent collides with the first. The assignment is
  // refused as a whole: the twin is left without a Partner component.
  const EntityId twin = child();
  const auto collision = storage.assign(twin, ComponentData<Partner>(Partner{7, "Harbor Twin", "twin", {}, {}, {}}));
  ASSERT_FALSE(collision);
  EXPECT_EQ(collision.error().message(), "Index key collision");
  EXPECT_FALSE(storage.has(twin, partnerType));
}

TEST_F(AccountRecordsTests, ReadOnlyUserFields) {
  fyrne::detail::ScratchStorage storage;
  const EntityId entity = storage.create();
  const User user{"u-42", {PartnerUserAssociation{7, "ana@example.test", "ana"}}};
  ASSERT_TRUE(storage.assign(entity, ComponentData<User>(user)));

  // Both values have the type of their field, so the refusal comes from the field being read-only
  // and not from a type mismatch.
  const Any otherId(std::string("u-43"));
  const Any otherPartners(Array<PartnerUserAssociation>{});
  for (const auto& [name, value] : {std::pair{"authUserId", otherId}, std::pair{"partners", otherPartners}}) {
    SCOPED_TRACE(name);
    // The loop's value is const; a copy is needed to have something that can be moved into
    // setField.
    Any given = value;
    const auto set = storage.setField(entity, typeInfo<User>().getField(name), std::move(given));
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error().message(), "Field can not be set");
    // Both fields are looked at after each attempt, which shows that a refused set leaves the
    // stored record as it was.
    const auto stored = storage.get<User>(entity);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value()->authUserId, "u-42");
    ASSERT_EQ(stored->value()->partners.size(), 1U);
    EXPECT_EQ(stored->value()->partners[0].email, "ana@example.test");
  }

  // The same association held as a component of its own accepts a new email. The write protection
  // belongs to the fields of User, not to the records inside them.
  const EntityId association = storage.create();
  ASSERT_TRUE(storage.assign(association, ComponentData<PartnerUserAssociation>(user.partners[0])));
  ASSERT_TRUE(storage.setField(association, typeInfo<PartnerUserAssociation>().getField("email"),
                               Any(std::string("ana@harbor.example.test"))));
  EXPECT_EQ(storage.get<PartnerUserAssociation>(association)->value()->email, "ana@harbor.example.test");

  // The record's own setter takes the given array over.
  Any record{User{}};
  Any two{Array<PartnerUserAssociation>{{7, "a@example.test", "a"}, {9, "b@example.test", "b"}}};
  // Storage refused this field above, but the setter called directly accepts it, so the protection
  // is applied before the setter is reached and not within it.
  EXPECT_TRUE(fieldOps<User>("partners").setter(record, two));
  EXPECT_EQ(record.tryGet<User>()->partners.size(), 2U);
  // The source still holds an array, now empty: the two elements were moved out, not copied. A
  // caller that needs the value afterwards must keep its own copy.
  ASSERT_NE(two.tryGet<Array<PartnerUserAssociation>>(), nullptr);
  EXPECT_TRUE(two.tryGet<Array<PartnerUserAssociation>>()->empty());
}

}  // namespace
}  // namespace qeth::cloud::model
