// Addresses handed to the application as sign-in redirects (first line), and the origins read
// from the environment as endpoints (second line).

#include <spdlog/logger.h>
#include <spdlog/sinks/null_sink.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Check.h"
#include "SplitInput.h"
#include "cloud/Endpoints.h"
#include "cloud/PendingSignIns.h"

namespace {

constexpr std::string_view kState = "state-1";

void fuzzRedirect(std::string_view address) {
  auto logger = std::make_shared<spdlog::logger>("fuzz", std::make_shared<spdlog::sinks::null_sink_mt>());
  qeth::cloud::PendingSignIns signIns(logger, [] { return qeth::cloud::PendingSignIns::Clock::time_point{}; });
  int handed = 0;
  std::optional<std::string> code;
  signIns.setRedirectHandler([&](const qeth::cloud::SignInRedirect& redirect) {
    ++handed;
    // Exactly one of the two, and always the alias of the one pending sign-in.
    fuzzing::check(redirect.code.has_value() != redirect.error.has_value());
    fuzzing::check(redirect.alias == "acme");
    code = redirect.code;
  });
  signIns.begin("https://127.0.0.1:8443", "acme", std::nullopt, kState);

  const bool accepted = signIns.receiveRedirect(address);
  fuzzing::check(handed == (accepted ? 1 : 0));
  fuzzing::check(!accepted || address.find(kState) != std::string_view::npos);
  // A state is accepted once.
  fuzzing::check(!signIns.receiveRedirect(address));
  fuzzing::check(handed == (accepted ? 1 : 0));
  if (code) {
    fuzzing::check(signIns.takeCodeGrant(*code).has_value());
    fuzzing::check(!signIns.takeCodeGrant(*code).has_value());
  }
}

void fuzzOrigin(std::string_view text) {
  if (!qeth::cloud::isHttpsOrigin(text)) {
    return;
  }
  // An accepted origin is "https://" and an authority without user, path, query or fragment.
  fuzzing::check(text.size() > 8);
  for (std::size_t i = 0; i < 8; ++i) {
    fuzzing::check((text[i] | 0x20) == "https://"[i]);
  }
  for (const char c : text.substr(8)) {
    const auto byte = static_cast<unsigned char>(c);
    fuzzing::check(byte > 0x20 && byte < 0x7f && c != '/' && c != '?' && c != '#' && c != '@' && c != '\\');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [address, origin] = fuzzing::splitInput(data, size);
  fuzzRedirect(address);
  fuzzOrigin(origin);
  return 0;
}
