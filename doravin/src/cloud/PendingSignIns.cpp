/*
 * Tracks a browser sign-in from its start to the exchange of its code. begin() stores a state with
 * its verifier, receiveRedirect() finds that state and moves the grant to a second list keyed by
 * the code, and takeCodeGrant() hands the grant out and forgets it. Both lists and the handler are
 * guarded by one mutex, and expired entries are dropped whenever a list is used, with no timer.
 */
#include "cloud/PendingSignIns.h"

#include <openssl/crypto.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

#include "cloud/actions/SignInRequest.h"
#include "cloud/actions/SignInSecrets.h"
#include "fyrne/net/UrlEscape.h"
#include "fyrne/platform/Mutex.h"

namespace qeth::cloud {
namespace {

struct PendingSignIn {
  std::string state;
  CodeGrant grant;
  PendingSignIns::Clock::time_point created;
};

struct DeliveredCode {
  std::string code;
  CodeGrant grant;
  PendingSignIns::Clock::time_point created;
};

// Equal texts, in a time that does not depend on where they differ.
bool equalInConstantTime(std::string_view a, std::string_view b) {
  // CRYPTO_memcmp reads the same number of bytes from both sides, so the sizes must match first.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Keeps at most `capacity` entries of `entries` younger than the lifetime, dropping the oldest.
template <typename Entry>
void prune(std::deque<Entry>& entries, PendingSignIns::Clock::time_point now, std::size_t capacity) {
  // An entry aged exactly kLifetime is already dropped. Entries are appended at the back, so the
  // front is the oldest when the capacity is enforced: a ninth sign-in pushes out the first. The
  // caller holds the mutex.
  std::erase_if(entries, [&](const Entry& entry) { return now - entry.created >= PendingSignIns::kLifetime; });
  while (entries.size() > capacity) {
    entries.pop_front();
  }
}

}  // namespace

struct PendingSignIns::Impl {
  std::shared_ptr<spdlog::logger> logger;
  std::function<Clock::time_point()> now;
  fyrne::Mutex mutex{fyrne::LockRank::kLeaf, "PendingSignIns::Impl::mutex"};
  RedirectHandler handler;
  std::deque<PendingSignIn> pending;  // oldest first
  std::deque<DeliveredCode> delivered;

  void refuse(std::string_view reason) const { logger->warn("Refused a sign-in redirect: {}", reason); }
};

PendingSignIns::PendingSignIns(std::shared_ptr<spdlog::logger> logger, std::function<Clock::time_point()> now)
    : m_impl(std::make_unique<Impl>()) {
  m_impl->logger = std::move(logger);
  m_impl->now = std::move(now);
}

PendingSignIns::~PendingSignIns() = default;

void PendingSignIns::setRedirectHandler(RedirectHandler handler) {
  const std::lock_guard lock(m_impl->mutex);
  m_impl->handler = std::move(handler);
}

std::string PendingSignIns::begin(std::string_view signInEndpoint, std::string_view alias,
                                  std::optional<std::string_view> redirectAddress, std::optional<std::string_view> state) {
  PendingSignIn signIn;
  signIn.state = state ? std::string(*state) : actions::makeRandomToken();
  signIn.grant.verifier = actions::makeRandomToken();
  signIn.grant.redirectUri = actions::makeRedirectUri(alias, redirectAddress);
  signIn.grant.alias = std::string(alias);
  // Built before `signIn` is moved into the list below, since it needs the state and the verifier.
  // The URL gets the challenge made from the verifier, while the verifier itself stays in memory.
  std::string url = actions::makeAuthorizationUrl(signInEndpoint, alias, redirectAddress, signIn.state,
                                                  actions::makeCodeChallenge(signIn.grant.verifier));
  const std::lock_guard lock(m_impl->mutex);
  // The time is read under the lock, so entries are appended in the order of their creation times.
  signIn.created = m_impl->now();
  m_impl->pending.push_back(std::move(signIn));
  prune(m_impl->pending, m_impl->now(), kCapacity);
  return url;
}

bool PendingSignIns::receiveRedirect(std::string_view address) {
  const std::size_t queryStart = address.find('?');
  // Without a '?' the whole address is compared; if it matches, the empty parameters then lead to
  // the "no state" refusal.
  if (!equalIgnoringAsciiCase(address.substr(0, queryStart), actions::kApplicationRedirectUri)) {
    m_impl->refuse("not the application's redirect address");
    return false;
  }
  const fyrne::Dictionary<std::string> parameters =
      queryStart == std::string_view::npos ? fyrne::Dictionary<std::string>{}
                                           : fyrne::net::detail::parseQueryString(address);
  const auto state = parameters.find("state");
  if (state == parameters.end()) {
    m_impl->refuse("no state");
    return false;
  }

  RedirectHandler handler;
  SignInRedirect redirect;
  {
    const std::lock_guard lock(m_impl->mutex);
    prune(m_impl->pending, m_impl->now(), kCapacity);
    // Every pending state is compared, so the time taken does not tell which one matched.
    auto match = m_impl->pending.end();
    // If a caller passed the same state to begin() twice, the later entry wins, because the loop
    // keeps the last match.
    for (auto it = m_impl->pending.begin(); it != m_impl->pending.end(); ++it) {
      if (equalInConstantTime(it->state, state->value)) {
        match = it;
      }
    }
    if (match == m_impl->pending.end()) {
      m_impl->refuse("no pending sign-in has its state");
      return false;
    }
    PendingSignIn signIn = std::move(*match);
    // The sign-in is used up here whatever the redirect carries, so a second redirect with the
    // same state is refused, even after an error.
    m_impl->pending.erase(match);

    redirect.alias = signIn.grant.alias;
    // An error takes precedence: if a code came along with it, the code is ignored.
    if (const auto error = parameters.find("error"); error != parameters.end()) {
      redirect.error = actions::serverWords(error->value);
      if (const auto words = parameters.find("error_description"); words != parameters.end()) {
        redirect.errorDescription = actions::serverWords(words->value);
      }
    } else if (const auto code = parameters.find("code"); code != parameters.end()) {
      redirect.code = code->value;
      // Stored before the handler runs, so the handler can already redeem the code. The entry gets
      // a new creation time, which gives the code a full lifetime of its own. The alias was copied
      // above because the grant is moved away here.
      m_impl->delivered.push_back(DeliveredCode{code->value, std::move(signIn.grant), m_impl->now()});
      prune(m_impl->delivered, m_impl->now(), kCapacity);
    } else {
      redirect.error = "invalid_request";
    }
    // Copied under the lock and called after it is released, so the handler may call back into
    // this object without locking the mutex twice.
    handler = m_impl->handler;
  }
  if (handler) {
    handler(redirect);
  }
  return true;
}

// Returns nothing for a code that is unknown, expired or already taken.
std::optional<CodeGrant> PendingSignIns::takeCodeGrant(std::string_view code) {
  const std::lock_guard lock(m_impl->mutex);
  prune(m_impl->delivered, m_impl->now(), kCapacity);
  auto match = m_impl->delivered.end();
  for (auto it = m_impl->delivered.begin(); it != m_impl->delivered.end(); ++it) {
    if (equalInConstantTime(it->code, code)) {
      match = it;
    }
  }
  if (match == m_impl->delivered.end()) {
    return std::nullopt;
  }
  CodeGrant grant = std::move(match->grant);
  m_impl->delivered.erase(match);
  return grant;
}

}  // namespace qeth::cloud
