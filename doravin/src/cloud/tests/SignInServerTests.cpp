#include "support/SignInServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>

#include <cerrno>
#include <optional>
#include <string>

#include "fyrne/net/actions/HttpGet.h"
#include "support/EnvironmentGuard.h"
#include "support/NetTestHost.h"

namespace qeth::cloud {
namespace {

class SignInServerTest : public fyrne::net::test::NetActionTest {
protected:
  void SetUp() override {
    NetActionTest::SetUp();
    m_environment.set("SSL_CERT_FILE", m_server.caFile().string());
  }

  test::SignInServer m_server;
  fyrne::vfs::test::EnvironmentGuard m_environment;
};

// The discovery document is served under the issuer path, over TLS that the net module trusts
// through the test CA, and names the endpoint paths the application's requests use.
TEST_F(SignInServerTest, ServesItsDiscoveryDocumentThroughTheNetModule) {
  ASSERT_GT(m_server.port(), 0);
  fyrne::net::actions::HttpGet get;
  get.url = m_server.issuer() + "/.well-known/openid-configuration";
  fyrne::Result<fyrne::net::HttpResponse> response = run(get);
  ASSERT_TRUE(response) << response.error().message();
  ASSERT_EQ(response->statusCode, fyrne::net::HttpStatusCode::kOK);

  const auto document = nlohmann::json::parse(response->body.begin(), response->body.end());
  EXPECT_EQ(document.at("issuer"), m_server.issuer());
  const std::string base = m_server.issuer() + "/protocol/openid-connect/";
  EXPECT_EQ(document.at("authorization_endpoint"), base + "auth");
  EXPECT_EQ(document.at("token_endpoint"), base + "token");
  EXPECT_EQ(document.at("code_challenge_methods_supported"), nlohmann::json::array({"S256"}));

  const pid_t pid = m_server.pid();
  m_server.stop();
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

// Without the test CA the server's certificate is refused.
TEST_F(SignInServerTest, IsNotTrustedWithoutTheTestCertificateAuthority) {
  m_environment.set("SSL_CERT_FILE", std::nullopt);
  fyrne::net::actions::HttpGet get;
  get.url = m_server.issuer() + "/.well-known/openid-configuration";
  EXPECT_FALSE(run(get));
}

}  // namespace
}  // namespace qeth::cloud
