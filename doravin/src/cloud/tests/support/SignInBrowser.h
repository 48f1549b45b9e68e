#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/ChildProcess.h"

namespace qeth::cloud::test {

// Signs in on the test sign-in server the way a user's browser would: browser.py opens
// `authorizationUrl` trusting only the CA in `caFile`, logs in and consents (or, with `cancel`,
// cancels), and stops at the redirect to the application's scheme. Returns that address; empty
// when the browser did not get there.
inline std::string signInWithBrowser(const std::filesystem::path& caFile, std::string_view authorizationUrl,
                                     bool cancel = false) {
  std::vector<std::string> arguments = {"/usr/bin/python3",
                                        std::string(FYRNE_SOURCE_DIR) + "/doravin/src/cloud/tests/support/browser.py",
                                        "--ca", caFile.string()};
  if (cancel) {
    arguments.emplace_back("--cancel");
  }
  arguments.emplace_back(authorizationUrl);
  fyrne::net::test::ChildProcess browser(arguments);
  return browser.readLine(std::chrono::seconds(30));
}

}  // namespace qeth::cloud::test
