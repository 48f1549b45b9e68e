#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "TestCertificateAuthority.h"
#include "support/TempFolder.h"
#include "support/TimeScale.h"

namespace fyrne::net::test {

// nginx serving HTTPS with HTTP/2 on 127.0.0.1, with a certificate from a test CA, from a
// generated configuration in a temporary prefix. It serves files of pseudo-random bytes:
//   /files/NAME     the file; Range requests answered with 206
//   /whole/NAME     the file; Range ignored (max_ranges 0), always 200 with all of it
//   /moved/NAME     302 to /files/NAME
//   /to-http/NAME   302 to the plain-http address http://127.0.0.1:<port>/files/NAME
//   /slow/NAME      the file at 2 MiB per second, Range answered with 206; in instrumented builds
//                   that rate divided by the time scale, so that a transfer still outlasts what
//                   the slower program does meanwhile (a pause clicked while it runs)
//   /stall/NAME     the first 256 KiB of the file, then (at 1 byte a second) as good as nothing
//   /crawl/NAME     the file at 4 KiB per second: a transfer of a large file that runs on for as
//                   long as a test looks at it, too fast for any stall detection
//   /paced/NAME     the file at 24 KiB per second, Range answered with 206: a small file (a
//                   preview of a few seconds) that arrives over a second or two, as over a slow
//                   network
// Every request is logged as "<method> <uri> <protocol> <status> <body bytes sent> "<authorization>"
// "<if-range>" "<range>"" (a header the request lacks as "-").
class NginxServer {
public:
  struct GeneratedFile {
    std::string name;
    std::size_t size;
  };

  explicit NginxServer(std::vector<GeneratedFile> files = {{"data.bin", 3 * 1024 * 1024 + 123}})
      : m_ca(m_folder.native()) {
    const std::filesystem::path www = m_folder.native("www/files");
    std::filesystem::create_directories(www);
    std::filesystem::create_directories(m_folder.native("temp"));
    std::mt19937_64 random(0x5eed);
    for (const GeneratedFile& file : files) {
      std::vector<std::uint64_t> words((file.size + 7) / 8);
      for (std::uint64_t& word : words) {
        word = random();
      }
      std::ofstream(www / file.name, std::ios::binary)
          .write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(file.size));
    }
    // nginx cannot listen on port 0: take a port that is free now and try again when another
    // process took it first.
    for (int attempt = 0; attempt < 8 && m_port == 0; ++attempt) {
      start(freePort());
    }
    if (m_port == 0) {
      ADD_FAILURE() << "nginx did not start; see " << m_folder.native("error.log");
    }
  }

  int port() const noexcept { return m_port; }
  // Stops the server: its address then refuses connections.
  void stop() { m_process.reset(); }
  // Starts the server again on its port once it stopped (or was killed), with the same files and
  // certificate, as a server that comes back does; false when it did not come up there.
  bool restart() {
    const int port = m_port;
    m_process.reset();
    m_port = 0;
    // The port may still be held for a moment by the stopped process' sockets.
    for (int attempt = 0; attempt < 8 && m_port == 0; ++attempt) {
      start(port);
      if (m_port == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    if (m_port == 0) {
      m_port = port;
      return false;
    }
    return true;
  }
  pid_t pid() const noexcept { return m_process ? m_process->pid() : -1; }
  // "https://127.0.0.1:<port>" followed by the target.
  std::string url(std::string_view target) const {
    return "https://127.0.0.1:" + std::to_string(m_port) + std::string(target);
  }
  const std::filesystem::path& caFile() const noexcept { return m_ca.caFile(); }
  std::filesystem::path servedFile(std::string_view name) const { return m_folder.native("www/files") / name; }
  std::string content(std::string_view name) const {
    std::ifstream in(servedFile(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The access log's lines so far.
  std::vector<std::string> accessLog() const {
    std::vector<std::string> lines;
    std::ifstream in(m_folder.native("access.log"));
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    return lines;
  }

  // A loopback port that is free now (nothing listens on it).
  static int freePort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port = ntohs(address.sin_port);
    }
    close(probe);
    return port;
  }

private:
  static bool accepts(int port) {
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected = connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(client);
    return connected;
  }

  void writeConfiguration(int port) const {
    const std::string prefix = m_folder.native().string();
    std::ofstream(m_folder.native("nginx.conf"))
        << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
        << "pid " << prefix << "/nginx.pid;\nerror_log " << prefix << "/error.log;\n"
        << "events { worker_connections 256; }\n"
        << "http {\n"
        << "  log_format test '$request_method $request_uri $server_protocol $status $body_bytes_sent \"$http_authorization\" \"$http_if_range\" \"$http_range\"';\n"
        << "  access_log " << prefix << "/access.log test;\n"
        << "  client_body_temp_path " << prefix << "/temp/body;\n"
        << "  proxy_temp_path " << prefix << "/temp/proxy;\n"
        << "  fastcgi_temp_path " << prefix << "/temp/fastcgi;\n"
        << "  uwsgi_temp_path " << prefix << "/temp/uwsgi;\n"
        << "  scgi_temp_path " << prefix << "/temp/scgi;\n"
        << "  default_type application/octet-stream;\n"
        << "  sendfile on;\n"
        << "  server {\n"
        << "    listen 127.0.0.1:" << port << " ssl http2;\n"
        << "    ssl_certificate " << m_ca.certificateFile().string() << ";\n"
        << "    ssl_certificate_key " << m_ca.keyFile().string() << ";\n"
        << "    root " << prefix << "/www;\n"
        << "    location /files/ { }\n"
        << "    location /whole/ { alias " << prefix << "/www/files/; max_ranges 0; }\n"
        << "    location /slow/ { alias " << prefix << "/www/files/; limit_rate "
        << 2 * 1024 * 1024 / fyrne::testing::timeScale() << "; }\n"
        << "    location /stall/ { alias " << prefix << "/www/files/; limit_rate_after 256k; limit_rate 1; }\n"
        << "    location /crawl/ { alias " << prefix << "/www/files/; limit_rate 4k; }\n"
        << "    location /paced/ { alias " << prefix << "/www/files/; limit_rate 24k; }\n"
        << "    location /moved/ { rewrite ^/moved/(.*)$ /files/$1 redirect; }\n"
        << "    location /to-http/ { rewrite ^/to-http/(.*)$ http://127.0.0.1:" << port << "/files/$1 redirect; }\n"
        << "  }\n"
        << "}\n";
  }

  void start(int port) {
    if (port == 0) {
      return;
    }
    writeConfiguration(port);
    const std::string prefix = m_folder.native().string();
    m_process = std::make_unique<ChildProcess>(std::vector<std::string>{
        "/usr/sbin/nginx", "-p", prefix, "-e", prefix + "/error.log", "-c", prefix + "/nginx.conf"});
    const auto deadline = std::chrono::steady_clock::now() + fyrne::testing::scaledLimit(std::chrono::seconds(20));
    while (std::chrono::steady_clock::now() < deadline) {
      if (!m_process->running()) {
        m_process.reset();  // the port was taken, or the configuration refused
        return;
      }
      if (accepts(port)) {
        m_port = port;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_process.reset();
  }

  vfs::test::TempFolder m_folder;
  TestCertificateAuthority m_ca;
  std::unique_ptr<ChildProcess> m_process;
  int m_port = 0;
};

}  // namespace fyrne::net::test
