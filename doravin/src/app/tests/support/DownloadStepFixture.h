#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/actions/tasks/PerformProductTaskDownloadStep.h"
#include "cloud/Endpoints.h"
#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Any.h"
#include "fyrne/detail/ActionState.h"
#include "fyrne/platform/VolumeSpace.h"
#include "support/ChildProcess.h"
#include "support/EnvironmentGuard.h"
#include "support/FakeCloudApi.h"
#include "support/NginxServer.h"
#include "support/TaskStepRun.h"
#include "support/TaskStepSystem.h"
#include "support/TempFolder.h"
#include "support/TestHost.h"
#include "support/TimeScale.h"

namespace qeth::app::testing {

// One request as nginx logged it.
struct LoggedRequest {
  std::string uri;
  int status = 0;
  std::string range;             // the request's Range header; "-" without one
  unsigned long long bytes = 0;  // of the body sent, also when the client went away during it
  std::string ifRange = {};      // its If-Range header as nginx logs it (a quote as \x22); "-" without one
};

// A TCP proxy on loopback in front of a port that cuts every connection after a number of bytes
// sent back to the client, drawn from [minBytes, maxBytes] by a generator with the seed
// (cutting_proxy.py). Stopped by its process id when the object goes.
class CuttingProxy {
public:
  CuttingProxy(int targetPort, unsigned seed, long long minBytes, long long maxBytes)
      : m_process(std::vector<std::string>{
            "/usr/bin/python3", std::string(FYRNE_SOURCE_DIR) + "/doravin/src/app/tests/support/cutting_proxy.py",
            "--target", std::to_string(targetPort), "--seed", std::to_string(seed), "--min",
            std::to_string(minBytes), "--max", std::to_string(maxBytes)}),
        m_port(fyrne::net::test::readAnnouncedPort(m_process)) {}

  int port() const noexcept { return m_port; }
  std::string url(std::string_view target) const {
    return "https://127.0.0.1:" + std::to_string(m_port) + std::string(target);
  }

private:
  fyrne::net::test::ChildProcess m_process;
  int m_port;
};

// A started System with the cloud module, whose cloud API is the fake one answering the
// download descriptors of the packages a test names, and a product task entity; archives are
// served by nginx on loopback. The step runs in a context of the test's own, which collects
// every progress report.
class DownloadStepTest : public fyrne::testing::RuntimeTest {
protected:
  // What the fake cloud API answers for the descriptor of one package.
  struct Descriptor {
    long long packageId;
    std::string url;
    long long size;
  };

  using Report = StepReport<actions::PackageDownloadProgress>;

  void SetUp() override {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      m_environment.set(name, std::nullopt);
    }
    RuntimeTest::SetUp();
  }

  void TearDown() override {
    fyrne::platform::clearVolumeSpaceForTesting();
    actions::clearDownloadStepClockForTesting();
    RuntimeTest::TearDown();
  }

  void startNginx(std::vector<fyrne::net::test::NginxServer::GeneratedFile> files) {
    m_nginx = std::make_unique<fyrne::net::test::NginxServer>(std::move(files));
  }

  // Starts the fake cloud API with the descriptors, trusts its CA and nginx's, and starts the
  // System (with what `loadFurther` loads) with the task entity.
  void startSystem(const std::vector<Descriptor>& descriptors,
                   const std::function<fyrne::Result<fyrne::Nothing>(fyrne::System&)>& loadFurther = {}) {
    nlohmann::json routes = nlohmann::json::object();
    for (const Descriptor& d : descriptors) {
      routes["GET " + descriptorPath(d.packageId)] = nlohmann::json::array(
          {{{"status", 200},
            {"contentType", "application/json"},
            {"json", {{"url", d.url}, {"size", d.size}, {"checksum", "not checked"}}}}});
    }
    m_api = std::make_unique<cloud::test::FakeCloudApi>(nlohmann::json{{"routes", routes}});
    const std::filesystem::path bundle = m_servers.native("trusted.pem");
    {
      std::ofstream out(bundle);
      out << readText(m_api->caFile()) << readText(m_nginx->caFile());
    }
    m_environment.set("SSL_CERT_FILE", bundle.string());
    m_environment.set(cloud::kCloudApiEndpointVariable, m_api->origin());
    m_environment.set(cloud::kSignInEndpointVariable, m_api->origin());
    fyrne::Result<fyrne::EntityId> task = startTaskStepSystem(host().system(), loadFurther);
    ASSERT_TRUE(task) << task.error().message();
    m_task = *task;
  }

  static std::string descriptorPath(long long packageId) {
    return "/client/api/v4/packages/" + std::to_string(packageId) + "/download";
  }

  fyrne::Storage& storage() { return host().system().storage(); }

  // Runs the step's body on the task entity, collecting its reports; `onReport` may stop the run
  // through the state it is given.
  fyrne::Result<actions::PackageDownloadProgress> runStep(
      const actions::PerformProductTaskDownloadStep& step, std::vector<Report>& reports,
      std::function<void(fyrne::detail::ActionState&, const Report&)> onReport = {}) {
    return runTaskStep(host().runner(), storage(), m_task, step, reports, onReport);
  }

  actions::PerformProductTaskDownloadStep makeStep(long long packageId, unsigned long long size,
                                                   std::string_view file) const {
    actions::PerformProductTaskDownloadStep step;
    step.packageId = packageId;
    step.expectedSize = fyrne::ByteSize(size);
    step.destinationPath = m_folder.path(file);
    return step;
  }

  // nginx's requests so far, oldest first.
  std::vector<LoggedRequest> loggedRequests() const {
    std::vector<LoggedRequest> requests;
    for (const std::string& line : m_nginx->accessLog()) {
      // "<method> <uri> <protocol> <status> <body bytes> "<authorization>" "<if-range>" "<range>""
      LoggedRequest request;
      const std::size_t uriStart = line.find(' ') + 1;
      const std::size_t uriEnd = line.find(' ', uriStart);
      const std::size_t statusStart = line.find(' ', uriEnd + 1) + 1;
      request.uri = line.substr(uriStart, uriEnd - uriStart);
      request.status = std::stoi(line.substr(statusStart, 3));
      request.bytes = std::stoull(line.substr(statusStart + 4));
      const std::size_t rangeEnd = line.rfind('"');
      const std::size_t rangeStart = line.rfind('"', rangeEnd - 1) + 1;
      request.range = line.substr(rangeStart, rangeEnd - rangeStart);
      const std::size_t ifRangeEnd = line.rfind('"', rangeStart - 3);
      const std::size_t ifRangeStart = line.rfind('"', ifRangeEnd - 1) + 1;
      request.ifRange = line.substr(ifRangeStart, ifRangeEnd - ifRangeStart);
      requests.push_back(std::move(request));
    }
    return requests;
  }

  // nginx logs a request once its answer has gone out, which can be after the client saw its
  // end: waits until `count` requests are logged (or a generous limit passed).
  std::vector<LoggedRequest> waitForLoggedRequests(std::size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + fyrne::testing::scaledLimit(std::chrono::seconds(10));
    std::vector<LoggedRequest> requests = loggedRequests();
    while (requests.size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      requests = loggedRequests();
    }
    return requests;
  }

  std::optional<std::string> readFile(std::string_view file) const {
    if (!std::filesystem::exists(m_folder.native(file))) {
      return std::nullopt;
    }
    return readText(m_folder.native(file));
  }

  static std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fyrne::vfs::test::EnvironmentGuard m_environment;
  fyrne::vfs::test::TempFolder m_servers;
  fyrne::vfs::test::TempFolder m_folder;
  std::unique_ptr<fyrne::net::test::NginxServer> m_nginx;
  std::unique_ptr<cloud::test::FakeCloudApi> m_api;
  fyrne::EntityId m_task{0};
};

}  // namespace qeth::app::testing
