#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace qeth::program::testing {

// A TCP relay on 127.0.0.1 in front of another loopback port (cutting_proxy.py without a cut), so that a service
// can vanish and come back at one address: stop() ends the relay (connections are refused),
// start() opens it again on the port it had. Stopped by its process id when the object goes.
class LoopbackRelay {
public:
  explicit LoopbackRelay(int target) : m_target(target) { start(); }

  int port() const noexcept { return m_port; }
  std::string origin() const { return "https://127.0.0.1:" + std::to_string(m_port); }
  bool running() const noexcept { return m_process != nullptr; }

  void stop() { m_process.reset(); }
  // Starts the relay (again), on its former port when it had one; false when it did not listen.
  bool start() {
    m_process = std::make_unique<fyrne::net::test::ChildProcess>(std::vector<std::string>{
        "/usr/bin/python3", std::string(FYRNE_SOURCE_DIR) + "/doravin/src/app/tests/support/cutting_proxy.py",
        "--target", std::to_string(m_target), "--port", std::to_string(m_port)});
    const int port = fyrne::net::test::readAnnouncedPort(*m_process);
    if (port == 0 || (m_port != 0 && port != m_port)) {
      m_process.reset();
      return false;
    }
    m_port = port;
    return true;
  }

private:
  int m_target;
  int m_port = 0;
  std::unique_ptr<fyrne::net::test::ChildProcess> m_process;
};

}  // namespace qeth::program::testing
