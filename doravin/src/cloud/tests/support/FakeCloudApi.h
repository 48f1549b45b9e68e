#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/TestCertificateAuthority.h"
#include "support/TimeScale.h"

namespace qeth::cloud::test {

// One answer of the stand-in. A route's answers form an array, written json::array({answer}): a
// braced {answer} given to a json is the answer itself under Clang before 20, an array under GCC.
inline nlohmann::json jsonAnswer(int status, const nlohmann::json& body) {
  return {{"status", status}, {"contentType", "application/json"}, {"json", body}};
}

// The stand-in for the cloud API: fake_cloud_api.py serving HTTPS with a certificate of a test CA
// on 127.0.0.1, on a port the system picks, answering from the scenario it was started with (the
// script lists the scenario's keys). It logs every request it receives; requests() reads the log.
// Stopped by its process id when the object goes.
class FakeCloudApi {
public:
  explicit FakeCloudApi(const nlohmann::json& scenario) : m_ca(m_folder.native()) {
    std::filesystem::create_directory(m_folder.native("control"));
    std::ofstream(m_folder.native("scenario.json")) << scenario.dump();
    m_process = std::make_unique<fyrne::net::test::ChildProcess>(std::vector<std::string>{
        "/usr/bin/python3",
        std::string(FYRNE_SOURCE_DIR) + "/doravin/src/cloud/tests/support/fake_cloud_api.py",
        "--cert", m_ca.certificateFile().string(),
        "--key", m_ca.keyFile().string(),
        "--scenario", m_folder.native("scenario.json").string(),
        "--log", m_folder.native("requests.jsonl").string(),
        "--control", m_folder.native("control").string(),
    });
    m_port = fyrne::net::test::readAnnouncedPort(*m_process);
  }

  int port() const noexcept { return m_port; }
  pid_t pid() const noexcept { return m_process->pid(); }
  // "https://127.0.0.1:<port>": what the endpoints name.
  std::string origin() const { return "https://127.0.0.1:" + std::to_string(m_port); }
  // The CA that signed the server's certificate; clients trust it through SSL_CERT_FILE.
  const std::filesystem::path& caFile() const noexcept { return m_ca.caFile(); }

  // The requests received so far, oldest first: {"method", "path", "query", "headers", "body"}.
  std::vector<nlohmann::json> requests() const {
    std::vector<nlohmann::json> lines;
    std::ifstream in(m_folder.native("requests.jsonl"));
    for (std::string line; std::getline(in, line);) {
      lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
  }

  // The received requests to one path.
  std::vector<nlohmann::json> requestsTo(std::string_view path) const {
    std::vector<nlohmann::json> selected;
    for (nlohmann::json& request : requests()) {
      if (request.at("path") == path) {
        selected.push_back(std::move(request));
      }
    }
    return selected;
  }

  // Waits until `count` requests have arrived; false when they have not after a generous limit.
  bool waitForRequests(std::size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + fyrne::testing::scaledLimit(std::chrono::seconds(30));
    while (requests().size() < count) {
      if (std::chrono::steady_clock::now() > deadline) {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Lets the answers that wait for `name` go; also turns on the cases whose "control" is `name`.
  void release(std::string_view name) const { std::ofstream(m_folder.native("control") / name) << "go"; }
  // Turns off the cases whose "control" is `name`.
  void withdraw(std::string_view name) const { std::filesystem::remove(m_folder.native("control") / name); }

  void stop() { m_process->stop(); }

private:
  fyrne::vfs::test::TempFolder m_folder;
  fyrne::net::test::TestCertificateAuthority m_ca;
  std::unique_ptr<fyrne::net::test::ChildProcess> m_process;
  int m_port = 0;
};

}  // namespace qeth::cloud::test
