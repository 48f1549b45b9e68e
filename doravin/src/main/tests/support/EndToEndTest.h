#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cloud/model/AuthData.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/System.h"
#include "fyrne/gui/Element.h"
#include "fyrne/net/MimeTypes.h"
#include "fyrne/net/actions/HttpPost.h"
#include "support/CloudServers.h"
#include "support/OpenerStandIn.h"
#include "support/ProgramDriver.h"
#include "support/ProgramRun.h"

namespace qeth::program::testing {

// The program as a user meets it, in the test's process: private folders, the fake cloud and the
// sign-in server on loopback, the stand-in address opener first on PATH, and the driver.
class EndToEndTest : public ::testing::Test {
public:
  void TearDown() override {
    // Addresses handed to the opener finish their road before the folders go.
    if (m_driver != nullptr && m_opener != nullptr) {
      if (!m_driver->running()) {
        m_opener->setProgram("");
      }
      m_opener->release();
      (void)m_driver->waitUntil("the address opener's runs to end",
                                [&] { return m_opener->finishedRuns() >= m_opener->opened().size(); });
    }
    m_driver.reset();
  }

  // Starts the servers with `scenario` and the driver pointed at them; the program starts with start().
  void prepare(const CloudScenario& scenario = {}) {
    m_servers = std::make_unique<CloudServers>(m_folders.root(), scenario);
    m_opener = std::make_unique<OpenerStandIn>(m_folders.root() / "opener");
    m_opener->setSignInServer(m_servers->signInOrigin(), m_servers->signIn().caFile());
    m_folders.set("DORAVIN_CLOUD_API_ENDPOINT", m_servers->cloudApiOrigin());
    m_folders.set("DORAVIN_SIGNIN_ENDPOINT", m_servers->signInOrigin());
    m_driver = std::make_unique<ProgramDriver>(m_folders);
    m_driver->setEnvironment("SSL_CERT_FILE", m_servers->caBundle().string());
    m_driver->prependPath(m_opener->binFolder());
    if (!m_servers->started()) {
      m_driver->refuseStarts("the program is not started: a test server did not start");
    }
  }

  // prepare(), the program's start, and the wait for the view that the start ends at.
  void startAt(const char* viewId, const CloudScenario& scenario = {}) {
    prepare(scenario);
    ASSERT_TRUE(driver().start());
    ASSERT_TRUE(waitForView(viewId));
  }

  ProgramDriver& driver() { return *m_driver; }
  CloudServers& servers() { return *m_servers; }
  OpenerStandIn& opener() { return *m_opener; }

  bool waitForView(const std::string& id) {
    return driver().waitUntil("the view \"" + id + "\"", [&] { return driver().byId(id).isValid(); });
  }

  // Gives up the grant of the program's stored sign-in at the sign-in server, as a sign-out
  // elsewhere does: the server refuses its refresh token from then on.
  void giveUpStoredSignIn() {
    const std::optional<cloud::model::AuthData> tokens = driver().component<cloud::model::AuthData>(driver().dataRoot());
    ASSERT_TRUE(tokens && !tokens->refresh_token.empty());
    fyrne::net::actions::HttpPost giveUp;
    giveUp.url = servers().signInOrigin() + "/realms/Brenthaval/protocol/openid-connect/logout";
    giveUp.setContentType(fyrne::net::kMimeFormUrlEncoded);
    giveUp.params["client_id"] = fyrne::Any(std::string("client-app"));
    giveUp.params["refresh_token"] = fyrne::Any(tokens->refresh_token);
    ASSERT_TRUE(driver().system().actionRunner().run(fyrne::Any(giveUp), fyrne::EntityId{0}));
  }

  // A file address as the program writes one: "file://" and the path with every byte outside the
  // unreserved characters and "/" percent-encoded.
  static std::string fileAddress(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (const unsigned char c : path) {
      if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
        address += static_cast<char>(c);
      } else {
        address += '%';
        address += kHex[c >> 4];
        address += kHex[c & 15];
      }
    }
    return address;
  }
  // Waits until the stand-in opener was given the folder's file address.
  bool waitForOpened(const std::filesystem::path& folder) {
    const std::string address = fileAddress(folder.string());
    return driver().waitUntil("the opener given " + address, [&] {
      const std::vector<std::string> all = opener().opened();
      return std::find(all.begin(), all.end(), address) != all.end();
    });
  }

  // Waits until the element shows the text.
  bool waitForText(const std::string& text) {
    return driver().waitUntil("the text \"" + text + "\"", [&] { return driver().byText(text).isValid(); });
  }

  // The window's pixel 8 points right of and below the view's top-left corner shows the view's
  // own fill colour (waiting out a transition).
  void expectViewFill(const std::string& id) {
    const fyrne::gui::Element view = driver().byId(id);
    ASSERT_TRUE(view.isValid()) << id;
    const std::optional<std::uint32_t> fill = ProgramDriver::fillColor(view);
    ASSERT_TRUE(fill.has_value()) << id << " has no fill colour";
    const fyrne::gfx::Rect<float> box = ProgramDriver::rect(view);
    const int x = static_cast<int>(box.xy.x) + 8;
    const int y = static_cast<int>(box.xy.y) + 8;
    std::optional<std::uint32_t> shown;
    EXPECT_TRUE(driver().waitUntil("the fill of \"" + id + "\" on screen", [&] {
      shown = driver().pixel(x, y);
      return shown && closeColors(*shown, *fill);
    }, std::chrono::seconds(10)))
        << std::hex << "expected " << *fill << ", shown " << shown.value_or(0);
  }

  // Colours that differ by at most 2 in each channel (rounding on the way to the screen).
  static bool closeColors(std::uint32_t a, std::uint32_t b) {
    for (const int shift : {0, 8, 16}) {
      if (std::abs(static_cast<int>((a >> shift) & 0xFFU) - static_cast<int>((b >> shift) & 0xFFU)) > 2) {
        return false;
      }
    }
    return true;
  }

protected:
  ProgramFolders m_folders;
  std::unique_ptr<CloudServers> m_servers;
  std::unique_ptr<OpenerStandIn> m_opener;
  // Last: the program stops before the servers and the folders go.
  std::unique_ptr<ProgramDriver> m_driver;
};

}  // namespace qeth::program::testing
