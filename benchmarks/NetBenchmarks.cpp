// HttpGet of a large file from nginx on loopback into a destination file, against a bare
// libcurl easy transfer of the same file written with fwrite, measured in the same run.
//   build/benchmarks/fyrne_net_benchmarks
// The counter "ratio" is the action's throughput divided by the bare transfer's.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "fyrne/Any.h"
#include "fyrne/System.h"
#include "fyrne/net/HttpResponse.h"
#include "fyrne/net/NetModule.h"
#include "fyrne/net/actions/HttpGet.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "support/NginxServer.h"
#include "support/TestHost.h"

namespace {

using namespace fyrne;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFileSize = 256ULL * 1024 * 1024;

struct Environment {
  net::test::NginxServer nginx{{{"large.bin", kFileSize}}};
  vfs::test::TempFolder folder;
  std::unique_ptr<fyrne::testing::TestHost> host;

  Environment() {
    setenv("SSL_CERT_FILE", nginx.caFile().c_str(), 1);
    host = std::make_unique<fyrne::testing::TestHost>();
    Result<vfs::VfsModule*> files = host->system().loadModule<vfs::VfsModule>();
    if (files) {
      (*files)->getVirtualFileSystem()->mount(vfs::NativeFileSystem::instance());
    }
    static_cast<void>(host->system().loadModule<net::NetModule>());
    static_cast<void>(host->system().start());
  }
};

Environment& environment() {
  static Environment instance;
  return instance;
}

// Seconds for a bare libcurl transfer of `url` written with fwrite; negative on failure.
double bareTransfer(const std::string& url, const std::filesystem::path& target) {
  std::FILE* file = std::fopen(target.c_str(), "wb");
  if (file == nullptr) {
    return -1.0;
  }
  const auto start = Clock::now();
  CURL* handle = curl_easy_init();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_CAINFO, std::getenv("SSL_CERT_FILE"));
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(out));
  });
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, file);
  const CURLcode code = curl_easy_perform(handle);
  curl_easy_cleanup(handle);
  std::fclose(file);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return code == CURLE_OK ? seconds : -1.0;
}

// Seconds for the HttpGet action; negative on failure.
double actionTransfer(const std::string& url, const std::filesystem::path& target) {
  net::actions::HttpGet get;
  get.url = url;
  get.destFilePath = Path(target.string());
  get.allowOverwrite = true;
  const auto start = Clock::now();
  Result<Any> result = environment().host->runner().run(Any(get), EntityId{0});
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const net::HttpResponse* response = result ? result->tryGet<net::HttpResponse>() : nullptr;
  return response != nullptr && response->downloadedSize.value == kFileSize ? seconds : -1.0;
}

void BM_HttpGetIntoFileAgainstBareCurl(benchmark::State& state) {
  Environment& env = environment();
  const std::string url = env.nginx.url("/files/large.bin");
  double bareTotal = 0.0;
  double actionTotal = 0.0;
  bool alternate = false;
  for (auto _ : state) {
    // Alternate the order so neither side always runs on a warmer cache.
    double bare = 0.0;
    double action = 0.0;
    if (alternate) {
      action = actionTransfer(url, env.folder.native("action.bin"));
      bare = bareTransfer(url, env.folder.native("bare.bin"));
    } else {
      bare = bareTransfer(url, env.folder.native("bare.bin"));
      action = actionTransfer(url, env.folder.native("action.bin"));
    }
    alternate = !alternate;
    if (bare < 0.0 || action < 0.0) {
      state.SkipWithError("a transfer failed");
      return;
    }
    bareTotal += bare;
    actionTotal += action;
    state.SetIterationTime(action);
  }
  const double mebibytes = static_cast<double>(kFileSize) * static_cast<double>(state.iterations()) / (1024.0 * 1024.0);
  state.counters["ratio"] = bareTotal / actionTotal;
  state.counters["action_MiBps"] = mebibytes / actionTotal;
  state.counters["bare_MiBps"] = mebibytes / bareTotal;
}
BENCHMARK(BM_HttpGetIntoFileAgainstBareCurl)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace
