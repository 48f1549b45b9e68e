#pragma once

#include <array>
#include <cstdint>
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

struct HttpStatusName {
  HttpStatusCode code;
  std::string_view name;
};

// The 63 codes with their enumerator names, in ascending order; every lookup walks it.
inline constexpr std::array<HttpStatusName, 63> kHttpStatusNames{{
    {HttpStatusCode::kInvalid, "kInvalid"},
    {HttpStatusCode::kContinue, "kContinue"},
    {HttpStatusCode::kSwitchingProtocols, "kSwitchingProtocols"},
    {HttpStatusCode::kProcessing, "kProcessing"},
    {HttpStatusCode::kEarlyHints, "kEarlyHints"},
    {HttpStatusCode::kOK, "kOK"},
    {HttpStatusCode::kCreated, "kCreated"},
    {HttpStatusCode::kAccepted, "kAccepted"},
    {HttpStatusCode::kNonAuthoritativeInformation, "kNonAuthoritativeInformation"},
    {HttpStatusCode::kNoContent, "kNoContent"},
    {HttpStatusCode::kResetContent, "kResetContent"},
    {HttpStatusCode::kPartialContent, "kPartialContent"},
    {HttpStatusCode::kMultiStatus, "kMultiStatus"},
    {HttpStatusCode::kAlreadyReported, "kAlreadyReported"},
    {HttpStatusCode::kIMUsed, "kIMUsed"},
    {HttpStatusCode::kMultipleChoices, "kMultipleChoices"},
    {HttpStatusCode::kMovedPermanently, "kMovedPermanently"},
    {HttpStatusCode::kFound, "kFound"},
    {HttpStatusCode::kSeeOther, "kSeeOther"},
    {HttpStatusCode::kNotModified, "kNotModified"},
    {HttpStatusCode::kUseProxy, "kUseProxy"},
    {HttpStatusCode::kTemporaryRedirect, "kTemporaryRedirect"},
    {HttpStatusCode::kPermanentRedirect, "kPermanentRedirect"},
    {HttpStatusCode::kBadRequest, "kBadRequest"},
    {HttpStatusCode::kUnauthorized, "kUnauthorized"},
    {HttpStatusCode::kPaymentRequired, "kPaymentRequired"},
    {HttpStatusCode::kForbidden, "kForbidden"},
    {HttpStatusCode::kNotFound, "kNotFound"},
    {HttpStatusCode::kMethodNotAllowed, "kMethodNotAllowed"},
    {HttpStatusCode::kNotAcceptable, "kNotAcceptable"},
    {HttpStatusCode::kProxyAuthenticationRequired, "kProxyAuthenticationRequired"},
    {HttpStatusCode::kRequestTimeout, "kRequestTimeout"},
    {HttpStatusCode::kConflict, "kConflict"},
    {HttpStatusCode::kGone, "kGone"},
    {HttpStatusCode::kLengthRequired, "kLengthRequired"},
    {HttpStatusCode::kPreconditionFailed, "kPreconditionFailed"},
    {HttpStatusCode::kContentTooLarge, "kContentTooLarge"},
    {HttpStatusCode::kURITooLong, "kURITooLong"},
    {HttpStatusCode::kUnsupportedMediaType, "kUnsupportedMediaType"},
    {HttpStatusCode::kRangeNotSatisfiable, "kRangeNotSatisfiable"},
    {HttpStatusCode::kExpectationFailed, "kExpectationFailed"},
    {HttpStatusCode::kImATeapot, "kImATeapot"},
    {HttpStatusCode::kMisdirectedRequest, "kMisdirectedRequest"},
    {HttpStatusCode::kUnprocessableContent, "kUnprocessableContent"},
    {HttpStatusCode::kLocked, "kLocked"},
    {HttpStatusCode::kFailedDependency, "kFailedDependency"},
    {HttpStatusCode::kTooEarly, "kTooEarly"},
    {HttpStatusCode::kUpgradeRequired, "kUpgradeRequired"},
    {HttpStatusCode::kPreconditionRequired, "kPreconditionRequired"},
    {HttpStatusCode::kTooManyRequests, "kTooManyRequests"},
    {HttpStatusCode::kRequestHeaderFieldsTooLarge, "kRequestHeaderFieldsTooLarge"},
    {HttpStatusCode::kUnavailableForLegalReasons, "kUnavailableForLegalReasons"},
    {HttpStatusCode::kInternalServerError, "kInternalServerError"},
    {HttpStatusCode::kNotImplemented, "kNotImplemented"},
    {HttpStatusCode::kBadGateway, "kBadGateway"},
    {HttpStatusCode::kServiceUnavailable, "kServiceUnavailable"},
    {HttpStatusCode::kGatewayTimeout, "kGatewayTimeout"},
    {HttpStatusCode::kHTTPVersionNotSupported, "kHTTPVersionNotSupported"},
    {HttpStatusCode::kVariantAlsoNegotiates, "kVariantAlsoNegotiates"},
    {HttpStatusCode::kInsufficientStorage, "kInsufficientStorage"},
    {HttpStatusCode::kLoopDetected, "kLoopDetected"},
    {HttpStatusCode::kNotExtended, "kNotExtended"},
    {HttpStatusCode::kNetworkAuthenticationRequired, "kNetworkAuthenticationRequired"},
}};


// The code with this number when it is one of the listed ones.
std::optional<HttpStatusCode> httpStatusFromNumber(unsigned long long number) noexcept;

// The text conversion: an exact name, then a name without its "k" compared case-free, then a
// decimal number at the start of the text (leading blanks skipped, the rest ignored) that is
// one of the listed codes. The empty text gives none.
std::optional<HttpStatusCode> httpStatusFromText(const std::string& text);

// The enumerator name, or the decimal number for a code without one.
std::string httpStatusToText(HttpStatusCode code);

}  // namespace fyrne::net
