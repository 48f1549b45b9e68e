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
#include "SmokeRun.h"
#include "TransferComparison.h"

namespace {

using namespace fyrne;
using bench::compareTransfers;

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

void BM_HttpGetIntoFileAgainstBareCurl(benchmark::State& state) {
  // Built and torn down here, so that the server and its files are gone when the run ends.
  Environment env;
  const std::string url = env.nginx.url("/files/large.bin");
  compareTransfers(
      state, kFileSize, [&] { return bench::bareTransfer(url, env.folder.native("bare.bin")); },
      [&] { return actionTransfer(env, url, env.folder.native("action.bin")); });
}
BENCHMARK(BM_HttpGetIntoFileAgainstBareCurl)->UseManualTime()->Iterations(fyrne::bench::iterations(6))->Unit(benchmark::kMillisecond);

void BM_HttpInputStreamAgainstBareCurl(benchmark::State& state) {
  Environment env;
  const std::string url = env.nginx.url("/files/large.bin");
  std::string bareMemory;
  std::string streamMemory;
  bareMemory.reserve(kFileSize);
  streamMemory.reserve(kFileSize);
  compareTransfers(
      state, kFileSize, [&] { return bareTransferIntoMemory(url, bareMemory); }, [&] { return streamIntoMemory(url, streamMemory); });
}
BENCHMARK(BM_HttpInputStreamAgainstBareCurl)->UseManualTime()->Iterations(fyrne::bench::iterations(6))->Unit(benchmark::kMillisecond);

}  // namespace
