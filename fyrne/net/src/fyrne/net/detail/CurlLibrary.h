#pragma once

#include <curl/curl.h>

#include "fyrne/Result.h"

namespace fyrne::net::detail {

// libcurl, opened at the first transfer or URL escape rather than linked: with its dependencies
// (TLS, Kerberos, LDAP, SSH, IDN, ...: about twenty-five shared objects) it would be loaded and
// relocated before main, and every later symbol lookup of the process (the GPU driver's loading
// among them) would pass through all of them.
struct CurlLibrary {
  decltype(&curl_global_init) globalInit;
  decltype(&curl_easy_init) easyInit;
  decltype(&curl_easy_cleanup) easyCleanup;
  decltype(&curl_easy_setopt) easySetopt;
  decltype(&curl_easy_getinfo) easyGetinfo;
  decltype(&curl_easy_perform) easyPerform;
  decltype(&curl_easy_strerror) easyStrerror;
  decltype(&curl_easy_escape) easyEscape;
  decltype(&curl_easy_unescape) easyUnescape;
  decltype(&curl_free) free;
  decltype(&curl_slist_append) slistAppend;
  decltype(&curl_slist_free_all) slistFreeAll;
  decltype(&curl_multi_init) multiInit;
  decltype(&curl_multi_cleanup) multiCleanup;
  decltype(&curl_multi_add_handle) multiAddHandle;
  decltype(&curl_multi_remove_handle) multiRemoveHandle;
  decltype(&curl_multi_perform) multiPerform;
  decltype(&curl_multi_poll) multiPoll;
  decltype(&curl_multi_info_read) multiInfoRead;
};

// The functions; libcurl is opened and initialised (curl_global_init, which stays for the
// process's life) at the first call, once, whichever thread asks. The reason, logged on "net" at
// the first call, when it or one of its functions is missing or it failed to initialise.
Result<const CurlLibrary*> curlLibrary();
// The functions, where a curl handle or list shows that the library is open.
const CurlLibrary& openedCurl();

}  // namespace fyrne::net::detail
