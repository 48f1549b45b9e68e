#pragma once

#include <optional>
#include <string>

#include "fyrne/Any.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"
#include "fyrne/net/HttpResponse.h"
#include "fyrne/net/MaxBodyBytes.h"

namespace fyrne::net::actions {

// One HTTP GET request. The body lands in memory, or with `destFilePath` a 2xx body in that
// file (through the vfs module), which like the validator's file is written for its owner alone
// (mode 0600) and never through a link: a destination that is a link or not a regular file of
// the user's fails with kOutputStreamNotCreated. Any HTTP status is a successful action; transport, file and
// argument failures are errors. Progress is reported as HttpRequestProgress.
struct HttpGet {
  std::string url;
  Dictionary<std::string> headers;
  // Appended to the URL as a query, in key order.
  Dictionary<Any> params;
  bool loadHeaders = true;
  // False: a HEAD request; no file is touched.
  bool loadBody = true;
  // Connect timeout in ms; 0 or less leaves libcurl's default.
  int timeoutMs = 10000;
  bool followRedirects = true;
  std::optional<Path> destFilePath;
  bool allowOverwrite = false;
  // Opens the destination for appending. With a "Range" request header, a 2xx answer other
  // than 206 rewrites the file from the start instead.
  bool appendToFile = false;
  // Aborts below 30 bytes per second for 60 seconds.
  bool abortOnLowSpeed = true;
  // Read by the application's metrics; the action itself logs nothing.
  bool suppressLogging = false;
  // The most bytes of an answer's body held in memory (any answer without a destination file,
  // and a non-2xx answer's body with one); the transfer stops at once with an error naming the
  // limit when an answer passes it. 0 or less: no limit.
  long long maxBodyBytes = kDefaultMaxBodyBytes;
  // The most bytes the destination file may hold after a 2xx answer, a resumed range's start
  // included (a download passes its declared size); 0 or less: no limit.
  long long maxFileBytes = 0;
  // With `destFilePath`: the file that keeps the validator of the answer whose body the
  // destination holds (its strong ETag, else its Last-Modified), written before that body's
  // first byte and removed when the answer has none. A resumed request (`appendToFile` with a
  // "Range" header) sends the validator kept there as "If-Range", so that a resource that
  // changed since comes whole (200) and rewrites the destination from its start.
  std::optional<Path> validatorFilePath;

  Result<HttpResponse> operator()(ActionContext& context) const;
};

}  // namespace fyrne::net::actions
