#pragma once

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ChildProcess.h"

namespace fyrne::net::test {

// One request as the loopback server received it.
struct RecordedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
  std::string rawHeaders;  // the header lines byte for byte, after the request line
  std::string body;

  // The value of the first header of that name (any letter case).
  std::optional<std::string> header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
      if (key.size() == name.size() &&
          std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
        return value;
      }
    }
    return std::nullopt;
  }
};

// The scripted HTTP/1.1 server loopback_server.py on 127.0.0.1, on a port the system picked;
// its routes are listed in the script. Stopped by its process id when the object goes.
class LoopbackHttpServer {
public:
  LoopbackHttpServer() : m_process({"/usr/bin/python3", supportScript("loopback_server.py")}) {
    m_port = readAnnouncedPort(m_process);
  }

  int port() const noexcept { return m_port; }
  pid_t pid() const noexcept { return m_process.pid(); }
  // "http://127.0.0.1:<port>" followed by the target.
  std::string url(std::string_view target) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(target);
  }

  // The requests recorded since the start or the last clearRecords().
  std::vector<RecordedRequest> records() const {
    std::vector<RecordedRequest> result;
    const std::string text = fetch("GET");
    const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) {
      ADD_FAILURE() << "the loopback server returned no record list";
      return result;
    }
    for (const nlohmann::json& entry : list) {
      RecordedRequest request;
      request.method = entry.at("method").get<std::string>();
      request.target = entry.at("target").get<std::string>();
      for (const nlohmann::json& header : entry.at("headers")) {
        request.headers.emplace_back(header.at(0).get<std::string>(), header.at(1).get<std::string>());
      }
      request.rawHeaders = fromHex(entry.at("rawHeaders").get<std::string>());
      request.body = fromHex(entry.at("body").get<std::string>());
      result.push_back(std::move(request));
    }
    return result;
  }
  void clearRecords() const { fetch("DELETE"); }

  // Byte i of the bodies the server generates.
  static char patternByte(std::size_t i) { return static_cast<char>((i * 7 + 3) % 251); }
  static std::string pattern(std::size_t start, std::size_t count) {
    std::string bytes;
    bytes.reserve(count);
    for (std::size_t i = start; i < start + count; ++i) {
      bytes.push_back(patternByte(i));
    }
    return bytes;
  }

private:
  static std::string fromHex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
  }

  std::string fetch(const char* method) const {
    std::string text;
    CURL* handle = curl_easy_init();
    const std::string address = url("/_records");
    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method);
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, +[](char* data, size_t, size_t count, void* out) {
      static_cast<std::string*>(out)->append(data, count);
      return count;
    });
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &text);
    const CURLcode code = curl_easy_perform(handle);
    curl_easy_cleanup(handle);
    EXPECT_EQ(code, CURLE_OK) << "reading the loopback server's records";
    return text;
  }

  ChildProcess m_process;
  int m_port = 0;
};

}  // namespace fyrne::net::test
