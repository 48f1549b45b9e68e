#include "fyrne/RedactedUrl.h"

#include <gtest/gtest.h>

#include <string>

#include "fyrne/Path.h"

namespace fyrne {
namespace {

TEST(RedactedUrlTest, KeepsSchemeHostPortAndPathOnly) {
  const struct {
    const char* url;
    const char* kept;
  } cases[] = {
      {"https://cdn.example/p/1010.zip?Expires=1700000000&Signature=c2lnbmVk", "https://cdn.example/p/1010.zip"},
      {"https://cdn.example/p/1010.zip#part", "https://cdn.example/p/1010.zip"},
      {"https://cdn.example/p/1010.zip#part?not-a-query", "https://cdn.example/p/1010.zip"},
      {"https://user:secret@cdn.example:8443/p?x=1", "https://cdn.example:8443/p"},
      {"https://a@b@cdn.example/p", "https://cdn.example/p"},
      {"HTTP://user@[::1]:80", "HTTP://[::1]:80"},
      {"https://user@cdn.example?x#y", "https://cdn.example"},
      {"//user@cdn.example/p", "//cdn.example/p"},
      // An "@" of the path is the path's.
      {"https://cdn.example/people/@me?token=1", "https://cdn.example/people/@me"},
      {"https://127.0.0.1:4433/client/api/v4/products", "https://127.0.0.1:4433/client/api/v4/products"},
      // No authority: only the query and fragment go.
      {"mailto:someone@example.org?subject=hi", "mailto:someone@example.org"},
      {"files/a//user@b?x", "files/a//user@b"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(redactedUrl(c.url), c.kept) << c.url;
  }
}

// A path names an address without its query, fragment and user part; any other path, whose
// "?" and "#" belong to its names, stays whole.
TEST(RedactedUrlTest, APathIsRedactedOnlyWhenItIsAnAddress) {
  const struct {
    const char* path;
    const char* kept;
  } cases[] = {
      {"https://cdn.example/c/113.svg?Expires=1&Signature=ab/cd.ef_gh&Key-Pair-Id=K1", "https://cdn.example/c/113.svg"},
      {"https://user:pw@cdn.example/p.opus#t=1", "https://cdn.example/p.opus"},
      {"/home/me/Kits/What?.wav", "/home/me/Kits/What?.wav"},
      {"res:/images/a#b.png", "res:/images/a#b.png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(redactedPath(Path(c.path)), c.kept) << c.path;
  }
  EXPECT_EQ(redactedPath(Path()), "INVALID");
}

}  // namespace
}  // namespace fyrne
