#include "cloud/Endpoints.h"

#include <gtest/gtest.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/ostream_sink.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "support/EnvironmentGuard.h"

namespace qeth::cloud {
namespace {

TEST(EndpointsTest, HttpsOriginsAreSchemeHostAndPortOnly) {
  struct Case {
    const char* text;
    bool origin;
  };
  const Case cases[] = {
      {"https://api.doravin.example", true},
      {"HTTPS://127.0.0.1:8443", true},
      {"https://localhost:1", true},
      {"https://[::1]:65535", true},
      {"https://[::1]", true},
      {"http://127.0.0.1:8443", false},
      {"https://127.0.0.1:8443/", false},
      {"https://127.0.0.1/realms", false},
      {"https://127.0.0.1?x=1", false},
      {"https://127.0.0.1#f", false},
      {"https://user@127.0.0.1", false},
      {"https://127.0.0.1:", false},
      {"https://127.0.0.1:0", false},
      {"https://127.0.0.1:65536", false},
      {"https://127.0.0.1:8a", false},
      {"https://", false},
      {"https://a..b", false},
      {"https://-a.example", false},
      {"https://[::1", false},
      {"https://[::1]x", false},
      {"https://[]", false},
      {" https://a.example", false},
      {"https://a.example ", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(isHttpsOrigin(c.text), c.origin);
  }
}

TEST(EndpointsTest, TheEnvironmentReplacesADefaultOnlyWithAnHttpsOrigin) {
  std::ostringstream output;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(output);
  spdlog::logger logger("cloud-test", sink);
  fyrne::vfs::test::EnvironmentGuard environment;

  environment.set(kCloudApiEndpointVariable, std::nullopt);
  environment.set(kSignInEndpointVariable, std::nullopt);
  Endpoints endpoints = Endpoints::fromEnvironment(logger);
  EXPECT_EQ(endpoints.cloudApi, kDefaultCloudApiEndpoint);
  EXPECT_EQ(endpoints.signIn, kDefaultSignInEndpoint);
  EXPECT_TRUE(output.str().empty());

  environment.set(kCloudApiEndpointVariable, "https://127.0.0.1:4431");
  environment.set(kSignInEndpointVariable, "https://127.0.0.1:4432");
  endpoints = Endpoints::fromEnvironment(logger);
  EXPECT_EQ(endpoints.cloudApi, "https://127.0.0.1:4431");
  EXPECT_EQ(endpoints.signIn, "https://127.0.0.1:4432");
  EXPECT_TRUE(output.str().empty());

  environment.set(kCloudApiEndpointVariable, "http://127.0.0.1:4431");
  environment.set(kSignInEndpointVariable, "https://127.0.0.1:4432/realms");
  endpoints = Endpoints::fromEnvironment(logger);
  EXPECT_EQ(endpoints.cloudApi, kDefaultCloudApiEndpoint);
  EXPECT_EQ(endpoints.signIn, kDefaultSignInEndpoint);
  EXPECT_NE(output.str().find("DORAVIN_CLOUD_API_ENDPOINT is not an https origin"), std::string::npos) << output.str();
  EXPECT_NE(output.str().find("DORAVIN_SIGNIN_ENDPOINT is not an https origin"), std::string::npos) << output.str();
}

}  // namespace
}  // namespace qeth::cloud
