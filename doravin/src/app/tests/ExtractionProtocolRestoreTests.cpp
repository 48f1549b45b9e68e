// Verifying the protocols of a local product and rebuilding them from the cloud's file listings.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/actions/localproducts/LoadExtractionProtocol.h"
#include "app/actions/localproducts/VerifyOrRestoreExtractionProtocols.h"
#include "app/model/ExtractionProtocol.h"
#include "app/model/LocalProductVariant.h"
#include "cloud/model/Package.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/detail/ActionState.h"
#include "support/AppCloudTest.h"
#include "support/ProtocolItems.h"

namespace qeth::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::apiPath;
using testing::getRoute;
using testing::itemsOf;
using testing::packagesAnswer;
using cloud::model::Package;
using fyrne::Path;
using model::ExtractionProtocol;
using model::LocalProductVariant;

using ProtocolNames = std::vector<std::pair<std::string, std::string>>;
using testing::Items;

ProtocolNames namesOf(const fyrne::Dictionary<std::string>& names) {
  ProtocolNames result;
  for (const auto& entry : names) {
    result.emplace_back(entry.key, entry.value);
  }
  return result;
}

json file(std::string_view path, long long size) { return {{"path", path}, {"type", "F"}, {"size", size}}; }
json folder(std::string_view path) { return {{"path", path}, {"type", "D"}}; }

Package package(long long id, long long size) {
  Package result;
  result.id = id;
  result.size = size;
  return result;
}

class ExtractionProtocolRestoreTest : public testing::AppCloudTest {
protected:
  // Listings of the packages 1 to 3 (all under "Strings"); package 3 lists no folder.
  static json listings() {
    return {
        {getRoute("/packages/1/files"), {testing::listingAnswer({folder("Strings"), file("Strings/a.wav", 10)})}},
        {getRoute("/packages/2/files"), {testing::listingAnswer({file("Strings/b.wav", 20)})}},
        {getRoute("/packages/3/files"), {testing::listingAnswer({file("Strings/c.wav", 30)})}},
    };
  }
  static json threePackages() {
    return packagesAnswer({{{"id", 1}, {"size", 100}}, {{"id", 2}, {"size", 200}}, {{"id", 3}, {"size", 300}}});
  }

  fyrne::EntityId addProduct(bool isBundlePart = false) {
    LocalProductVariant local;
    local.variantId = 12;
    local.partnerId = 3;
    local.versionId = 56;
    local.installPath = m_folder.path("lib/Strings");
    local.variant.variantId = 12;
    local.variant.isBundlePart = isBundlePart;
    return addChild(std::move(local));
  }

  // The entity's local product; a failure and an empty record when the run took it away.
  LocalProductVariant localOf(fyrne::EntityId entity) {
    const auto local = storage().get<LocalProductVariant>(entity);
    if (!local || local->value() == nullptr) {
      ADD_FAILURE() << "the entity has no local product";
      return {};
    }
    return *local->value();
  }
  void setNames(fyrne::EntityId entity, const ProtocolNames& names) {
    fyrne::Dictionary<std::string> map;
    for (const auto& [key, value] : names) {
      map[key] = value;
    }
    ASSERT_TRUE(storage().patch<LocalProductVariant>(entity, [&](LocalProductVariant& local) {
      local.extractionProtocolFileNames = map;
    }));
  }

  fyrne::Result<fyrne::Nothing> verify(fyrne::EntityId entity, std::optional<fyrne::Array<Package>> packages = {}) {
    return runner().run(actions::VerifyOrRestoreExtractionProtocols{std::move(packages)}, entity);
  }
  fyrne::Result<ExtractionProtocol> load(std::string name) {
    return runner().run(actions::LoadExtractionProtocol{std::move(name)});
  }
  // The present protocols of packages 1 to 3 as short texts, so that a rewrite shows.
  void writePlaceholders() {
    for (const char* name : {"12_1.protocol", "12_2.protocol", "12_3.protocol"}) {
      m_folder.write(protocolFile(name), "placeholder");
    }
  }
};

TEST_F(ExtractionProtocolRestoreTest, PresentProtocolsAreNeitherListedNorWritten) {
  start({{"routes", {{getRoute("/packages"), {threePackages()}}}}});
  const fyrne::EntityId product = addProduct();
  writePlaceholders();
  const ProtocolNames names = {{"1", "12_1.protocol"}, {"2", "12_2.protocol"}, {"3", "12_3.protocol"}, {"9", "12_9.protocol"}};
  setNames(product, names);

  const auto result = verify(product);
  ASSERT_TRUE(result) << result.error().message();
  ASSERT_EQ(api().requests().size(), 1U) << "the package list only";
  EXPECT_EQ(api().requests()[0].at("path"), apiPath("/packages"));
  EXPECT_EQ(api().requests()[0].at("query"), "pageSize=99999&productvariantversionid=56");
  EXPECT_EQ(namesOf(localOf(product).extractionProtocolFileNames), names);
  for (const char* name : {"12_1.protocol", "12_2.protocol", "12_3.protocol"}) {
    EXPECT_EQ(m_folder.read(protocolFile(name)), "placeholder") << name;
  }
}

// One unusable protocol rebuilds all of them; the map then names exactly the listed packages.
TEST_F(ExtractionProtocolRestoreTest, OneMissingProtocolRebuildsEveryProtocol) {
  json routes = listings();
  routes[getRoute("/packages")] = json::array({threePackages()});
  start({{"routes", routes}});
  const fyrne::EntityId product = addProduct();

  struct Row {
    const char* label;
    ProtocolNames names;                          // the map before the run
    std::optional<std::string> prepare;  // "empty": 12_2.protocol of size 0; "folder": the name is a folder
  };
  const std::vector<Row> rows = {
      {"no entry for package 2", {{"1", "12_1.protocol"}, {"3", "12_3.protocol"}, {"9", "12_9.protocol"}}, {}},
      {"entry without file", {{"1", "12_1.protocol"}, {"2", "12_2b.protocol"}, {"3", "12_3.protocol"}}, {}},
      {"empty entry", {{"1", "12_1.protocol"}, {"2", ""}, {"3", "12_3.protocol"}}, {}},
      {"file of size 0", {{"1", "12_1.protocol"}, {"2", "12_2.protocol"}, {"3", "12_3.protocol"}}, "empty"},
      {"name of a folder", {{"1", "12_1.protocol"}, {"2", "folder.protocol"}, {"3", "12_3.protocol"}}, "folder"},
  };
  std::size_t listingsBefore = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::error_code ignored;
    fs::remove_all(m_folder.native("settings"), ignored);
    writePlaceholders();
    m_folder.write(protocolFile("12_9.protocol"), "placeholder");
    if (row.prepare == "empty") {
      m_folder.write(protocolFile("12_2.protocol"), "");
    } else if (row.prepare == "folder") {
      fs::create_directories(m_folder.native(protocolFile("folder.protocol")));
    }
    setNames(product, row.names);

    const auto result = verify(product);
    ASSERT_TRUE(result) << result.error().message();
    const std::vector<json> requested = listingRequests();
    ASSERT_EQ(requested.size(), listingsBefore + 3);
    for (int id = 1; id <= 3; ++id) {
      EXPECT_EQ(requested[listingsBefore + static_cast<std::size_t>(id) - 1].at("path"),
                apiPath("/packages/" + std::to_string(id) + "/files"));
      const auto rebuilt = load(std::to_string(12) + "_" + std::to_string(id));
      ASSERT_TRUE(rebuilt) << rebuilt.error().message();
      EXPECT_EQ(rebuilt->packageId, id);
    }
    listingsBefore = requested.size();
    EXPECT_EQ(namesOf(localOf(product).extractionProtocolFileNames),
              (ProtocolNames{{"1", "12_1.protocol"}, {"2", "12_2.protocol"}, {"3", "12_3.protocol"}}));
    EXPECT_EQ(m_folder.read(protocolFile("12_9.protocol")), "placeholder") << "a dropped entry's file stays";
  }
}

// The archive root is the one top folder of every listing of the run, else "/"; bundle parts
// always get "/". Items run from the last listing entry to the first.
TEST_F(ExtractionProtocolRestoreTest, ArchiveRootAndItemsFollowTheListings) {
  start({{"routes",
          {{getRoute("/packages/1/files"),
            {testing::listingAnswer({folder("Strings"), file("Strings/a.wav", 10), folder("Strings/Sub"),
                         {{"path", "Strings/Sub/b.wav"}, {"type", "F"}}})}},
           {getRoute("/packages/2/files"), {testing::listingAnswer({file("Strings/c.wav", 5)})}},
           {getRoute("/packages/3/files"), {testing::listingAnswer({folder("Brass"), file("Brass/d.wav", 7)})}}}}});

  struct Expected {
    std::string root;
    Items dirs;
    Items files;
  };
  struct Row {
    const char* label;
    bool isBundlePart;
    std::vector<long long> packageIds;
    std::vector<Expected> protocols;
  };
  const std::vector<Row> rows = {
      {"shared top folder",
       false,
       {1, 2},
       {{"/Strings", {{"Sub", 0}, {"", 0}}, {{"Sub/b.wav", 0}, {"a.wav", 10}}}, {"/Strings", {}, {{"c.wav", 5}}}}},
      {"another top folder",
       false,
       {1, 3},
       {{"/", {{"Strings/Sub", 0}, {"Strings", 0}}, {{"Strings/Sub/b.wav", 0}, {"Strings/a.wav", 10}}},
        {"/", {{"Brass", 0}}, {{"Brass/d.wav", 7}}}}},
      {"bundle part",
       true,
       {1, 2},
       {{"/", {{"Strings/Sub", 0}, {"Strings", 0}}, {{"Strings/Sub/b.wav", 0}, {"Strings/a.wav", 10}}},
        {"/", {}, {{"Strings/c.wav", 5}}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const fyrne::EntityId product = addProduct(row.isBundlePart);
    fyrne::Array<Package> packages;
    for (const long long id : row.packageIds) {
      packages.push_back(package(id, id == 2 ? -5 : 1000 * id));
    }
    // Protocol dates are kept to the second.
    const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const auto result = verify(product, packages);
    ASSERT_TRUE(result) << result.error().message();
    for (std::size_t i = 0; i < row.packageIds.size(); ++i) {
      const long long id = row.packageIds[i];
      SCOPED_TRACE(id);
      const auto protocol = load(fmt::format("12_{}", id));
      ASSERT_TRUE(protocol) << protocol.error().message();
      EXPECT_EQ(protocol->archiveRootPath, Path(row.protocols[i].root));
      EXPECT_EQ(itemsOf(protocol->dirPaths), row.protocols[i].dirs);
      EXPECT_EQ(itemsOf(protocol->filePaths), row.protocols[i].files);
      EXPECT_EQ(protocol->partnerId, 3);
      EXPECT_EQ(protocol->variantId, 12);
      EXPECT_EQ(protocol->versionId, 56);
      EXPECT_EQ(protocol->destPath, m_folder.path("lib/Strings"));
      EXPECT_GE(protocol->date, before);
      // A negative package size is recorded as 0; the name keeps the figure the cloud sent.
      EXPECT_EQ(protocol->archiveFileSize.value, id == 2 ? 0U : static_cast<unsigned long long>(1000 * id));
      EXPECT_EQ(protocol->archiveFileName, package(id, id == 2 ? -5 : 1000 * id).archiveFileName());
    }
    ASSERT_TRUE(storage().destroy(product));
  }
}

// The package list comes from the cloud only in the online state; a given list needs neither.
TEST_F(ExtractionProtocolRestoreTest, AGivenPackageListWorksOffline) {
  start({{"routes", {{getRoute("/packages"), {threePackages()}}}}});
  const fyrne::EntityId product = addProduct();
  writePlaceholders();
  setNames(product, {{"1", "12_1.protocol"}, {"2", "12_2.protocol"}});
  setStatus(AppStatus::kOffline);

  const auto refused = verify(product);
  ASSERT_FALSE(refused);
  const auto* error = refused.error().payload().tryGet<common::model::InternalError>();
  ASSERT_NE(error, nullptr) << refused.error().message();
  EXPECT_EQ(error->details, "The action can not be performed at this time");

  const auto checked = verify(product, fyrne::Array<Package>{package(1, 100), package(2, 200)});
  ASSERT_TRUE(checked) << checked.error().message();
  EXPECT_TRUE(api().requests().empty());
}

TEST_F(ExtractionProtocolRestoreTest, AFailedListingChangesNothing) {
  json routes = listings();
  routes.erase(getRoute("/packages/2/files"));  // answered with 404
  routes[getRoute("/packages")] = json::array({threePackages()});
  start({{"routes", routes}});
  const fyrne::EntityId product = addProduct();
  setNames(product, {{"1", "12_1.protocol"}});

  const auto result = verify(product);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "Failed to get package file listing for package 2");
  EXPECT_EQ(listingRequests().size(), 2U);
  EXPECT_EQ(namesOf(localOf(product).extractionProtocolFileNames), (ProtocolNames{{"1", "12_1.protocol"}}));
  EXPECT_FALSE(fs::exists(m_folder.native("settings/protocol")));
}

// Canceled while the cloud holds back a listing: the run ends as canceled and changes nothing.
TEST_F(ExtractionProtocolRestoreTest, ACancellationDuringTheListingsEndsTheRun) {
  json held = testing::listingAnswer({file("Strings/a.wav", 10)});
  held["waitFor"] = "go";
  json routes = listings();
  routes[getRoute("/packages/1/files")] = {held};
  start({{"routes", routes}});
  const fyrne::EntityId product = addProduct();

  fyrne::detail::ActionState state;
  state.runner = &runner();
  fyrne::ActionContext context(&state, &storage(), nullptr, product, nullptr);
  std::optional<fyrne::Result<fyrne::Nothing>> result;
  std::thread worker([&] {
    result = actions::VerifyOrRestoreExtractionProtocols{fyrne::Array<Package>{package(1, 1), package(2, 2)}}(context);
  });
  ASSERT_TRUE(api().waitForRequests(1));
  state.running.store(0);
  worker.join();
  api().release("go");
  ASSERT_TRUE(result);
  ASSERT_FALSE(*result);
  EXPECT_EQ(result->error().message(), "Action was canceled");
  EXPECT_EQ(listingRequests().size(), 1U);
  EXPECT_TRUE(localOf(product).extractionProtocolFileNames.empty());
  EXPECT_FALSE(fs::exists(m_folder.native("settings/protocol")));
}

}  // namespace
}  // namespace qeth::app
