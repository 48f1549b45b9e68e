#pragma once

#include <string>
#include <string_view>

#include "fyrne/Any.h"
#include "fyrne/BinaryBlob.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"
#include "fyrne/net/HttpResponse.h"
#include "fyrne/net/MaxBodyBytes.h"

namespace fyrne::net::actions {

// One HTTP POST request. The body is `data` when it holds bytes (then `params` form the
// query), else `params` encoded as chosen by the "content-type" header: a form or a JSON
// object. Any HTTP status is a successful action.
struct HttpPost {
  std::string url;
  Dictionary<std::string> headers;
  Dictionary<Any> params;
  BinaryBlob data;
  bool loadHeaders = true;
  bool loadBody = true;
  // Connect timeout in ms; 0 or less leaves libcurl's default.
  int timeoutMs = 10000;
  // The most ms the whole request may take, connecting included; a request that passes it ends
  // with libcurl's timeout error. 0 or less: no limit.
  int timeLimitMs = 0;
  bool followRedirects = true;
  bool abortOnLowSpeed = true;
  bool suppressLogging = false;
  // The most bytes of an answer's body held in memory (any answer without a destination file,
  // and a non-2xx answer's body with one); the transfer stops at once with an error naming the
  // limit when an answer passes it. 0 or less: no limit.
  long long maxBodyBytes = kDefaultMaxBodyBytes;

  // Sets the header "content-type" (lower-case name), replacing an earlier value.
  void setContentType(std::string_view contentType);

  Result<HttpResponse> operator()(ActionContext& context) const;
};

}  // namespace fyrne::net::actions
