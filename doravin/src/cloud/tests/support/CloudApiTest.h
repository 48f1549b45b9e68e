#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/CloudModule.h"
#include "cloud/model/AuthData.h"
#include "common/model/BackendError.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Storage.h"
#include "fyrne/core/SingletonTag.h"
#include "support/AudioTypesFixture.h"
#include "support/EnvironmentGuard.h"
#include "support/FakeCloudApi.h"
#include "support/TestHost.h"

namespace qeth::cloud::test {

// A record fixture written from the cloud records' fields (model/tests/data/<name>).
inline nlohmann::json recordFixture(std::string_view name) {
  std::ifstream in(std::string(FYRNE_SOURCE_DIR) + "/doravin/src/cloud/model/tests/data/" + std::string(name));
  return nlohmann::json::parse(in);
}

// The path of the cloud API below its base path.
inline std::string apiPath(std::string_view path) { return "/client/api/v4" + std::string(path); }

inline constexpr std::string_view kTokenPath = "/realms/Brenthaval/protocol/openid-connect/token";

// A started System with the cloud module, whose cloud API and sign-in server are one fake API
// answering from a scenario; the data-root entity holds the tokens "a-1"/"r-1".
class CloudApiTest : public fyrne::testing::RuntimeTest {
protected:
  void SetUp() override {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      m_environment.set(name, std::nullopt);
    }
    RuntimeTest::SetUp();
  }
  void TearDown() override {
    if (m_module != nullptr) {
      m_module->setRedirectHandler({});
    }
    RuntimeTest::TearDown();
  }

  void start(const nlohmann::json& scenario) {
    m_api = std::make_unique<FakeCloudApi>(scenario);
    startSystem(m_api->caFile(), m_api->origin(), m_api->origin());
  }

  // Starts the System with the cloud module addressing `cloudApi` and `signIn`, trusting `caFile`.
  void startSystem(const std::filesystem::path& caFile, const std::string& cloudApi, const std::string& signIn) {
    m_environment.set("SSL_CERT_FILE", caFile.string());
    m_environment.set(kCloudApiEndpointVariable, cloudApi);
    m_environment.set(kSignInEndpointVariable, signIn);
    fyrne::Result<CloudModule*> loaded = host().system().loadModule<CloudModule>();
    ASSERT_TRUE(loaded) << loaded.error().message();
    m_module = *loaded;
    loadFurtherModules();
    // Audio asset pages hold audio records, which the program's audio module registers.
    fyrne::audio::testing::bindAudioTypes(db());
    ASSERT_TRUE(host().system().start());
    m_root = storage().assure<fyrne::core::SingletonTag>().first;
    ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AuthData{"a-1", "r-1"}));
  }

  // Loads the modules a test needs beside the cloud module, before the System starts.
  virtual void loadFurtherModules() {}

  fyrne::Storage& storage() { return host().system().storage(); }

  // A new entity below the data root holding `component`.
  template <typename Component>
  fyrne::EntityId addChild(Component component) {
    const fyrne::EntityId child = storage().create();
    EXPECT_TRUE(storage().setParent(child, m_root));
    EXPECT_TRUE(storage().assignOrUpdate(child, std::move(component)));
    return child;
  }

  // A copy of the entity's T, or none.
  template <typename T>
  std::optional<T> component(fyrne::EntityId entity) {
    auto stored = storage().get<T>(entity);
    return stored && stored->value() != nullptr ? std::optional<T>(*stored->value()) : std::nullopt;
  }

  // The children of `parent` that carry a T, in child order.
  template <typename T>
  std::vector<fyrne::EntityId> childrenWith(fyrne::EntityId parent) {
    std::vector<fyrne::EntityId> children;
    for (const fyrne::EntityHandle& child : storage().view<T>(parent)) {
      children.push_back(child.entity());
    }
    return children;
  }

  // The child of `parent` whose T has this id.
  template <typename T>
  std::optional<fyrne::EntityId> childById(fyrne::EntityId parent, long long id) {
    auto found = storage().find(parent, fyrne::typeInfo<T>().id, fyrne::Any(id));
    return found ? std::optional<fyrne::EntityId>(*found) : std::nullopt;
  }

  fyrne::Result<fyrne::Any> run(const fyrne::Any& action, std::optional<fyrne::EntityId> entity = std::nullopt) {
    return host().runner().run(action, entity.value_or(m_root));
  }

  template <typename T>
  static const T* valueOf(const fyrne::Result<fyrne::Any>& result) {
    return result ? result->tryGet<T>() : nullptr;
  }

  static std::string describe(const fyrne::Result<fyrne::Any>& result) {
    if (result) {
      return "success";
    }
    const auto* backend = result.error().payload().tryGet<common::model::BackendError>();
    return std::string(result.error().message()) + (backend != nullptr ? ": " + backend->details : std::string());
  }

  static const common::model::InternalError* internalError(const fyrne::Result<fyrne::Any>& result) {
    return result ? nullptr : result.error().payload().tryGet<common::model::InternalError>();
  }

  fyrne::vfs::test::EnvironmentGuard m_environment;
  std::unique_ptr<FakeCloudApi> m_api;
  CloudModule* m_module = nullptr;
  fyrne::EntityId m_root{0};
};

}  // namespace qeth::cloud::test
