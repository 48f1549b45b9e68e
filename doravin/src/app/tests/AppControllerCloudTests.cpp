// The application module against the fake cloud API: the connect times of HTTP requests, connecting
// a partner account in the browser, and the telemetry upload with what it gives back when it fails.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <spdlog/sinks/sink.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppModule.h"
#include "app/LogSetup.h"
#include "app/TelemetryService.h"
#include "app/actions/ConnectToPartner.h"
#include "app/actions/DoConnectToPartner.h"
#include "app/actions/FlushTelemetry.h"
#include "app/model/AppState.h"
#include "app/model/PrivacySettings.h"
#include "cloud/model/Partner.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Logger.h"
#include "fyrne/net/actions/HttpGet.h"
#include "fyrne/net/actions/HttpPost.h"
#include "support/CloudApiTest.h"
#include "support/GuiStandInModule.h"
#include "support/TempFolder.h"

namespace qeth::app {
namespace {

using cloud::test::apiPath;
using cloud::test::jsonAnswer;
using fyrne::Any;
using fyrne::EntityId;
using fyrne::typeInfo;

const std::string kTelemetryPath = apiPath("/telemetry");

class AppCloudModuleTest : public cloud::test::CloudApiTest {
protected:
  void SetUp() override {
    m_environment.set("LOCALAPPDATA", m_folder.native("local").string());
    CloudApiTest::SetUp();
  }
  void TearDown() override {
    // The module's shutdown logs through the sinks, so they go after the System stopped.
    stopApp();
    for (const auto& sink : {m_fileSink, m_telemetrySink}) {
      if (sink) {
        fyrne::detail::distributingSink()->remove_sink(sink);
      }
    }
    CloudApiTest::TearDown();
    testing::GuiStandInModule::resetHooks();
  }

  void loadFurtherModules() override {
    ASSERT_TRUE(host().system().loadModule<testing::GuiStandInModule>().hasValue());
    testing::GuiStandInModule::setAppSettingsPath(m_folder.path("settings"));
    auto app = host().system().loadModule<AppModule>();
    ASSERT_TRUE(app.hasValue()) << app.error().message();
    m_app = *app;
    if (LogSetup* logs = m_app->logSetup()) {
      m_fileSink = logs->fileSink();
      m_telemetrySink = logs->telemetrySink();
    }
  }

  // Starts the application against the fake cloud and leaves it online with usage statistics
  // allowed and an empty telemetry buffer; the import of earlier data that the start queued is
  // cancelled before it runs.
  void startApp(nlohmann::json routes) {
    routes["GET /probe"] = {jsonAnswer(200, nlohmann::json::object())};
    routes["POST /probe"] = {jsonAnswer(200, nlohmann::json::object())};
    start({{"routes", routes}});
    runner().cancelQueue("app", true);
    host().tick();
    ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AppState{AppStatus::kOnline}));
    setPrivacy(true, true);
    (void)telemetry().takeBuffered();
  }

  // Stops the System, which destroys the modules.
  void stopApp() {
    if (m_module != nullptr) {
      m_module->setRedirectHandler({});
      m_module = nullptr;
    }
    host().system().stop();
  }

  fyrne::ActionRunner& runner() { return host().runner(); }
  TelemetryService& telemetry() { return m_app->telemetry(); }

  void setPrivacy(bool diagnostics, bool usage) {
    ASSERT_TRUE(storage().assignOrUpdate(m_root, model::PrivacySettings{diagnostics, usage}));
  }

  // The buffer's records as "log <message>" and "metric <name>", logs first.
  std::vector<std::string> buffered() {
    const std::scoped_lock lock(telemetry().lock());
    std::vector<std::string> found;
    for (const auto& item : telemetry().buffered().logs) {
      found.push_back("log " + item.message);
    }
    for (const auto& item : telemetry().buffered().metrics) {
      found.push_back("metric " + item.name);
    }
    return found;
  }

  fyrne::vfs::test::TempFolder m_folder;
  AppModule* m_app = nullptr;
  std::shared_ptr<spdlog::sinks::sink> m_fileSink;
  std::shared_ptr<spdlog::sinks::sink> m_telemetrySink;
};

// ---- connect times ----------------------------------------------------------------------------

TEST_F(AppCloudModuleTest, FinishedRequestsRecordTheirConnectTime) {
  startApp(nlohmann::json::object());
  const std::string url = m_api->origin() + "/probe";
  fyrne::net::actions::HttpGet get;
  get.url = url;
  fyrne::net::actions::HttpGet quiet = get;
  quiet.suppressLogging = true;
  fyrne::net::actions::HttpGet refused;
  refused.url = "https://127.0.0.1:1/probe";
  fyrne::net::actions::HttpPost post;
  post.url = url;
  post.setContentType("application/json");
  post.params["probe"] = Any(std::string("1"));
  const struct {
    const char* name;
    Any request;
    bool succeeds;
    std::vector<std::string> recorded;
  } cases[] = {
      {"get", Any(get), true, {"GET " + url + " 200"}},
      {"post", Any(post), true, {"POST " + url + " 200"}},
      {"get that asked not to be logged", Any(quiet), true, {}},
      {"failed get", Any(refused), false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fyrne::Result<Any> result = runner().run(c.request);
    EXPECT_EQ(result.hasValue(), c.succeeds) << describe(result);
    std::vector<std::string> recorded;
    for (const auto& item : telemetry().takeBuffered().metrics) {
      ASSERT_EQ(item.name, "quillomere_httpConnectTimeSeconds");
      EXPECT_EQ(item.type, "histogram");
      EXPECT_GE(item.value, 0.0);
      ASSERT_TRUE(item.labels.has_value());
      std::string text;
      for (const std::string_view key : {"method", "url", "status"}) {
        const auto found = item.labels->find(key);
        text += (text.empty() ? "" : " ") + (found != item.labels->end() ? found->value : std::string("?"));
      }
      recorded.push_back(std::move(text));
    }
    EXPECT_EQ(recorded, c.recorded);
  }
}

// ---- connecting a partner ---------------------------------------------------------------------

TEST_F(AppCloudModuleTest, ConnectingAPartnerOpensTheAddressTheCloudGives) {
  startApp({{"GET " + apiPath("/users/connect"), {jsonAnswer(200, {{"state", "c0nn3ct"}})}}});
  cloud::model::Partner record;
  record.id = 9;
  record.authAlias = "pa";
  const EntityId partner = addChild(record);
  const struct {
    const char* name;
    AppStatus status;
    bool associated;
    std::string openFailure;
    std::string refusal;  // the start of the error's details; empty for success
    bool opens;
  } cases[] = {
      {"offline", AppStatus::kOffline, false, "", "The action can not be performed at this time", false},
      {"already connected", AppStatus::kOnline, true, "", "Already connected to pa", false},
      {"online", AppStatus::kOnline, false, "", "", true},
      {"no browser", AppStatus::kOnline, false, "no handler", "Failed to open URL: ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AppState{c.status}));
    if (c.associated) {
      ASSERT_TRUE(storage().assignOrUpdate(partner, cloud::model::PartnerUserAssociation{}));
    } else {
      (void)storage().remove(partner, typeInfo<cloud::model::PartnerUserAssociation>().id);
    }
    testing::GuiStandInModule::failOpenUrl(c.openFailure);
    const std::size_t requestsBefore = m_api->requestsTo(apiPath("/users/connect")).size();
    const std::size_t openedBefore = testing::GuiStandInModule::openedUrls().size();

    EXPECT_TRUE(runner().run(Any(actions::ConnectToPartner{}), partner)) << "the facade succeeds";
    const fyrne::Result<Any> connected = runner().run(Any(actions::DoConnectToPartner{}), partner);

    const std::size_t runs = c.opens ? 2 : 0;
    EXPECT_EQ(m_api->requestsTo(apiPath("/users/connect")).size() - requestsBefore, runs);
    const std::vector<std::string> opened = testing::GuiStandInModule::openedUrls();
    ASSERT_EQ(opened.size() - openedBefore, runs);
    for (std::size_t i = openedBefore; i < opened.size(); ++i) {
      EXPECT_TRUE(opened[i].starts_with(m_api->origin() + "/realms/")) << opened[i];
      EXPECT_TRUE(opened[i].ends_with("&state=c0nn3ct")) << opened[i];
    }
    if (c.refusal.empty()) {
      EXPECT_TRUE(connected) << describe(connected);
      continue;
    }
    ASSERT_FALSE(connected);
    const auto* error = connected.error().payload().tryGet<common::model::InternalError>();
    ASSERT_NE(error, nullptr) << describe(connected);
    EXPECT_EQ(error->severity, fyrne::LogLevel::kError);
    EXPECT_TRUE(error->details.starts_with(c.refusal)) << error->details;
  }
}

// ---- telemetry upload -------------------------------------------------------------------------

TEST_F(AppCloudModuleTest, AnUploadSendsWhatThePrivacySettingsAllow) {
  startApp({{"POST " + kTelemetryPath, {jsonAnswer(200, nlohmann::json::object())}}});
  const auto flush = [&] { EXPECT_TRUE(runner().run(Any(actions::FlushTelemetry{}))); };

  flush();
  EXPECT_TRUE(m_api->requestsTo(kTelemetryPath).empty()) << "nothing collected, nothing sent";

  telemetry().addLogEvent(0, "app", 2, "early");
  telemetry().addCounter("early_total", 1.0);
  telemetry().configured().store(false);
  flush();
  EXPECT_TRUE(m_api->requestsTo(kTelemetryPath).empty()) << "the privacy settings were not applied yet";
  EXPECT_EQ(buffered(), (std::vector<std::string>{"log early", "metric quillomere_early_total"}));

  setPrivacy(true, false);
  flush();
  const auto sent = m_api->requestsTo(kTelemetryPath);
  ASSERT_EQ(sent.size(), 1U);
  const nlohmann::json body = nlohmann::json::parse(sent[0].at("body").get<std::string>());
  EXPECT_EQ(body.size(), 1U) << body.dump();
  ASSERT_TRUE(body.contains("logs"));
  EXPECT_EQ(body["logs"].size(), 1U);
  EXPECT_EQ(body["logs"][0]["message"], "early");
  EXPECT_EQ(sent[0].at("headers").value("authorization", ""), "Bearer a-1");
  EXPECT_TRUE(buffered().empty()) << "the metrics collected before were discarded";
}

TEST_F(AppCloudModuleTest, AFailedUploadGivesItsRecordsBackInFrontOfNewerOnes) {
  const auto waiting = [](int status, std::string_view release) {
    nlohmann::json answer = jsonAnswer(status, nlohmann::json::object());
    answer["waitFor"] = release;
    return answer;
  };
  startApp({{"POST " + kTelemetryPath, {waiting(200, "sent"), waiting(500, "refused")}}});
  const struct {
    const char* name;  // also what lets the answer go
    bool down;
    std::vector<std::string> after;
  } cases[] = {
      {"sent", false, {"log during"}},
      {"refused", false, {"log before", "log during"}},
      {"cloud down", true, {"log before", "log during"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    (void)telemetry().takeBuffered();
    telemetry().addLogEvent(0, "app", 2, "before");
    if (c.down) {
      m_api->stop();
    }
    const std::size_t requests = m_api->requestsTo(kTelemetryPath).size();

    auto upload = runner().runAsync("upload", actions::FlushTelemetry{});
    ASSERT_TRUE(upload);
    if (!c.down) {
      ASSERT_TRUE(host().tickUntil([&] { return m_api->requestsTo(kTelemetryPath).size() > requests; }));
    }
    telemetry().addLogEvent(0, "app", 2, "during");
    if (!c.down) {
      m_api->release(c.name);
    }
    ASSERT_TRUE(host().tickUntil([&] { return upload->isFinished(); }));

    EXPECT_TRUE(upload->result().has_value() && upload->result()->hasValue()) << "the upload never fails";
    // Other records (a failed request's error line) may come in between; these two tell the order.
    std::vector<std::string> kept;
    for (const std::string& record : buffered()) {
      if (record == "log before" || record == "log during") {
        kept.push_back(record);
      }
    }
    EXPECT_EQ(kept, c.after);
  }
}

TEST_F(AppCloudModuleTest, TheModuleUploadsFirstWhenItShutsDown) {
  startApp({{"POST " + kTelemetryPath, {jsonAnswer(200, nlohmann::json::object())}}});
  telemetry().addLogEvent(0, "app", 2, "last words");
  stopApp();
  const auto sent = m_api->requestsTo(kTelemetryPath);
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_NE(sent[0].at("body").get<std::string>().find("last words"), std::string::npos);
}

}  // namespace
}  // namespace qeth::app
