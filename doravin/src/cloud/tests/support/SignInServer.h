#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/TestCertificateAuthority.h"

namespace qeth::cloud::test {

// The OpenID Connect sign-in server of the tests: oidc-provider under Node.js, serving HTTPS
// with a certificate of a test CA on 127.0.0.1, on a port the system picks, under the issuer
// "https://127.0.0.1:<port>/realms/Brenthaval". It knows one public client "client-app" with the
// redirect URI "Brenthaval-Doravin://authentication" and the extra ones given. Stopped by its
// process id when the fixture ends or through stop().
class SignInServer {
public:
  struct Options {
    int accessTokenLifetimeSeconds = 3600;
    std::vector<std::string> redirectUris;
  };

  SignInServer() : SignInServer(Options{}) {}
  explicit SignInServer(const Options& options) : m_ca(m_folder.native()) {
    std::vector<std::string> arguments = {
        QETH_NODE_EXECUTABLE,
        std::string(FYRNE_SOURCE_DIR) + "/doravin/src/cloud/tests/support/signin-server/server.mjs",
        "--modules", QETH_SIGNIN_SERVER_MODULES,
        "--cert", m_ca.certificateFile().string(),
        "--key", m_ca.keyFile().string(),
        "--log", logFile().string(),
        "--access-token-ttl", std::to_string(options.accessTokenLifetimeSeconds),
    };
    for (const std::string& uri : options.redirectUris) {
      arguments.insert(arguments.end(), {"--redirect-uri", uri});
    }
    m_process = std::make_unique<fyrne::net::test::ChildProcess>(arguments);
    m_port = fyrne::net::test::readAnnouncedPort(*m_process);
  }

  int port() const noexcept { return m_port; }
  pid_t pid() const noexcept { return m_process->pid(); }
  // "https://127.0.0.1:<port>": the sign-in server's origin, what the sign-in endpoint names.
  std::string origin() const { return "https://127.0.0.1:" + std::to_string(m_port); }
  std::string issuer() const { return origin() + "/realms/Brenthaval"; }
  const std::filesystem::path& caFile() const noexcept { return m_ca.caFile(); }

  // The server's log so far: one JSON object a line for every token request (grant type,
  // outcome) and logout (outcome).
  std::vector<std::string> log() const {
    std::vector<std::string> lines;
    std::ifstream in(logFile());
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    return lines;
  }

  void stop() { m_process->stop(); }

private:
  std::filesystem::path logFile() const { return m_folder.native("server.log"); }

  fyrne::vfs::test::TempFolder m_folder;
  fyrne::net::test::TestCertificateAuthority m_ca;
  std::unique_ptr<fyrne::net::test::ChildProcess> m_process;
  int m_port = 0;
};

}  // namespace qeth::cloud::test
