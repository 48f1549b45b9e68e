#pragma once

// Timing of a transfer against a bare libcurl easy transfer of the same file in the same run,
// shared by the benchmarks that download from nginx on loopback.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fyrne::bench {

// Wall and CPU seconds of one transfer.
struct Timing {
  double seconds = -1.0;
  double cpuSeconds = 0.0;
};

// CPU seconds the calling thread has used; every transfer runs on it.
inline double threadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs `transfer` (returning whether it succeeded) and measures it.
template <typename Transfer>
Timing measure(Transfer&& transfer) {
  const double cpuStart = threadCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const bool succeeded = transfer();
  Timing timing;
  timing.cpuSeconds = threadCpuSeconds() - cpuStart;
  if (succeeded) {
    timing.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return timing;
}

// A bare libcurl transfer of `url` written with fwrite, trusting the file SSL_CERT_FILE names.
inline bool bareTransfer(const std::string& url, const std::filesystem::path& target) {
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

// Runs both transfers of `bytes` each in every iteration and reports ours against the bare one:
// "ratio" is the bare time divided by ours (our share of the bare throughput), "cpu_ratio" the
// same for the calling thread's CPU time. Returns "ratio" (0 when a transfer failed).
template <typename Bare, typename Ours>
double compareTransfers(benchmark::State& state, std::size_t bytes, Bare&& runBare, Ours&& runOurs) {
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
      return 0.0;
    }
    bareTotal.seconds += bare.seconds;
    bareTotal.cpuSeconds += bare.cpuSeconds;
    oursTotal.seconds += ours.seconds;
    oursTotal.cpuSeconds += ours.cpuSeconds;
    state.SetIterationTime(ours.seconds);
  }
  const double mebibytes = static_cast<double>(bytes) * static_cast<double>(state.iterations()) / (1024.0 * 1024.0);
  state.counters["ratio"] = bareTotal.seconds / oursTotal.seconds;
  state.counters["cpu_ratio"] = bareTotal.cpuSeconds / oursTotal.cpuSeconds;
  state.counters["ours_MiBps"] = mebibytes / oursTotal.seconds;
  state.counters["bare_MiBps"] = mebibytes / bareTotal.seconds;
  return bareTotal.seconds / oursTotal.seconds;
}

}  // namespace fyrne::bench
