#pragma once

#include <string>
#include <string_view>

#include "fyrne/Dictionary.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/net/HttpResponse.h"
#include "RequestContext.h"

namespace fyrne::net::detail {

// `url` with the query appended: after "?", or after "&" when `url` carries a query already.
std::string appendQuery(std::string_view url, std::string_view query);

// The request's handle, with the header loading and the memory limit both request actions
// set; an error when libcurl could not create a handle.
Result<CURL*> startRequest(RequestContext& context, bool loadHeaders, long long memoryLimit);

// The options both request actions set the same way, after the callbacks: the options common
// to every transfer, the timeouts, the transfer-info callback, the low-speed limit and
// redirects.
void applyRequestOptions(RequestContext& context, std::string_view url, int timeoutMs, bool abortOnLowSpeed,
                         bool followRedirects);

// Sets the request headers; refuses names and values that would break the request.
Result<Nothing> setRequestHeaders(RequestContext& context, const Dictionary<std::string>& headers);

// Runs the transfer and turns its outcome into the action's result: the response with
// libcurl's times, or the error that explains the failure.
Result<HttpResponse> performRequest(RequestContext& context);

}  // namespace fyrne::net::detail
