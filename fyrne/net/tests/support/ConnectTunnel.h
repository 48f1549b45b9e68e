#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "support/TempFolder.h"

namespace fyrne::net::test {

// The CONNECT-only proxy connect_tunnel.py on 127.0.0.1, on a port the system picked. Its own
// answer carries the header "Proxy-Agent: connect-tunnel".
class ConnectTunnel {
public:
  ConnectTunnel()
      : m_log(m_folder.native("targets.log").string()),
        m_process({"/usr/bin/python3", supportScript("connect_tunnel.py"), m_log}) {
    m_port = readAnnouncedPort(m_process);
  }

  int port() const noexcept { return m_port; }
  // The address to give as a proxy.
  std::string proxyUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
  // The "host:port" of every CONNECT served so far.
  std::vector<std::string> targets() const {
    std::vector<std::string> lines;
    std::ifstream in(m_log);
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    return lines;
  }

private:
  vfs::test::TempFolder m_folder;
  std::string m_log;
  ChildProcess m_process;
  int m_port = 0;
};

}  // namespace fyrne::net::test
