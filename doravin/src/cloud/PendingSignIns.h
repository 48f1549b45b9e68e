#pragma once

#include <spdlog/fwd.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qeth::cloud {

// What an accepted sign-in redirect hands the application: the partner alias of that sign-in and
// either the authorisation code or the error the sign-in server sent back.
struct SignInRedirect {
  std::string alias;
  std::optional<std::string> code;
  std::optional<std::string> error;
  // The server's words on its error ("error_description", cut to serverWords); none without.
  std::optional<std::string> errorDescription;
};

// What the code grant sends along with a code that an accepted redirect delivered.
struct CodeGrant {
  std::string verifier;
  std::string redirectUri;
  std::string alias;
};

// The sign-ins that were started and await the browser's redirect to the application, kept only
// in memory: at most kCapacity at once (the oldest is dropped), each for kLifetime. A redirect is
// accepted only with the state of one of them, compared in constant time, and only once.
class PendingSignIns {
public:
  using Clock = std::chrono::steady_clock;
  using RedirectHandler = std::function<void(const SignInRedirect&)>;
  static constexpr std::size_t kCapacity = 8;
  static constexpr std::chrono::minutes kLifetime{10};

  explicit PendingSignIns(std::shared_ptr<spdlog::logger> logger, std::function<Clock::time_point()> now = &Clock::now);
  ~PendingSignIns();
  PendingSignIns(const PendingSignIns&) = delete;
  PendingSignIns& operator=(const PendingSignIns&) = delete;

  // Where accepted redirects go; without one they are accepted and dropped.
  void setRedirectHandler(RedirectHandler handler);

  // Starts a sign-in through the partner `alias` and returns its authorisation URL on the
  // sign-in server at `signInEndpoint`. The state is `state` when given, else a fresh random one;
  // the PKCE verifier is always fresh.
  std::string begin(std::string_view signInEndpoint, std::string_view alias,
                    std::optional<std::string_view> redirectAddress, std::optional<std::string_view> state = {});

  // Takes an address handed to the application ("Brenthaval-Doravin://authentication?..."). With
  // the state of a pending sign-in it ends that sign-in and hands its code, or its "error", to the
  // redirect handler, and returns true; any other address is refused with a warning, changes
  // nothing and returns false.
  bool receiveRedirect(std::string_view address);

  // The verifier and redirect URI for a code that an accepted redirect delivered; each code once.
  std::optional<CodeGrant> takeCodeGrant(std::string_view code);

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace qeth::cloud
