// Transfers of a large file from nginx on loopback, each against a bare libcurl easy transfer
// of the same file measured in the same run: HttpGet into a destination file (the bare side
// writes with fwrite), and the HTTP input stream read in 64 KiB pieces into memory (the bare
// side appends to memory).
//   build/benchmarks/fyrne_net_benchmarks
// The counter "ratio" is the action's throughput divided by the bare transfer's; "cpu_ratio"
// compares the CPU time the calling thread spent on each side, which a busy machine disturbs less.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <istream>
#include <memory>
#include <string>

#include "fyrne/Any.h"
#include "fyrne/System.h"
#include "fyrne/net/HttpInputStream.h"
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

// Wall and CPU seconds of one transfer.
struct Timing {
  double seconds = -1.0;
  double cpuSeconds = 0.0;
};

// CPU seconds the calling thread has used; every transfer runs on it.
double threadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs `transfer` (returning whether it succeeded) and measures it.
template <typename Transfer>
Timing measure(Transfer&& transfer) {
  const double cpuStart = threadCpuSeconds();
  const auto start = Clock::now();
  const bool succeeded = transfer();
  Timing timing;
  timing.cpuSeconds = threadCpuSeconds() - cpuStart;
  if (succeeded) {
    timing.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  return timing;
}

// A bare libcurl easy transfer of `url` into memory.
bool bareTransferIntoMemory(const std::string& url, std::string& memory) {
  memory.clear();
  CURL* handle = curl_easy_init();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_CAINFO, std::getenv("SSL_CERT_FILE"));
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, +[](char* data, size_t, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, count);
    return count;
  });
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &memory);
  const CURLcode code = curl_easy_perform(handle);
  curl_easy_cleanup(handle);
  return code == CURLE_OK && memory.size() == kFileSize;
}

// The input stream, read in 64 KiB pieces into memory.
bool streamIntoMemory(const std::string& url, std::string& memory) {
  constexpr std::size_t kPiece = 64 * 1024;
  memory.clear();
  std::unique_ptr<std::istream> stream = net::makeHttpInputStream(url);
  std::string piece(kPiece, '\0');
  while (*stream) {
    stream->read(piece.data(), kPiece);
    memory.append(piece.data(), static_cast<std::size_t>(stream->gcount()));
  }
  return !stream->bad() && memory.size() == kFileSize;
}

// A bare libcurl transfer of `url` written with fwrite.
bool bareTransfer(const std::string& url, const std::filesystem::path& target) {
  std::FILE* file = std::fopen(target.c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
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
  return std::fclose(file) == 0 && code == CURLE_OK;
}

// The HttpGet action.
bool actionTransfer(Environment& env, const std::string& url, const std::filesystem::path& target) {
  net::actions::HttpGet get;
  get.url = url;
  get.destFilePath = Path(target.string());
  get.allowOverwrite = true;
  Result<Any> result = env.host->runner().run(Any(get), EntityId{0});
  const net::HttpResponse* response = result ? result->tryGet<net::HttpResponse>() : nullptr;
  return response != nullptr && response->downloadedSize.value == kFileSize;
}

// Runs both transfers in every iteration and reports ours against the bare one: "ratio" is
// the bare time divided by ours (our share of the bare throughput), "cpu_ratio" the same for
// the calling thread's CPU time.
template <typename Bare, typename Ours>
void compareTransfers(benchmark::State& state, Bare&& runBare, Ours&& runOurs) {
  Timing bareTotal{0.0, 0.0};
  Timing oursTotal{0.0, 0.0};
  bool alternate = false;
  for (auto _ : state) {
    // Alternate the order so neither side always runs on a warmer cache.
    Timing bare;
    Timing ours;
    if (alternate) {
      ours = measure(runOurs);
      bare = measure(runBare);
    } else {
      bare = measure(runBare);
      ours = measure(runOurs);
    }
    alternate = !alternate;
    if (bare.seconds < 0.0 || ours.seconds < 0.0) {
      state.SkipWithError("a transfer failed");
      return;
    }
    bareTotal.seconds += bare.seconds;
    bareTotal.cpuSeconds += bare.cpuSeconds;
    oursTotal.seconds += ours.seconds;
    oursTotal.cpuSeconds += ours.cpuSeconds;
    state.SetIterationTime(ours.seconds);
  }
  const double mebibytes = static_cast<double>(kFileSize) * static_cast<double>(state.iterations()) / (1024.0 * 1024.0);
  state.counters["ratio"] = bareTotal.seconds / oursTotal.seconds;
  state.counters["cpu_ratio"] = bareTotal.cpuSeconds / oursTotal.cpuSeconds;
  state.counters["ours_MiBps"] = mebibytes / oursTotal.seconds;
  state.counters["bare_MiBps"] = mebibytes / bareTotal.seconds;
}

void BM_HttpGetIntoFileAgainstBareCurl(benchmark::State& state) {
  // Built and torn down here, so that the server and its files are gone when the run ends.
  Environment env;
  const std::string url = env.nginx.url("/files/large.bin");
  compareTransfers(
      state, [&] { return bareTransfer(url, env.folder.native("bare.bin")); },
      [&] { return actionTransfer(env, url, env.folder.native("action.bin")); });
}
BENCHMARK(BM_HttpGetIntoFileAgainstBareCurl)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

void BM_HttpInputStreamAgainstBareCurl(benchmark::State& state) {
  Environment env;
  const std::string url = env.nginx.url("/files/large.bin");
  std::string bareMemory;
  std::string streamMemory;
  bareMemory.reserve(kFileSize);
  streamMemory.reserve(kFileSize);
  compareTransfers(
      state, [&] { return bareTransferIntoMemory(url, bareMemory); }, [&] { return streamIntoMemory(url, streamMemory); });
}
BENCHMARK(BM_HttpInputStreamAgainstBareCurl)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace
