#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/CloudModule.h"
#include "cloud/actions/ApiSignIn.h"
#include "cloud/model/AuthData.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "common/model/AuthError.h"
#include "common/model/BackendError.h"
#include "common/model/InternalError.h"
#include "common/model/NetworkError.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Storage.h"
#include "fyrne/core/SingletonTag.h"
#include "support/EnvironmentGuard.h"
#include "support/FakeCloudApi.h"
#include "support/SignInBrowser.h"
#include "support/SignInServer.h"
#include "support/TempFolder.h"
#include "support/TestHost.h"

namespace qeth::cloud::test {

// The application's sign-in against the provider: the cloud module, the browser and the actions.
class CloudSignInTest : public fyrne::testing::RuntimeTest {
protected:
  void SetUp() override {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      m_environment.set(name, std::nullopt);
    }
    RuntimeTest::SetUp();
  }

  // Starts the fake cloud API when `apiScenario` is given, points the endpoints at the servers
  // (the token and logout requests at the fake API with `signInAtApi`, else at the provider),
  // trusts both test CAs, loads the cloud module and starts the System.
  void start(std::optional<nlohmann::json> apiScenario = std::nullopt, bool signInAtApi = false) {
    std::string trusted = readText(m_server.caFile());
    std::string cloudApi = "https://127.0.0.1:9";
    if (apiScenario) {
      m_api = std::make_unique<FakeCloudApi>(*apiScenario);
      trusted += readText(m_api->caFile());
      cloudApi = m_api->origin();
    }
    std::ofstream(m_folder.native("trusted.pem")) << trusted;
    m_environment.set("SSL_CERT_FILE", m_folder.native("trusted.pem").string());
    m_environment.set(kCloudApiEndpointVariable, cloudApi);
    m_environment.set(kSignInEndpointVariable, signInAtApi && m_api ? m_api->origin() : m_server.origin());
    fyrne::Result<CloudModule*> loaded = host().system().loadModule<CloudModule>();
    ASSERT_TRUE(loaded) << loaded.error().message();
    m_module = *loaded;
    m_module->setRedirectHandler([this](const SignInRedirect& redirect) { m_handed.push_back(redirect); });
    ASSERT_TRUE(host().system().start());
    m_root = storage().assure<fyrne::core::SingletonTag>().first;
  }
  void TearDown() override {
    if (m_module != nullptr) {
      m_module->setRedirectHandler({});
    }
    RuntimeTest::TearDown();
  }

  fyrne::Storage& storage() { return host().system().storage(); }

  template <typename Action>
  fyrne::Result<fyrne::Any> run(const Action& action, std::optional<fyrne::EntityId> entity = std::nullopt) {
    return host().runner().run(fyrne::Any(action), entity.value_or(m_root));
  }

  std::optional<model::AuthData> tokens() {
    auto stored = storage().get<model::AuthData>(m_root);
    return stored && stored->value() != nullptr ? std::optional<model::AuthData>(*stored->value()) : std::nullopt;
  }

  // Starts a sign-in, lets the browser complete it and hands its redirect to the module; the code
  // handed over.
  std::string signInCode(std::string_view alias = "acme store") {
    const std::string address =
        signInWithBrowser(m_server.caFile(), m_module->pendingSignIns().begin(m_server.origin(), alias, std::nullopt));
    m_handed.clear();
    EXPECT_TRUE(m_module->receiveRedirect(address)) << address;
    return m_handed.size() == 1 && m_handed[0].code ? *m_handed[0].code : std::string();
  }

  // Two partner entities below the data root, each with the user's account at that partner.
  std::vector<fyrne::EntityId> addPartnerAccounts() {
    std::vector<fyrne::EntityId> partners;
    for (const long long id : {1LL, 2LL}) {
      const fyrne::EntityId partner = storage().create();
      EXPECT_TRUE(storage().setParent(partner, m_root));
      EXPECT_TRUE(storage().assignOrUpdate(partner, model::PartnerUserAssociation{id, "user@example.com", "user"}));
      partners.push_back(partner);
    }
    return partners;
  }

  // The provider's log lines as JSON.
  std::vector<nlohmann::json> providerLog() const {
    std::vector<nlohmann::json> entries;
    for (const std::string& line : m_server.log()) {
      entries.push_back(nlohmann::json::parse(line));
    }
    return entries;
  }

  static std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  SignInServer m_server;
  std::unique_ptr<FakeCloudApi> m_api;
  fyrne::vfs::test::TempFolder m_folder;
  fyrne::vfs::test::EnvironmentGuard m_environment;
  CloudModule* m_module = nullptr;
  std::vector<SignInRedirect> m_handed;
  fyrne::EntityId m_root{0};
};

inline actions::ApiSignIn codeGrant(std::string code) {
  actions::ApiSignIn signIn;
  signIn.authCode = std::move(code);
  return signIn;
}

template <typename Record>
const Record* payloadOf(const fyrne::Result<fyrne::Any>& result) {
  return result ? nullptr : result.error().payload().tryGet<Record>();
}

// "success", or the error's text followed by the details of its record.
template <typename T>
std::string describe(const fyrne::Result<T>& result) {
  if (result) {
    return "success";
  }
  const fyrne::Any& payload = result.error().payload();
  std::string details;
  if (const auto* auth = payload.tryGet<common::model::AuthError>()) {
    details = auth->details;
  } else if (const auto* network = payload.tryGet<common::model::NetworkError>()) {
    details = network->details;
  } else if (const auto* backend = payload.tryGet<common::model::BackendError>()) {
    details = backend->details;
  } else if (const auto* internal = payload.tryGet<common::model::InternalError>()) {
    details = internal->details;
  }
  return std::string(result.error().message()) + ": " + details;
}

}  // namespace qeth::cloud::test
