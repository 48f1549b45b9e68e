// The privacy page as a user meets it: the two switches decide what the program sends to the
// cloud's telemetry when it quits, both turned off forget what the program kept, they come back
// after a restart, and "Privacy Policy" opens the address the program was built with.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fyrne/gui/Element.h"
#include "support/SettingsEndToEndTest.h"

namespace qeth::program::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTelemetryPath = "/client/api/v4/telemetry";
// The records an earlier run kept in its backup file.
constexpr const char* kEarlierLog = "kept by an earlier run";
constexpr const char* kEarlierMetric = "quillomere_earlierRun_total";

class UiSettingsPrivacyTest : public SettingsEndToEndTest {
protected:
  std::vector<nlohmann::json> telemetryRequests() { return servers().api().requestsTo(kTelemetryPath); }
  static std::string bodyOf(const nlohmann::json& request) { return request.at("body").get<std::string>(); }

  fs::path backupFile() const { return m_folders.data() / "Brenthaval/Doravin/logs/tlm.bak"; }
  // The backup an earlier run left (MessagePack of the records' fields): one log event and one
  // metric.
  void plantEarlierBackup() const {
    const nlohmann::json records = {
        {"logs", {{{"timestamp", "2026-01-01T00:00:00.000000000Z"}, {"level", "Error"}, {"message", kEarlierLog}}}},
        {"metrics", {{{"name", kEarlierMetric}, {"value", 1.0}, {"type", "counter"}}}}};
    const std::vector<std::uint8_t> bytes = nlohmann::json::to_msgpack(records);
    fs::create_directories(backupFile().parent_path());
    std::ofstream(backupFile(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    fs::permissions(backupFile(), fs::perms::owner_read | fs::perms::owner_write);
  }

  // Clicks the switch and waits until the record holds `on` for it.
  void setSwitch(const std::string& id, bool on) {
    ASSERT_NE(checked(inPanel(id)), on) << id;
    clickInPanel(id);
    ASSERT_TRUE(driver().waitUntil(id + " stored", [&] {
      const auto settings = privacySettings();
      return settings && (id == "usageStatistics" ? settings->enableUsageStatistics : settings->enableDiagnostics) == on;
    }));
    EXPECT_EQ(checked(inPanel(id)), on) << id;
  }

  // A refresh of the own catalog through the list's button, waited out: its requests are made
  // and the button is back.
  void refreshCatalog() {
    const std::size_t requestsBefore = servers().api().requests().size();
    driver().click(driver().byId("refreshButton"));
    ASSERT_TRUE(driver().waitUntil("the refresh's requests", [&] {
      return servers().api().requests().size() > requestsBefore;
    }));
    ASSERT_TRUE(driver().waitUntil("the refresh ended", [&] {
      return driver().byText("Refresh", driver().byId("refreshButton")).isValid() &&
             driver().system().actionRunner().queueSize("app") == 0;
    }, std::chrono::seconds(60)));
  }
};

TEST_F(UiSettingsPrivacyTest, TheSwitchesDecideWhatQuittingSendsAndOutlastARestart) {
  ASSERT_NO_FATAL_FAILURE(signInWithCatalog());
  ASSERT_NO_FATAL_FAILURE(showSettingsPage(kPrivacyEntry));
  // The texts of the page, and a first start's choices: diagnostics on, usage statistics off.
  for (const char* text :
       {"Diagnostic information",
        "Share diagnostic information which is sent automatically when something goes wrong to help us identify and "
        "fix issues.",
        "Usage statistics", "Share how you use the app to help us with future improvements.", "Privacy Policy"}) {
    EXPECT_TRUE(driver().byText(text, driver().byId("settingsPanel")).isValid()) << text;
  }
  EXPECT_TRUE(checked(inPanel("diagnosticInformation")));
  EXPECT_FALSE(checked(inPanel("usageStatistics")));
  driver().screenshot("privacy-first-start");

  // Usage statistics on; a catalog refresh makes requests, whose timings are metrics. What is
  // sent from then on, up to and with the quitting's flush, carries them (a periodic flush may
  // come first).
  const std::size_t sentBefore = telemetryRequests().size();
  ASSERT_NO_FATAL_FAILURE(setSwitch("usageStatistics", true));
  ASSERT_NO_FATAL_FAILURE(refreshCatalog());
  driver().screenshot("usage-statistics-on");
  driver().stop();
  const std::vector<nlohmann::json> sent = telemetryRequests();
  ASSERT_GT(sent.size(), sentBefore) << "the telemetry is sent";
  std::size_t metrics = 0;
  for (std::size_t i = sentBefore; i < sent.size(); ++i) {
    const nlohmann::json body = nlohmann::json::parse(sent[i].at("body").get<std::string>());
    metrics += body.contains("metrics") ? body.at("metrics").size() : 0;
  }
  EXPECT_GT(metrics, 0U);

  // The next start shows both switches as left; the user turns both off, and quitting sends
  // nothing.
  ASSERT_TRUE(driver().start());
  ASSERT_TRUE(waitForSyncedMainView());
  ASSERT_TRUE(waitForElement("settingsPrivacyPage")) << "the panel open on the page as left";
  EXPECT_TRUE(checked(inPanel("diagnosticInformation")));
  EXPECT_TRUE(checked(inPanel("usageStatistics")));
  driver().screenshot("privacy-restarted");
  ASSERT_NO_FATAL_FAILURE(setSwitch("diagnosticInformation", false));
  ASSERT_NO_FATAL_FAILURE(setSwitch("usageStatistics", false));
  ASSERT_NO_FATAL_FAILURE(refreshCatalog());
  driver().screenshot("privacy-both-off");
  const std::size_t sentWhileOn = telemetryRequests().size();
  driver().stop();
  EXPECT_EQ(telemetryRequests().size(), sentWhileOn) << "nothing sent with both switches off";
}

// The records of an earlier run's backup, and the sign-in's, wait in the program: the upload after
// the sign-in failed. Both switches turned off on the page forget them and remove the backup at
// once (one switch alone keeps it); switched on again, what goes out, here with the quitting's
// upload, is only what was collected afterwards.
TEST_F(UiSettingsPrivacyTest, BothSwitchesOffForgetWhatWasKeptAndOnAgainSendOnlyWhatFollows) {
  plantEarlierBackup();
  ASSERT_NO_FATAL_FAILURE(startAtSignIn(servedCatalog([](CloudScenario& scenario) {
    scenario.routes[CloudScenario::route("POST", "/telemetry")] = nlohmann::json::array(
        {cloud::test::jsonAnswer(500, {{"error", "down"}}), cloud::test::jsonAnswer(200, nlohmann::json::object())});
  })));
  // Both shared from before the sign-in, so that its requests are counted too.
  ASSERT_TRUE(driver().assign(driver().dataRoot(), app::model::PrivacySettings{true, true}));
  ASSERT_TRUE(driver().clickText("Sign in with Quarry Instruments"));
  ASSERT_TRUE(waitForSyncedMainView());
  ASSERT_TRUE(driver().waitUntil("the sign-in's upload failed", [&] {
    return driver().logged("[app] Telemetry upload failed; next attempt in 120 s");
  })) << driver().lastLogLines();
  const std::vector<nlohmann::json> failed = telemetryRequests();
  ASSERT_EQ(failed.size(), 1U);
  for (const char* kept : {kEarlierLog, kEarlierMetric, "quillomere_loginAndSync_total"}) {
    EXPECT_NE(bodyOf(failed[0]).find(kept), std::string::npos) << kept << " was not in the program";
  }

  ASSERT_NO_FATAL_FAILURE(showSettingsPage(kPrivacyEntry));
  ASSERT_NO_FATAL_FAILURE(setSwitch("diagnosticInformation", false));
  driver().frames(2);
  EXPECT_TRUE(fs::exists(backupFile())) << "one switch off keeps the backup";
  ASSERT_NO_FATAL_FAILURE(setSwitch("usageStatistics", false));
  EXPECT_TRUE(driver().waitUntil("the backup removed", [&] { return !fs::exists(backupFile()); }));
  driver().screenshot("privacy-both-off-forgotten");

  ASSERT_NO_FATAL_FAILURE(setSwitch("diagnosticInformation", true));
  ASSERT_NO_FATAL_FAILURE(setSwitch("usageStatistics", true));
  ASSERT_NO_FATAL_FAILURE(refreshCatalog());
  driver().screenshot("privacy-both-on-again");
  driver().stop();

  const std::vector<nlohmann::json> sent = telemetryRequests();
  ASSERT_GT(sent.size(), failed.size()) << "the quitting's upload";
  bool collectedAfterwards = false;
  for (std::size_t i = failed.size(); i < sent.size(); ++i) {
    const std::string body = bodyOf(sent[i]);
    for (const char* forgotten : {kEarlierLog, kEarlierMetric, "quillomere_loginAndSync_total"}) {
      EXPECT_EQ(body.find(forgotten), std::string::npos) << forgotten << " sent after both were off: " << body;
    }
    collectedAfterwards |= body.find("Usage statistics enabled") != std::string::npos &&
                           body.find("quillomere_httpConnectTimeSeconds") != std::string::npos;
  }
  EXPECT_TRUE(collectedAfterwards) << "what followed the switches is sent";
  if (fs::exists(backupFile())) {
    std::ifstream in(backupFile(), std::ios::binary);
    const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(kept.find(kEarlierLog), std::string::npos) << "the backup written at the end";
  }
}

TEST_F(UiSettingsPrivacyTest, PrivacyPolicyOpensTheConfiguredAddress) {
  ASSERT_NO_FATAL_FAILURE(signInWithCatalog());
  ASSERT_NO_FATAL_FAILURE(showSettingsPage(kPrivacyEntry));
  const std::size_t openedBefore = opener().opened().size();
  clickInPanel("privacyPolicy");
  ASSERT_TRUE(driver().waitUntil("the policy opened", [&] { return opener().opened().size() > openedBefore; }))
      << opener().output();
  EXPECT_EQ(opener().opened().back(), QETH_TEST_PRIVACY_POLICY_URL);
}

}  // namespace
}  // namespace qeth::program::testing
