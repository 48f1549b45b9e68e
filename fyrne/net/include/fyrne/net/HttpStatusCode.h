#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace fyrne::net {

// The HTTP status codes of the IANA registry, with kInvalid for "no status seen". A field of
// this type holds the number the server sent, also one without an enumerator.
enum class HttpStatusCode : std::uint32_t {
  kInvalid = 0,
  kContinue = 100,
  kSwitchingProtocols = 101,
  kProcessing = 102,
  kEarlyHints = 103,
  kOK = 200,
  kCreated = 201,
  kAccepted = 202,
  kNonAuthoritativeInformation = 203,
  kNoContent = 204,
  kResetContent = 205,
  kPartialContent = 206,
  kMultiStatus = 207,
  kAlreadyReported = 208,
  kIMUsed = 226,
  kMultipleChoices = 300,
  kMovedPermanently = 301,
  kFound = 302,
  kSeeOther = 303,
  kNotModified = 304,
  kUseProxy = 305,
  kTemporaryRedirect = 307,
  kPermanentRedirect = 308,
  kBadRequest = 400,
  kUnauthorized = 401,
  kPaymentRequired = 402,
  kForbidden = 403,
  kNotFound = 404,
  kMethodNotAllowed = 405,
  kNotAcceptable = 406,
  kProxyAuthenticationRequired = 407,
  kRequestTimeout = 408,
  kConflict = 409,
  kGone = 410,
  kLengthRequired = 411,
  kPreconditionFailed = 412,
  kContentTooLarge = 413,
  kURITooLong = 414,
  kUnsupportedMediaType = 415,
  kRangeNotSatisfiable = 416,
  kExpectationFailed = 417,
  kImATeapot = 418,
  kMisdirectedRequest = 421,
  kUnprocessableContent = 422,
  kLocked = 423,
  kFailedDependency = 424,
  kTooEarly = 425,
  kUpgradeRequired = 426,
  kPreconditionRequired = 428,
  kTooManyRequests = 429,
  kRequestHeaderFieldsTooLarge = 431,
  kUnavailableForLegalReasons = 451,
  kInternalServerError = 500,
  kNotImplemented = 501,
  kBadGateway = 502,
  kServiceUnavailable = 503,
  kGatewayTimeout = 504,
  kHTTPVersionNotSupported = 505,
  kVariantAlsoNegotiates = 506,
  kInsufficientStorage = 507,
  kLoopDetected = 508,
  kNotExtended = 510,
  kNetworkAuthenticationRequired = 511,
};

// One row per enumerator: its name and the standard English reason phrase of the code
// ("I'm a teapot" for 418; empty for kInvalid).
struct HttpStatus {
  HttpStatusCode code;
  std::string_view name;
  std::string_view reasonPhrase;
};

// The 63 codes in ascending order, with their enumerator names and reason phrases; every lookup
// walks it. The enumeration's names, the type's registration and the reason phrases read it.
inline constexpr std::array<HttpStatus, 63> kHttpStatuses{{
    {HttpStatusCode::kInvalid, "kInvalid", ""},
    {HttpStatusCode::kContinue, "kContinue", "Continue"},
    {HttpStatusCode::kSwitchingProtocols, "kSwitchingProtocols", "Switching Protocols"},
    {HttpStatusCode::kProcessing, "kProcessing", "Processing"},
    {HttpStatusCode::kEarlyHints, "kEarlyHints", "Early Hints"},
    {HttpStatusCode::kOK, "kOK", "OK"},
    {HttpStatusCode::kCreated, "kCreated", "Created"},
    {HttpStatusCode::kAccepted, "kAccepted", "Accepted"},
    {HttpStatusCode::kNonAuthoritativeInformation, "kNonAuthoritativeInformation", "Non-Authoritative Information"},
    {HttpStatusCode::kNoContent, "kNoContent", "No Content"},
    {HttpStatusCode::kResetContent, "kResetContent", "Reset Content"},
    {HttpStatusCode::kPartialContent, "kPartialContent", "Partial Content"},
    {HttpStatusCode::kMultiStatus, "kMultiStatus", "Multi-Status"},
    {HttpStatusCode::kAlreadyReported, "kAlreadyReported", "Already Reported"},
    {HttpStatusCode::kIMUsed, "kIMUsed", "IM Used"},
    {HttpStatusCode::kMultipleChoices, "kMultipleChoices", "Multiple Choices"},
    {HttpStatusCode::kMovedPermanently, "kMovedPermanently", "Moved Permanently"},
    {HttpStatusCode::kFound, "kFound", "Found"},
    {HttpStatusCode::kSeeOther, "kSeeOther", "See Other"},
    {HttpStatusCode::kNotModified, "kNotModified", "Not Modified"},
    {HttpStatusCode::kUseProxy, "kUseProxy", "Use Proxy"},
    {HttpStatusCode::kTemporaryRedirect, "kTemporaryRedirect", "Temporary Redirect"},
    {HttpStatusCode::kPermanentRedirect, "kPermanentRedirect", "Permanent Redirect"},
    {HttpStatusCode::kBadRequest, "kBadRequest", "Bad Request"},
    {HttpStatusCode::kUnauthorized, "kUnauthorized", "Unauthorized"},
    {HttpStatusCode::kPaymentRequired, "kPaymentRequired", "Payment Required"},
    {HttpStatusCode::kForbidden, "kForbidden", "Forbidden"},
    {HttpStatusCode::kNotFound, "kNotFound", "Not Found"},
    {HttpStatusCode::kMethodNotAllowed, "kMethodNotAllowed", "Method Not Allowed"},
    {HttpStatusCode::kNotAcceptable, "kNotAcceptable", "Not Acceptable"},
    {HttpStatusCode::kProxyAuthenticationRequired, "kProxyAuthenticationRequired", "Proxy Authentication Required"},
    {HttpStatusCode::kRequestTimeout, "kRequestTimeout", "Request Timeout"},
    {HttpStatusCode::kConflict, "kConflict", "Conflict"},
    {HttpStatusCode::kGone, "kGone", "Gone"},
    {HttpStatusCode::kLengthRequired, "kLengthRequired", "Length Required"},
    {HttpStatusCode::kPreconditionFailed, "kPreconditionFailed", "Precondition Failed"},
    {HttpStatusCode::kContentTooLarge, "kContentTooLarge", "Content Too Large"},
    {HttpStatusCode::kURITooLong, "kURITooLong", "URI Too Long"},
    {HttpStatusCode::kUnsupportedMediaType, "kUnsupportedMediaType", "Unsupported Media Type"},
    {HttpStatusCode::kRangeNotSatisfiable, "kRangeNotSatisfiable", "Range Not Satisfiable"},
    {HttpStatusCode::kExpectationFailed, "kExpectationFailed", "Expectation Failed"},
    {HttpStatusCode::kImATeapot, "kImATeapot", "I'm a teapot"},
    {HttpStatusCode::kMisdirectedRequest, "kMisdirectedRequest", "Misdirected Request"},
    {HttpStatusCode::kUnprocessableContent, "kUnprocessableContent", "Unprocessable Content"},
    {HttpStatusCode::kLocked, "kLocked", "Locked"},
    {HttpStatusCode::kFailedDependency, "kFailedDependency", "Failed Dependency"},
    {HttpStatusCode::kTooEarly, "kTooEarly", "Too Early"},
    {HttpStatusCode::kUpgradeRequired, "kUpgradeRequired", "Upgrade Required"},
    {HttpStatusCode::kPreconditionRequired, "kPreconditionRequired", "Precondition Required"},
    {HttpStatusCode::kTooManyRequests, "kTooManyRequests", "Too Many Requests"},
    {HttpStatusCode::kRequestHeaderFieldsTooLarge, "kRequestHeaderFieldsTooLarge", "Request Header Fields Too Large"},
    {HttpStatusCode::kUnavailableForLegalReasons, "kUnavailableForLegalReasons", "Unavailable For Legal Reasons"},
    {HttpStatusCode::kInternalServerError, "kInternalServerError", "Internal Server Error"},
    {HttpStatusCode::kNotImplemented, "kNotImplemented", "Not Implemented"},
    {HttpStatusCode::kBadGateway, "kBadGateway", "Bad Gateway"},
    {HttpStatusCode::kServiceUnavailable, "kServiceUnavailable", "Service Unavailable"},
    {HttpStatusCode::kGatewayTimeout, "kGatewayTimeout", "Gateway Timeout"},
    {HttpStatusCode::kHTTPVersionNotSupported, "kHTTPVersionNotSupported", "HTTP Version Not Supported"},
    {HttpStatusCode::kVariantAlsoNegotiates, "kVariantAlsoNegotiates", "Variant Also Negotiates"},
    {HttpStatusCode::kInsufficientStorage, "kInsufficientStorage", "Insufficient Storage"},
    {HttpStatusCode::kLoopDetected, "kLoopDetected", "Loop Detected"},
    {HttpStatusCode::kNotExtended, "kNotExtended", "Not Extended"},
    {HttpStatusCode::kNetworkAuthenticationRequired, "kNetworkAuthenticationRequired", "Network Authentication Required"},
}};

// Each code once, in ascending order.
static_assert(std::ranges::adjacent_find(kHttpStatuses, std::greater_equal<>{}, &HttpStatus::code) ==
              kHttpStatuses.end());

// The code with this number when it is one of the listed ones.
std::optional<HttpStatusCode> httpStatusFromNumber(unsigned long long number) noexcept;

// The text conversion: an exact name, then a name without its "k" compared case-free, then a
// decimal number at the start of the text (leading blanks skipped, the rest ignored) that is
// one of the listed codes. The empty text gives none.
std::optional<HttpStatusCode> httpStatusFromText(const std::string& text);

// The enumerator name, or the decimal number for a code without one.
std::string httpStatusToText(HttpStatusCode code);

}  // namespace fyrne::net
