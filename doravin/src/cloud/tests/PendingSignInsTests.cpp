/*
 * Tests the bookkeeping of started sign-ins on its own, with no server and a clock moved by hand.
 * Starting a sign-in returns its link and keeps its state; a redirect with that state ends it and
 * reaches the handler, and a code delivered this way can then be exchanged once for its verifier
 * and redirect URI. The tests watch the handler's list and a log kept in a string.
 */
#include "cloud/PendingSignIns.h"

#include <gtest/gtest.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/ostream_sink.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cloud/actions/SignInSecrets.h"
#include "fyrne/net/UrlEscape.h"

namespace qeth::cloud {
namespace {

// Only written into links; nothing here connects to it.
constexpr const char* kEndpoint = "https://127.0.0.1:8443";

// The order of the members matters: m_logger writes to m_log, and m_signIns is built from m_logger
// and reads m_now, so each has to be declared before its user.
class PendingSignInsTest : public ::testing::Test {
protected:
  PendingSignInsTest() {
    m_signIns.setRedirectHandler([this](const SignInRedirect& redirect) { m_handed.push_back(redirect); });
  }

  std::string redirect(std::string_view state, std::string_view rest = "code=c-1") const {
    return "Brenthaval-Doravin://authentication?" + std::string(rest) + "&state=" + std::string(state);
  }

  std::ostringstream m_log;
  std::shared_ptr<spdlog::logger> m_logger =
      std::make_shared<spdlog::logger>("cloud-test", std::make_shared<spdlog::sinks::ostream_sink_mt>(m_log));
  PendingSignIns::Clock::time_point m_now{};
  // The clock function reads m_now at each call, so a test makes time pass by adding to it.
  PendingSignIns m_signIns{m_logger, [this] { return m_now; }};
  std::vector<SignInRedirect> m_handed;
};

TEST_F(PendingSignInsTest, AnAcceptedRedirectHandsOverTheCodeAndItsGrantOnce) {
  const std::string url = m_signIns.begin(kEndpoint, "acme store", std::nullopt, "xyz");
  const auto query = fyrne::net::detail::parseQueryString(url);
  ASSERT_TRUE(query.contains("code_challenge"));

  // The scheme is in lower case here and mixed case in the link, and an extra "iss" is present;
  // neither stops the match.
  EXPECT_TRUE(m_signIns.receiveRedirect("brenthaval-doravin://authentication?code=c-1&iss=x&state=xyz"));
  ASSERT_EQ(m_handed.size(), 1U);
  EXPECT_EQ(m_handed[0].alias, "acme store");
  EXPECT_EQ(m_handed[0].code, "c-1");
  EXPECT_FALSE(m_handed[0].error);

  // Asking for an unknown code gives nothing and leaves the grant of "c-1" in place for the next
  // call.
  EXPECT_FALSE(m_signIns.takeCodeGrant("c-2"));
  const std::optional<CodeGrant> grant = m_signIns.takeCodeGrant("c-1");
  ASSERT_TRUE(grant);
  // The link shows only the challenge, so the verifier is checked by deriving the challenge from
  // it again.
  EXPECT_EQ(actions::makeCodeChallenge(grant->verifier), query.find("code_challenge")->value);
  EXPECT_EQ(grant->redirectUri, "Brenthaval-Doravin://authentication");
  EXPECT_EQ(grant->alias, "acme store");
  EXPECT_FALSE(m_signIns.takeCodeGrant("c-1"));
  EXPECT_TRUE(m_log.str().empty()) << m_log.str();
}

TEST_F(PendingSignInsTest, RefusesEveryOtherRedirectAndChangesNothing) {
  m_signIns.begin(kEndpoint, "acme", "https://partner.example/cb", "old");
  m_signIns.begin(kEndpoint, "acme", std::nullopt, "used");
  ASSERT_TRUE(m_signIns.receiveRedirect(redirect("used")));
  m_handed.clear();
  // "old" starts at time 0 and "live" one second before the lifetime is over. After one more
  // second "old" is exactly kLifetime old, which already counts as expired, while "live" is one
  // second old.
  m_now += PendingSignIns::kLifetime - std::chrono::seconds(1);
  m_signIns.begin(kEndpoint, "acme", std::nullopt, "live");
  m_now += std::chrono::seconds(1);  // "old" has expired, "live" has not

  // "liv" and "live-" show that a state has to match in full. The last two addresses carry the
  // live state, so only the part before the query can be the reason for refusing them.
  const std::string refused[] = {
      redirect("other"),
      redirect("liv"),
      redirect("live-"),
      "Brenthaval-Doravin://authentication?code=c-1",
      "Brenthaval-Doravin://authentication",
      redirect("used"),
      redirect("old"),
      "https://attacker.example/authentication?code=c-1&state=live",
      "Brenthaval-Doravin://authenticationx?code=c-1&state=live",
  };
  for (const std::string& address : refused) {
    SCOPED_TRACE(address);
    // Emptied for each address, so that the message found belongs to this refusal.
    m_log.str("");
    EXPECT_FALSE(m_signIns.receiveRedirect(address));
    EXPECT_NE(m_log.str().find("Refused a sign-in redirect"), std::string::npos);
    EXPECT_EQ(m_log.str().find("c-1"), std::string::npos) << "a code in the log";
  }
  EXPECT_TRUE(m_handed.empty());
  // Still accepted after all the refusals, so none of them used up the pending sign-in.
  EXPECT_TRUE(m_signIns.receiveRedirect(redirect("live")));
}

TEST_F(PendingSignInsTest, AnErrorEndsThatSignIn) {
  m_signIns.begin(kEndpoint, "acme", std::nullopt, "s1");
  EXPECT_TRUE(m_signIns.receiveRedirect(redirect("s1", "error=access_denied")));
  ASSERT_EQ(m_handed.size(), 1U);
  EXPECT_EQ(m_handed[0].error, "access_denied");
  EXPECT_FALSE(m_handed[0].errorDescription);
  EXPECT_FALSE(m_handed[0].code);
  // The error has used up the state, so a later redirect with a code finds no sign-in.
  EXPECT_FALSE(m_signIns.receiveRedirect(redirect("s1")));

  // The server's words on its error come along, a long text cut.
  m_signIns.begin(kEndpoint, "acme", std::nullopt, "s2");
  EXPECT_TRUE(m_signIns.receiveRedirect(
      redirect("s2", "error=access_denied&error_description=End-User%20aborted%20interaction")));
  m_signIns.begin(kEndpoint, "acme", std::nullopt, "s3");
  EXPECT_TRUE(m_signIns.receiveRedirect(redirect("s3", "error=server_error&error_description=" + std::string(300, 'w'))));
  ASSERT_EQ(m_handed.size(), 3U);
  EXPECT_EQ(m_handed[1].errorDescription, "End-User aborted interaction");
  // Of the 300 letters, 200 are kept and an ellipsis marks the cut.
  EXPECT_EQ(m_handed[2].errorDescription, std::string(200, 'w') + "…");
}

// Nine are started and eight kept, so the first is dropped and numbers 1 to 8 are still accepted.
// The clock stands still, which means the first goes because of the count and not its age.
TEST_F(PendingSignInsTest, KeepsTheNewestEightWithFreshStatesAndVerifiers) {
  std::vector<std::string> states;
  std::vector<std::string> challenges;
  for (int i = 0; i < 9; ++i) {
    const auto query = fyrne::net::detail::parseQueryString(m_signIns.begin(kEndpoint, "acme", std::nullopt));
    states.push_back(query.find("state")->value);
    challenges.push_back(query.find("code_challenge")->value);
    EXPECT_EQ(states.back().size(), 43U);
  }
  EXPECT_NE(states[0], states[1]);
  EXPECT_NE(challenges[0], challenges[1]);
  EXPECT_FALSE(m_signIns.receiveRedirect(redirect(states[0])));
  for (int i = 1; i < 9; ++i) {
    EXPECT_TRUE(m_signIns.receiveRedirect(redirect(states[static_cast<std::size_t>(i)])));
  }
}

}  // namespace
}  // namespace qeth::cloud
