// Every test process of this program runs on an X server of its own: the program's windows, its
// pointer and its later instances must not meet the windows of the GUI tests that run beside it
// on a shared server. The server (Xvfb) picks a free display number itself and announces it on
// its standard output (-displayfd 1); it stops with the process. It does not reset when its last
// client leaves (-noreset): a test that restarts the program would otherwise connect while the
// server resets and fail to open the display, which a loaded machine makes likely.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "support/ChildProcess.h"

namespace qeth::program::testing {
namespace {

class OwnDisplay : public ::testing::Environment {
public:
  void SetUp() override {
    m_server = std::make_unique<fyrne::net::test::ChildProcess>(std::vector<std::string>{
        "/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"});
    const std::string number = m_server->readLine();
    ASSERT_FALSE(number.empty()) << "Xvfb announced no display";
    setenv("DISPLAY", (":" + number).c_str(), 1);
  }

  void TearDown() override { m_server.reset(); }

private:
  std::unique_ptr<fyrne::net::test::ChildProcess> m_server;
};

[[maybe_unused]] ::testing::Environment* const kOwnDisplay = ::testing::AddGlobalTestEnvironment(new OwnDisplay);

}  // namespace
}  // namespace qeth::program::testing
