// The privacy page as a user meets it: the two switches decide what the program sends to the
// cloud's telemetry when it quits, they come back after a restart, and "Privacy Policy" opens
// the address the program was built with.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "fyrne/gui/Element.h"
#include "support/SettingsEndToEndTest.h"

namespace qeth::program::testing {
namespace {

constexpr const char* kTelemetryPath = "/client/api/v4/telemetry";

class UiSettingsPrivacyTest : public SettingsEndToEndTest {
protected:
  std::vector<nlohmann::json> telemetryRequests() { return servers().api().requestsTo(kTelemetryPath); }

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
