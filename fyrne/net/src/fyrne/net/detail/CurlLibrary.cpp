/*
 * Loads libcurl at run time, gathers its functions in one table and keeps the result for the whole
 * process. curlLibrary hands a failure back as an error, while openedCurl asserts that there was
 * none, so it belongs after a successful start.
 */
#include "CurlLibrary.h"

#include <string>

#include "fyrne/Assert.h"
#include "fyrne/Logger.h"
#include "fyrne/platform/SharedLibrary.h"

namespace fyrne::net::detail {
namespace {

// The shared object of libcurl's interface version 4, the one its headers declare.
constexpr const char* kLibrary = "libcurl.so.4";

// An empty error means that the functions were found and libcurl initialised; otherwise the table
// must not be called.
struct Opened {
  CurlLibrary functions{};
  std::string error;
};

Opened open() {
  Opened opened;
  platform::SharedLibrary library(kLibrary);
  CurlLibrary& f = opened.functions;
  library.bind(f.globalInit, "curl_global_init");
  library.bind(f.easyInit, "curl_easy_init");
  library.bind(f.easyCleanup, "curl_easy_cleanup");
  library.bind(f.easySetopt, "curl_easy_setopt");
  library.bind(f.easyGetinfo, "curl_easy_getinfo");
  library.bind(f.easyPerform, "curl_easy_perform");
  library.bind(f.easyStrerror, "curl_easy_strerror");
  library.bind(f.easyEscape, "curl_easy_escape");
  library.bind(f.easyUnescape, "curl_easy_unescape");
  library.bind(f.free, "curl_free");
  library.bind(f.slistAppend, "curl_slist_append");
  library.bind(f.slistFreeAll, "curl_slist_free_all");
  library.bind(f.multiInit, "curl_multi_init");
  library.bind(f.multiCleanup, "curl_multi_cleanup");
  library.bind(f.multiAddHandle, "curl_multi_add_handle");
  library.bind(f.multiRemoveHandle, "curl_multi_remove_handle");
  library.bind(f.multiPerform, "curl_multi_perform");
  library.bind(f.multiPoll, "curl_multi_poll");
  library.bind(f.multiInfoRead, "curl_multi_info_read");
  // Checked once after the bindings, and before globalInit is called through its pointer. The
  // table is used after `library` is destroyed, so the shared object has to stay loaded beyond
  // that.
  opened.error = library.error();
  if (opened.error.empty() && f.globalInit(CURL_GLOBAL_ALL) != CURLE_OK) {
    opened.error = "libcurl failed to initialise";
  }
  if (!opened.error.empty()) {
    log(getLogger("net"), LogLevel::kError, opened.error);
  }
  return opened;
}

const Opened& opened() {
  // A local static is initialised once even when threads race for it. A failure is kept as well,
  // so later calls do not try again.
  static const Opened library = open();
  return library;
}

}  // namespace

Result<const CurlLibrary*> curlLibrary() {
  if (!opened().error.empty()) {
    return Error(opened().error);
  }
  return &opened().functions;
}

const CurlLibrary& openedCurl() {
  FYRNE_ASSERT(opened().error.empty(), "libcurl is open");
  return opened().functions;
}

}  // namespace fyrne::net::detail
