#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/FakeCloudApi.h"
#include "support/LoopbackRelay.h"
#include "support/SignInServer.h"

namespace qeth::program::testing {

// What the fake cloud answers: its client details and the partners of the record fixtures (without
// their picture addresses, which name hosts outside the loopback), a user with an account at each,
// and an empty catalog. `routes` replace or add to those routes.
struct CloudScenario {
  std::string latestVersion = "2.0.2";
  bool mandatoryUpdate = false;
  nlohmann::json routes = nlohmann::json::object();

  // A record fixture of the cloud model's tests.
  static nlohmann::json fixture(const char* name) {
    std::ifstream in(std::string(FYRNE_SOURCE_DIR) + "/doravin/src/cloud/model/tests/data/" + name);
    return nlohmann::json::parse(in);
  }
  // The one answer of a route: `body` as JSON with status 200.
  static nlohmann::json answer(const nlohmann::json& body) {
    return nlohmann::json::array({{{"status", 200}, {"contentType", "application/json"}, {"json", body}}});
  }
  // The fake cloud's key of a route of the API.
  static std::string route(const char* method, const std::string& path) {
    return std::string(method) + " /client/api/v4" + path;
  }
  // A page of the catalog as the cloud sends it.
  static nlohmann::json page(const nlohmann::json& items) {
    return {{"items", items},         {"pageIndex", 0},           {"totalPages", 1},
            {"totalCount", items.size()}, {"hasPreviousPage", false}, {"hasNextPage", false}};
  }

  // The client details the cloud answers: the fixture with this scenario's version fields.
  nlohmann::json clientDetails() const {
    nlohmann::json client = fixture("client.json");
    client["latestVersion"] = latestVersion;
    client["mandatoryUpdate"] = mandatoryUpdate;
    return client;
  }

  nlohmann::json toJson() const {
    nlohmann::json partners = fixture("partners.json");
    for (nlohmann::json& partner : partners) {
      partner.erase("iconThumbnailUrl");
      partner.erase("horizontalThumbnailUrl");
    }
    nlohmann::json all = {{route("GET", "/clientdetails"), answer(clientDetails())},
                          {route("GET", "/partners"), answer(partners)},
                          {route("POST", "/users"), answer(fixture("user.json"))},
                          {route("GET", "/productGroups"), answer(nlohmann::json::array())},
                          {route("POST", "/productvariants/details"), answer(page(nlohmann::json::array()))}};
    all.update(routes);
    return {{"routes", all}};
  }
};

// The services the program meets on loopback: the fake cloud API behind a relay (so that the
// test can take the cloud away and bring it back at the same address), the sign-in server, and
// one file that holds both servers' test CAs, which the program trusts through SSL_CERT_FILE.
class CloudServers {
public:
  CloudServers(const std::filesystem::path& folder, const CloudScenario& scenario)
      : m_api(scenario.toJson()), m_relay(m_api.port()), m_caBundle(folder / "trusted.pem") {
    std::ofstream(m_caBundle) << readText(m_api.caFile()) << readText(m_signIn.caFile());
  }

  cloud::test::FakeCloudApi& api() noexcept { return m_api; }
  cloud::test::SignInServer& signIn() noexcept { return m_signIn; }
  // The cloud as the program reaches it: stop() it to make the cloud unreachable.
  LoopbackRelay& cloudAddress() noexcept { return m_relay; }
  std::string cloudApiOrigin() const { return m_relay.origin(); }
  std::string signInOrigin() const { return m_signIn.origin(); }
  const std::filesystem::path& caBundle() const noexcept { return m_caBundle; }
  // Whether every server announced its port (a server that did not has failed the test).
  bool started() const noexcept { return m_api.port() != 0 && m_signIn.port() != 0 && m_relay.port() != 0; }

private:
  static std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  cloud::test::FakeCloudApi m_api;
  cloud::test::SignInServer m_signIn;
  LoopbackRelay m_relay;
  std::filesystem::path m_caBundle;
};

}  // namespace qeth::program::testing
