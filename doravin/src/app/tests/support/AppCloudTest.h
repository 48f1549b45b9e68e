#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/model/AppState.h"
#include "app/model/AppStatus.h"
#include "cloud/CloudModule.h"
#include "support/AppTestHost.h"
#include "support/BasicAppTestModule.h"
#include "support/CloudApiTest.h"
#include "support/GuiTestHooks.h"
#include "support/TempFolder.h"

namespace qeth::app::testing {

using cloud::test::apiPath;
using cloud::test::jsonAnswer;

// The route key of a GET request to the cloud API.
inline std::string getRoute(std::string_view path) { return "GET " + apiPath(path); }
// A package list of one page as the cloud sends it.
inline nlohmann::json packagesAnswer(const std::vector<nlohmann::json>& items) {
  return jsonAnswer(200, {{"items", nlohmann::json(items)},
                          {"pageIndex", 0},
                          {"totalPages", 1},
                          {"totalCount", items.size()},
                          {"hasPreviousPage", false},
                          {"hasNextPage", false}});
}
// The answer with a package's file listing.
inline nlohmann::json listingAnswer(const std::vector<nlohmann::json>& entries) {
  return jsonAnswer(200, nlohmann::json(entries));
}

// The cloud API test with the GUI module (headless) and the application's types loaded too; the data root also holds the status kOnline, and the settings folder is
// "settings" in the test's temporary folder.
class AppCloudTest : public cloud::test::CloudApiTest {
protected:
  void TearDown() override {
    GuiTestHooks::resetHooks();
    CloudApiTest::TearDown();
  }

  void start(const nlohmann::json& scenario) {
    CloudApiTest::start(scenario);
    GuiTestHooks::setAppSettingsPath(settings());
    setStatus(AppStatus::kOnline);
  }
  void loadFurtherModules() override {
    ASSERT_TRUE(GuiTestHooks::load(host().system()).hasValue());
    // Finds the cloud module in place.
    auto app = host().system().loadModule<BasicAppTestModule<cloud::CloudModule>>();
    ASSERT_TRUE(app.hasValue()) << app.error().message();
  }

  fyrne::ActionRunner& runner() { return host().runner(); }
  cloud::test::FakeCloudApi& api() { return *m_api; }

  void setStatus(AppStatus status) {
    ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AppState{status}).hasValue());
  }

  fyrne::Path settings() const { return m_folder.path("settings"); }
  // A file of the protocol folder, relative to the temporary folder.
  static std::string protocolFile(std::string_view name) { return "settings/protocol/" + std::string(name); }

  // The received requests for the file listing of any package.
  std::vector<nlohmann::json> listingRequests() const {
    std::vector<nlohmann::json> selected;
    for (nlohmann::json& request : m_api->requests()) {
      const std::string path = request.at("path");
      if (path.ends_with("/files")) {
        selected.push_back(std::move(request));
      }
    }
    return selected;
  }

  fyrne::vfs::test::TempFolder m_folder;
};

}  // namespace qeth::app::testing
