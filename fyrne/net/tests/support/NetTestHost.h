#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Any.h"
#include "fyrne/System.h"
#include "fyrne/detail/ActionState.h"
#include "fyrne/net/HttpRequestProgress.h"
#include "fyrne/net/HttpResponse.h"
#include "fyrne/net/HttpStatusCode.h"
#include "fyrne/net/NetModule.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "support/EnvironmentGuard.h"
#include "support/TestHost.h"

namespace fyrne::net {

// Status codes in test failures by name.
inline void PrintTo(HttpStatusCode code, std::ostream* out) {
  *out << httpStatusToText(code);
}

namespace test {

// A started System with the vfs module (the native file system mounted) and the net module,
// and ways to run the HTTP actions in it. Proxy settings of the environment are cleared, so
// that requests to the loopback servers go straight to them.
class NetActionTest : public fyrne::testing::RuntimeTest {
protected:
  void SetUp() override {
    fyrne::testing::reportAssertionsToStderr();
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      m_proxyEnvironment.set(name, std::nullopt);
    }
    RuntimeTest::SetUp();
    bindTestTypes();
    Result<vfs::VfsModule*> files = host().system().loadModule<vfs::VfsModule>();
    ASSERT_TRUE(files.hasValue());
    (*files)->getVirtualFileSystem()->mount(vfs::NativeFileSystem::instance());
    ASSERT_TRUE(host().system().loadModule<NetModule>().hasValue());
    ASSERT_TRUE(host().system().start().hasValue());
  }

  // Registers types a test needs; runs before the System starts, which freezes the type database.
  virtual void bindTestTypes() {}

  ActionRunner& runner() { return host().runner(); }

  // Runs the action through the runner; the response, or the error.
  template <typename Action>
  Result<HttpResponse> run(const Action& action) {
    Result<Any> result = runner().run(Any(action), EntityId{0});
    if (!result) {
      return result.error();
    }
    std::optional<HttpResponse> response = result->template tryTake<HttpResponse>();
    if (!response) {
      return Error("no HttpResponse");
    }
    return std::move(*response);
  }

  // Runs the action's body in a context of its own, collecting every progress payload; `onProgress`
  // may cancel the run through the state it is given.
  template <typename Action>
  Result<HttpResponse> runCollecting(
      const Action& action, std::vector<HttpRequestProgress>& reports,
      std::function<void(fyrne::detail::ActionState&, const HttpRequestProgress&)> onProgress = {}) {
    fyrne::detail::ActionState state;
    state.runner = &runner();
    ActionContext context(&state, &host().system().storage(), nullptr, EntityId{0}, nullptr,
                          [&](float, const Any& payload) {
                            if (const auto* progress = payload.tryGet<HttpRequestProgress>()) {
                              reports.push_back(*progress);
                              if (onProgress) {
                                onProgress(state, *progress);
                              }
                            }
                          });
    return action(context);
  }

private:
  vfs::test::EnvironmentGuard m_proxyEnvironment;
};

}  // namespace test
}  // namespace fyrne::net
