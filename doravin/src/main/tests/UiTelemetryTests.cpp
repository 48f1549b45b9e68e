// The telemetry upload as the user never sees it: with usage statistics shared, the addresses it
// reports keep no signature of a package address, its files are the user's alone, and an
// endpoint that hangs or fails holds up neither a catalog refresh nor the program's end, while
// what was not sent waits in the backup file for the next start.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/model/PrivacySettings.h"
#include "support/CatalogEndToEndTest.h"
#include "support/ProgramRun.h"
#include "support/TimeScale.h"

namespace qeth::program::testing {
namespace {

namespace fs = std::filesystem;
using cloud::test::jsonAnswer;

constexpr const char* kUploadPath = "/client/api/v4/telemetry";
// What the cloud signs a package address with; it must reach no telemetry and no file.
constexpr const char* kPackageSignature = "c2lnbmVkLWJ5LXRoZS1jbG91ZA";
constexpr const char* kLoginCounter = "quillomere_loginAndSync_total";

class UiTelemetryTest : public CatalogEndToEndTest {
protected:
  // The telemetry route answers with `answer`, and the package's download address the cloud hands
  // out is signed in its query.
  CloudScenario scenarioWith(const nlohmann::json& answer) {
    return servedCatalog([&](CloudScenario& scenario) {
      scenario.routes[CloudScenario::route("POST", "/telemetry")] = nlohmann::json::array({answer});
      const std::string package = "/packages/" + std::to_string(CatalogScenario::kInstalledPackageId);
      const std::string download = CloudScenario::route("GET", package + "/download");
      scenario.routes[download] = CloudScenario::answer({{"url", signedArchiveUrl()},
                                                         {"size", catalog().archiveSize},
                                                         {"checksum", "not checked"}});
    });
  }
  std::string signedArchiveUrl() const {
    return catalog().archiveUrl + "?Expires=1700000000&KeyName=cdn&Signature=" + kPackageSignature;
  }

  // As CatalogEndToEndTest::signInWith, with both privacy switches on before the sign-in, so that
  // the sign-in's own requests are counted; waits until the catalogs are synced, not for the
  // queue "app" to be empty, which an upload that hangs there would hold.
  void signInSharingUsage(const CloudScenario& scenario) {
    ASSERT_NO_FATAL_FAILURE(startAtSignIn(scenario));
    ASSERT_TRUE(driver().assign(driver().dataRoot(), app::model::PrivacySettings{true, true}));
    ASSERT_TRUE(driver().clickText("Sign in with Quarry Instruments"));
    ASSERT_TRUE(waitForSyncedCatalogs());
  }

  bool waitForSyncedCatalogs() {
    return driver().waitUntil("the main view, online, with the catalogs synced", [&] {
      const std::optional<fyrne::EntityId> partner = partnerEntity(CatalogScenario::kConnectedPartnerId);
      return driver().status() == app::AppStatus::kOnline && driver().byId("mainView").isValid() && partner &&
             synced(*partner) && synced(driver().dataRoot());
    }, std::chrono::seconds(60));
  }

  std::vector<nlohmann::json> telemetryRequests() { return servers().api().requestsTo(kUploadPath); }
  static nlohmann::json bodyOf(const nlohmann::json& request) {
    return nlohmann::json::parse(request.at("body").get<std::string>());
  }
  // How many of the bodies' metrics, from the request `from` on, are named `name`.
  int countMetrics(const std::string& name, std::size_t from = 0) {
    int count = 0;
    const std::vector<nlohmann::json> requests = telemetryRequests();
    for (std::size_t i = from; i < requests.size(); ++i) {
      for (const nlohmann::json& metric : bodyOf(requests[i]).value("metrics", nlohmann::json::array())) {
        count += metric.at("name") == name ? 1 : 0;
      }
    }
    return count;
  }
  std::size_t requestsBesidesTelemetry() {
    std::size_t count = 0;
    for (const nlohmann::json& request : servers().api().requests()) {
      count += request.at("path") == kUploadPath ? 0 : 1;
    }
    return count;
  }

  // The records of the backup file the program keeps (MessagePack of the records' fields), read
  // without the program's types; null when there is none.
  nlohmann::json backup() {
    const fs::path file = m_folders.find("tlm.bak");
    if (file.empty()) {
      return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return nlohmann::json::from_msgpack(bytes, true, false);
  }
  static int countKeptMetrics(const nlohmann::json& records, const std::string& name) {
    int count = 0;
    for (const nlohmann::json& metric : records.value("metrics", nlohmann::json::array())) {
      count += metric.value("name", "") == name ? 1 : 0;
    }
    return count;
  }

  std::map<std::string, std::string> programEnvironment() {
    std::map<std::string, std::string> environment = m_folders.environment();
    environment["SSL_CERT_FILE"] = servers().caBundle().string();
    return environment;
  }

  static fs::perms modeOf(const fs::path& file) { return fs::status(file).permissions() & fs::perms::all; }
};

TEST_F(UiTelemetryTest, ASignedPackageAddressLeavesNoSignatureInTelemetryOrInAFile) {
  ASSERT_NO_FATAL_FAILURE(signInSharingUsage(scenarioWith(jsonAnswer(200, nlohmann::json::object()))));
  ASSERT_NO_FATAL_FAILURE(installProduct());
  driver().stop();

  bool downloadReported = false;
  const std::vector<nlohmann::json> sent = telemetryRequests();
  ASSERT_FALSE(sent.empty());
  for (const nlohmann::json& request : sent) {
    const std::string body = request.at("body").get<std::string>();
    EXPECT_EQ(body.find(kPackageSignature), std::string::npos) << body;
    EXPECT_EQ(body.find("Expires="), std::string::npos) << body;
    for (const nlohmann::json& metric : bodyOf(request).value("metrics", nlohmann::json::array())) {
      downloadReported |= metric.at("name") == "quillomere_httpConnectTimeSeconds" &&
                          metric.at("labels").value("url", "") == catalog().archiveUrl;
    }
  }
  EXPECT_TRUE(downloadReported) << "the download's connect time is reported, by the address without its query";

  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(m_folders.root())) {
    // The opener's records are the test's own.
    if (entry.is_regular_file() && !entry.path().string().starts_with((m_folders.root() / "opener").string())) {
      files.push_back(entry.path());
    }
  }
  for (const fs::path& file : files) {
    EXPECT_EQ(readText(file).find(kPackageSignature), std::string::npos) << "kept in " << file;
  }
  for (const char* name : {"tlm.bak", "error.jsonl"}) {
    const fs::path file = m_folders.find(name);
    ASSERT_FALSE(file.empty()) << name;
    EXPECT_EQ(modeOf(file), fs::perms::owner_read | fs::perms::owner_write) << file;
  }
}

// The upload that follows the sign-in meets an endpoint that takes it and never answers. A
// refresh of the catalog goes to the cloud at once; the program ends at once, in the test's
// process and as a process of its own on SIGTERM; the records wait in the backup file and go out
// with the first upload that the endpoint answers.
TEST_F(UiTelemetryTest, AnEndpointThatNeverAnswersHoldsUpNeitherARefreshNorTheEnd) {
  nlohmann::json held = jsonAnswer(200, nlohmann::json::object());
  held["waitFor"] = "telemetry-answers";
  ASSERT_NO_FATAL_FAILURE(signInSharingUsage(scenarioWith(held)));
  ASSERT_TRUE(driver().waitUntil("the upload out", [&] { return !telemetryRequests().empty(); }));
  ASSERT_TRUE(driver().waitUntil("the refresh button", [&] {
    return driver().byText("Refresh", driver().byId("refreshButton")).isValid();
  }));

  const std::size_t before = requestsBesidesTelemetry();
  const auto clicked = std::chrono::steady_clock::now();
  driver().click(driver().byId("refreshButton"));
  ASSERT_TRUE(driver().waitUntil("the refresh's first request", [&] { return requestsBesidesTelemetry() > before; }));
  EXPECT_LT(std::chrono::steady_clock::now() - clicked, fyrne::testing::scaledLimit(std::chrono::seconds(1)));
  ASSERT_TRUE(waitForSyncedCatalogs());

  auto stopping = std::chrono::steady_clock::now();
  driver().stop();
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, fyrne::testing::scaledLimit(std::chrono::seconds(2)));
  nlohmann::json kept = backup();
  ASSERT_TRUE(kept.is_object()) << kept;
  EXPECT_EQ(countKeptMetrics(kept, kLoginCounter), 1) << "this run's sign-in";

  {
    // The program as a desktop runs it: its start signs in and uploads, and SIGTERM ends it.
    const std::size_t uploads = telemetryRequests().size();
    ProgramRun run({QETH_DORAVIN_EXECUTABLE}, programEnvironment());
    ASSERT_TRUE(eventually([&] {
      (void)run.output();
      return telemetryRequests().size() > uploads;
    })) << run.output();
    stopping = std::chrono::steady_clock::now();
    run.terminate();
    EXPECT_EQ(run.waitForExit(std::chrono::seconds(2)), 0) << run.output();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, fyrne::testing::scaledLimit(std::chrono::seconds(2)));
  }
  kept = backup();
  ASSERT_TRUE(kept.is_object()) << kept;
  EXPECT_EQ(countKeptMetrics(kept, kLoginCounter), 2) << "both runs' sign-ins";

  // The endpoint answers from now on: the next start's upload carries the three sign-ins.
  servers().api().release("telemetry-answers");
  const std::size_t answered = telemetryRequests().size();
  ASSERT_TRUE(driver().start());
  ASSERT_TRUE(waitForSyncedCatalogs());
  ASSERT_TRUE(driver().waitUntil("the kept records sent", [&] { return countMetrics(kLoginCounter, answered) >= 3; }))
      << countMetrics(kLoginCounter, answered);
  driver().stop();
  EXPECT_EQ(countMetrics(kLoginCounter, answered), 3) << "each sent once";
}

// An endpoint that answers 500: the upload after the sign-in fails, the next attempt waits twice
// the interval (the controller's tests walk the doubling up to its cap), a refresh asks nothing of
// it meanwhile, and the records stay for a later upload.
TEST_F(UiTelemetryTest, AFailingEndpointIsAskedAgainOnlyAfterALongerWait) {
  ASSERT_NO_FATAL_FAILURE(signInSharingUsage(scenarioWith(jsonAnswer(500, {{"error", "down"}}))));
  ASSERT_TRUE(driver().waitUntil("the failed upload", [&] {
    return driver().logged("[app] Telemetry upload failed; next attempt in 120 s");
  })) << driver().lastLogLines();
  const std::size_t attempts = telemetryRequests().size();
  EXPECT_EQ(attempts, 1U);
  ASSERT_TRUE(driver().waitUntil("the refresh button", [&] {
    return driver().byText("Refresh", driver().byId("refreshButton")).isValid();
  }));
  const std::size_t before = requestsBesidesTelemetry();
  driver().click(driver().byId("refreshButton"));
  ASSERT_TRUE(driver().waitUntil("the refresh's requests", [&] { return requestsBesidesTelemetry() > before; }));
  ASSERT_TRUE(waitForSyncedCatalogs());
  driver().frames(30);
  EXPECT_EQ(telemetryRequests().size(), attempts) << "no attempt before the wait has passed";

  driver().stop();
  EXPECT_EQ(telemetryRequests().size(), attempts + 1) << "the end tries once more";
  const nlohmann::json kept = backup();
  ASSERT_TRUE(kept.is_object()) << kept;
  EXPECT_EQ(countKeptMetrics(kept, kLoginCounter), 1);
}

}  // namespace
}  // namespace qeth::program::testing
