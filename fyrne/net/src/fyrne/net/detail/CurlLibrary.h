#pragma once

#include <curl/curl.h>

#include <type_traits>

#include "fyrne/Assert.h"
#include "fyrne/Result.h"

namespace fyrne::net::detail {

// Whether a value of type Value fits `option` of curl_easy_setopt: a long for the plain options,
// a curl_off_t for the large-number ones, a pointer (or null) for the object, string, list,
// function and blob ones.
template <typename Value>
constexpr bool optionTakes(CURLoption option) noexcept {
  switch (static_cast<int>(option) / 10000 * 10000) {
    case CURLOPTTYPE_LONG:
      return std::is_same_v<Value, long>;
    case CURLOPTTYPE_OFF_T:
      return std::is_same_v<Value, curl_off_t>;
    default:
      return std::is_pointer_v<Value> || std::is_null_pointer_v<Value>;
  }
}

// Whether curl_easy_getinfo may write `info` into an Answer.
template <typename Answer>
constexpr bool infoTakes(CURLINFO info) noexcept {
  switch (static_cast<int>(info) & CURLINFO_TYPEMASK) {
    case CURLINFO_STRING:
      return std::is_same_v<Answer, char*> || std::is_same_v<Answer, const char*>;
    case CURLINFO_LONG:
      return std::is_same_v<Answer, long>;
    case CURLINFO_DOUBLE:
      return std::is_same_v<Answer, double>;
    case CURLINFO_OFF_T:
      return std::is_same_v<Answer, curl_off_t>;
    case CURLINFO_SOCKET:
      return std::is_same_v<Answer, curl_socket_t>;
    default:
      return std::is_pointer_v<Answer>;
  }
}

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

  // curl_easy_setopt and curl_easy_getinfo with the check of the value's type that curl's headers
  // make at compile time for direct calls (a variadic call takes whatever it is given).
  template <typename Value>
  CURLcode setOption(CURL* handle, CURLoption option, Value value) const {
    FYRNE_ASSERT(optionTakes<Value>(option), "the value's type fits the curl option");
    return easySetopt(handle, option, value);
  }
  template <typename Answer>
  CURLcode getInfo(CURL* handle, CURLINFO info, Answer* answer) const {
    FYRNE_ASSERT(infoTakes<Answer>(info), "the answer's type fits the curl information");
    return easyGetinfo(handle, info, answer);
  }
};

// The functions; libcurl is opened and initialised (curl_global_init, which stays for the
// process's life) at the first call, once, whichever thread asks. The reason, logged on "net" at
// the first call, when it or one of its functions is missing or it failed to initialise.
Result<const CurlLibrary*> curlLibrary();
// The functions, where a curl handle or list shows that the library is open.
const CurlLibrary& openedCurl();

}  // namespace fyrne::net::detail
