// The package download step fetching a 256 MiB archive from nginx on loopback (TLS, HTTP/2),
// against a bare libcurl transfer of the same file into a file, measured in the same run. The
// step's descriptor request goes to the fake cloud API on loopback and is part of its time.
//   build/benchmarks/doravin_download_benchmarks
// The counter "ratio" is the step's throughput divided by the bare transfer's, at least 0.8
// wanted; "cpu_ratio" compares the CPU time of the calling thread on each side.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "SmokeRun.h"
#include "Target.h"
#include "TransferComparison.h"
#include "app/actions/tasks/PerformProductTaskDownloadStep.h"
#include "cloud/Endpoints.h"
#include "fyrne/Any.h"
#include "support/FakeCloudApi.h"
#include "support/NginxServer.h"
#include "support/TaskStepSystem.h"
#include "support/TempFolder.h"
#include "support/TestHost.h"

namespace {

constexpr std::size_t kFileSize = 256ULL * 1024 * 1024;
constexpr fyrne::bench::Target kTarget = fyrne::bench::atLeast("ratio", 0.8);

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fake cloud API's answer to the descriptor request of package 1.
nlohmann::json descriptorScenario(const std::string& url) {
  const nlohmann::json descriptor = {{"url", url}, {"size", kFileSize}, {"checksum", ""}};
  const nlohmann::json answer = {{"status", 200}, {"contentType", "application/json"}, {"json", descriptor}};
  return {{"routes", {{"GET /client/api/v4/packages/1/download", nlohmann::json::array({answer})}}}};
}

struct Environment {
  fyrne::net::test::NginxServer nginx{{{"large.zip", kFileSize}}};
  qeth::cloud::test::FakeCloudApi api{descriptorScenario(nginx.url("/files/large.zip"))};
  fyrne::vfs::test::TempFolder folder;
  std::unique_ptr<fyrne::testing::TestHost> host;
  fyrne::EntityId task{0};

  Environment() {
    std::ofstream(folder.native("trusted.pem")) << readText(api.caFile()) << readText(nginx.caFile());
    setenv("SSL_CERT_FILE", folder.native("trusted.pem").c_str(), 1);
    setenv(qeth::cloud::kCloudApiEndpointVariable, api.origin().c_str(), 1);
    setenv(qeth::cloud::kSignInEndpointVariable, api.origin().c_str(), 1);
    host = std::make_unique<fyrne::testing::TestHost>();
    if (fyrne::Result<fyrne::EntityId> started = qeth::app::testing::startTaskStepSystem(host->system())) {
      task = *started;
    }
  }
};

// One run of the step into a destination that does not exist yet.
bool stepTransfer(Environment& env, const std::filesystem::path& target) {
  std::filesystem::remove(target);
  qeth::app::actions::PerformProductTaskDownloadStep step;
  step.packageId = 1;
  step.expectedSize = fyrne::ByteSize(kFileSize);
  step.destinationPath = fyrne::Path(target.string());
  fyrne::Result<fyrne::Any> result = env.host->runner().run(fyrne::Any(step), env.task);
  const auto* progress = result ? result->tryGet<qeth::app::actions::PackageDownloadProgress>() : nullptr;
  return progress != nullptr && progress->downloadedSize.value == kFileSize;
}

void BM_DownloadStepAgainstBareCurl(benchmark::State& state) {
  // Built and torn down here, so that the servers and their files are gone when the run ends.
  Environment env;
  const std::string url = env.nginx.url("/files/large.zip");
  const double ratio = fyrne::bench::compareTransfers(
      state, kFileSize,
      [&] {
        // Both sides write a new file.
        std::filesystem::remove(env.folder.native("bare.zip"));
        return fyrne::bench::bareTransfer(url, env.folder.native("bare.zip"));
      },
      [&] { return stepTransfer(env, env.folder.native("step.zip")); });
  fyrne::bench::checkTarget(state, kTarget, ratio);
}
BENCHMARK(BM_DownloadStepAgainstBareCurl)
    ->UseManualTime()
    ->Iterations(fyrne::bench::iterations(6))
    ->Unit(benchmark::kMillisecond);

}  // namespace
