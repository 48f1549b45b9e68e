/*
 * Decides which servers the cloud code talks to: each of two environment variables may replace a
 * built-in origin, provided its value passes a strict syntax check. The check works on text alone
 * and resolves no names. It splits the value into scheme, host and port and hands each piece to a
 * small helper that accepts or rejects it whole.
 */
#include "cloud/Endpoints.h"

#include <spdlog/spdlog.h>

#include <cstdlib>

namespace qeth::cloud {
namespace {

bool isAsciiAlphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool startsWithCaseless(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) {
    return false;
  }
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    if (c != prefix[i]) {
      return false;
    }
  }
  return true;
}

// A host name or IPv4 address: dot-separated labels of letters, digits and inner hyphens.
bool isHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) {
    return false;
  }
  std::size_t labelStart = 0;
  // Runs one step past the end so that the last label is checked like the others. "a.b" gives "a"
  // at i = 1 and "b" at i = 3; a trailing dot leaves an empty last label and is rejected.
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      const std::string_view label = host.substr(labelStart, i - labelStart);
      if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
        return false;
      }
      labelStart = i + 1;
    } else if (!isAsciiAlphanumeric(host[i]) && host[i] != '-') {
      return false;
    }
  }
  return true;
}

// The inside of "[...]": hexadecimal digits, colons and, for an embedded IPv4 tail, dots.
bool isIpv6Literal(std::string_view text) {
  if (text.size() < 2 || text.find(':') == std::string_view::npos) {
    return false;
  }
  for (const char c : text) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != ':' && c != '.') {
      return false;
    }
  }
  return true;
}

bool isPort(std::string_view text) {
  // Five digits at most keep the sum below within a long: the largest is 99999, which the range
  // check then rejects.
  if (text.empty() || text.size() > 5) {
    return false;
  }
  long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

// An unset variable falls back silently, a malformed one with a warning. The two variables are
// judged separately, so one bad value does not discard the other.
std::string readEndpoint(const char* variable, std::string_view fallback, spdlog::logger& logger) {
  const char* value = std::getenv(variable);
  if (value == nullptr) {
    return std::string(fallback);
  }
  if (!isHttpsOrigin(value)) {
    logger.warn("{} is not an https origin and is ignored: \"{}\"", variable, value);
    return std::string(fallback);
  }
  return value;
}

}  // namespace

bool isHttpsOrigin(std::string_view text) {
  constexpr std::string_view kScheme = "https://";
  if (!startsWithCaseless(text, kScheme)) {
    return false;
  }
  const std::string_view authority = text.substr(kScheme.size());
  std::string_view host = authority;
  if (!authority.empty() && authority.front() == '[') {
    // A bracketed host is handled apart because its own colons would be taken for the port
    // separator below. In "[::1]:8443", `close` is 4, the literal is "::1" and the rest is
    // ":8443".
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos || !isIpv6Literal(authority.substr(1, close - 1))) {
      return false;
    }
    const std::string_view rest = authority.substr(close + 1);
    return rest.empty() || (rest.front() == ':' && isPort(rest.substr(1)));
  }
  // Splits at the first colon, so a second one lands in the port text and fails there, as does a
  // path after the port.
  if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    if (!isPort(authority.substr(colon + 1))) {
      return false;
    }
  }
  return isHostName(host);
}

Endpoints Endpoints::fromEnvironment(spdlog::logger& logger) {
  Endpoints endpoints;
  endpoints.cloudApi = readEndpoint(kCloudApiEndpointVariable, kDefaultCloudApiEndpoint, logger);
  endpoints.signIn = readEndpoint(kSignInEndpointVariable, kDefaultSignInEndpoint, logger);
  return endpoints;
}

}  // namespace qeth::cloud
