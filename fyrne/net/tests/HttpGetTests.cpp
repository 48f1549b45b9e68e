/*
 * Runs the HttpGet action against real servers and checks the response, the destination file and
 * the requests that were sent. The loopback server records requests and offers odd answers on
 * demand, while nginx adds TLS, HTTP/2, ETags and range handling. Tests build an action with
 * get(), download() or nginxDownload(), adjust its fields and run it, many of them more than once,
 * so files and records left by one run are the starting state of the next. Much of the checking is
 * about what remains on disk after a refusal, a cut transfer, a resume or a cancel.
 */
#include "fyrne/net/actions/HttpGet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fyrne/AsyncHandle.h"
#include "fyrne/net/HttpErrorCodes.h"
#include "fyrne/net/HttpRequestProgress.h"
#include "fyrne/net/UrlEscape.h"
#include "support/ConnectTunnel.h"
#include "support/EnvironmentGuard.h"
#include "support/FileSizeLimit.h"
#include "support/LoopbackHttpServer.h"
#include "support/NetTestHost.h"
#include "support/NginxServer.h"
#include "support/SanitizedAllocator.h"
#include "support/TempFolder.h"
#include "support/TimeScale.h"

namespace fyrne::net {
namespace {

using actions::HttpGet;
using test::LoopbackHttpServer;

// Folds success and failure into one string, so a single comparison covers both and an unexpected
// outcome prints itself.
std::string messageOf(const Result<HttpResponse>& result) {
  return result ? std::string("success") : std::string(result.error().message());
}

std::string textOf(const BinaryBlob& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Absent is nullopt and a header without a value is an empty string; the checks for dropped
// headers depend on that difference.
std::optional<std::string> headerOf(const HttpResponse& response, std::string_view name) {
  const auto found = response.headers.find(name);
  return found != response.headers.end() ? std::optional<std::string>(found->value) : std::nullopt;
}

class HttpGetTest : public test::NetActionTest {
protected:
  HttpGet get(std::string_view target) const {
    HttpGet action;
    action.url = m_server.url(target);
    return action;
  }
  // Leaves allowOverwrite at its default, with which an existing destination is refused. A test
  // that writes the same file twice has to set it.
  HttpGet download(std::string_view target, std::string_view file) const {
    HttpGet action = get(target);
    action.destFilePath = m_folder.path(file);
    return action;
  }

  LoopbackHttpServer m_server;
  vfs::test::TempFolder m_folder;
};

// nginx over TLS with HTTP/2, trusted through SSL_CERT_FILE.
class HttpGetTlsTest : public HttpGetTest {
protected:
  // The variable has to be set before a test body runs its first action, or the certificate of the
  // test server would not be accepted.
  void SetUp() override {
    HttpGetTest::SetUp();
    m_environment.set("SSL_CERT_FILE", m_nginx.caFile().string());
  }
  HttpGet nginxDownload(std::string_view target, std::string_view file) const {
    HttpGet action;
    action.url = m_nginx.url(target);
    action.destFilePath = m_folder.path(file);
    return action;
  }

  test::NginxServer m_nginx;
  vfs::test::EnvironmentGuard m_environment;
};

TEST_F(HttpGetTest, InMemoryWithParametersAndHeaders) {
  HttpGet action = get("/bytes/5");
  // Inserted as b, then a, but the query is expected as "a=7&b=x%20y": parameters are ordered by
  // name, a number is written as text and a space becomes %20, not a plus sign.
  action.params["b"] = Any(std::string("x y"));
  action.params["a"] = Any(7);
  // A tab, two bytes outside ASCII and quotes must reach the server untouched, which is why the
  // raw header block is searched below.
  action.headers["X-Token"] = "v\t\xC3\xA4 \"q\"";
  action.headers["Accept"] = "text/plain";
  Result<HttpResponse> response = run(action);
  ASSERT_TRUE(response) << messageOf(response);
  EXPECT_EQ(response->statusCode, HttpStatusCode::kOK);
  EXPECT_EQ(textOf(response->body), LoopbackHttpServer::pattern(0, 5));
  EXPECT_EQ(response->downloadedSize, ByteSize(5));
  EXPECT_EQ(headerOf(*response, "content-length"), "5");
  EXPECT_EQ(headerOf(*response, "server"), "loopback-test");
  EXPECT_GT(response->totalTimeSeconds, 0.0);

  // This URL already has a query, so the parameters must be joined with "&": "/bytes/5?x=0"
  // becomes "/bytes/5?x=0&a=7&b=x%20y".
  action.url = m_server.url("/bytes/5?x=0");
  // Turning headers off empties the map in the response; the request itself still succeeds and is
  // recorded.
  action.loadHeaders = false;
  Result<HttpResponse> second = run(action);
  ASSERT_TRUE(second) << messageOf(second);
  EXPECT_TRUE(second->headers.empty());

  const std::vector<test::RecordedRequest> records = m_server.records();
  ASSERT_EQ(records.size(), 2U);
  EXPECT_EQ(records[0].target, "/bytes/5?a=7&b=x%20y");
  EXPECT_EQ(records[1].target, "/bytes/5?x=0&a=7&b=x%20y");
  EXPECT_EQ(records[0].method, "GET");
  EXPECT_EQ(records[0].header("accept"), "text/plain");
  // The surrounding line breaks make this an exact match of a whole header line, including the
  // case of its name.
  EXPECT_NE(records[0].rawHeaders.find("\r\nX-Token: v\t\xC3\xA4 \"q\"\r\n"), std::string::npos)
      << records[0].rawHeaders;
}

// Runs the action over answers that are preceded by others (a redirect, early hints, a proxy's
// reply to CONNECT) and over an error. A 2xx body goes to the file and leaves the memory body
// empty; the 404 does the reverse.
TEST_F(HttpGetTlsTest, TheFinalResponseDecidesStatusHeadersAndDestination) {
  test::ConnectTunnel tunnel;
  const std::string served = m_nginx.content("data.bin");
  struct Case {
    const char* trace;
    std::string url;
    bool throughTunnel;
    HttpStatusCode status;
    std::string file;  // what the destination holds afterwards
    std::string body;  // what stays in memory
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::string> absentHeaders;
  };
  const Case cases[] = {
      {"200", m_server.url("/bytes/10"), false, HttpStatusCode::kOK, LoopbackHttpServer::pattern(0, 10), "",
       {{"content-length", "10"}}, {}},
      {"302 then 200", m_server.url("/redirect?to=/bytes/10"), false, HttpStatusCode::kOK,
       LoopbackHttpServer::pattern(0, 10), "", {{"x-hop", "redirect"}, {"content-length", "10"}}, {}},
      {"103 then 200", m_server.url("/early-hints/10"), false, HttpStatusCode::kOK, LoopbackHttpServer::pattern(0, 10),
       "", {{"link", "</style.css>; rel=preload"}, {"content-length", "10"}}, {}},
      {"a header that looks like a status line", m_server.url("/odd-header/10"), false, HttpStatusCode::kOK,
       LoopbackHttpServer::pattern(0, 10), "", {{"http-x", "5"}}, {}},
      {"nginx over HTTP/2, 302 then 200", m_nginx.url("/moved/data.bin"), false, HttpStatusCode::kOK, served, "",
       {{"content-length", std::to_string(served.size())}}, {}},
      {"through a CONNECT tunnel", m_nginx.url("/files/data.bin"), true, HttpStatusCode::kOK, served, "",
       {{"content-length", std::to_string(served.size())}}, {"proxy-agent"}},
      {"404", m_server.url("/status/404"), false, HttpStatusCode::kNotFound, "", "error page",
       {{"content-type", "text/plain"}}, {}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    vfs::test::EnvironmentGuard proxy;
    // A no_proxy value from the surrounding environment could cover the test server's address and
    // send the request past the tunnel, so both spellings are cleared. https_proxy is cleared as
    // well in the cases that must connect directly.
    proxy.set("no_proxy", std::nullopt);
    proxy.set("NO_PROXY", std::nullopt);
    proxy.set("https_proxy", c.throughTunnel ? std::optional<std::string>(tunnel.proxyUrl()) : std::nullopt);
    HttpGet action;
    action.url = c.url;
    // Each case needs a name of its own, because an existing destination is refused without
    // allowOverwrite.
    const std::string file = "out" + std::to_string(index++);
    action.destFilePath = m_folder.path(file);
    std::vector<HttpRequestProgress> reports;
    Result<HttpResponse> response = runCollecting(action, reports);
    ASSERT_TRUE(response) << messageOf(response);
    EXPECT_EQ(response->statusCode, c.status);
    EXPECT_EQ(m_folder.read(file), c.file);
    EXPECT_EQ(textOf(response->body), c.body);
    // One of the two is empty in each case, so the sum is the size of the other: for the 404 it is
    // 0 + 10, the length of "error page".
    EXPECT_EQ(response->downloadedSize, ByteSize(c.file.size() + c.body.size()));
    for (const auto& [name, value] : c.headers) {
      EXPECT_EQ(headerOf(*response, name), value) << name;
    }
    for (const std::string& name : c.absentHeaders) {
      EXPECT_EQ(headerOf(*response, name), std::nullopt) << name;
    }
    ASSERT_FALSE(reports.empty());
    // The last report must carry the final status too, not that of an earlier 302 or 103.
    EXPECT_EQ(reports.back().statusCode, c.status);
  }
  // A single entry shows both that the tunneled case used the proxy and that the other cases went
  // around it.
  EXPECT_EQ(tunnel.targets(), std::vector<std::string>{"127.0.0.1:" + std::to_string(m_nginx.port())});
  const std::vector<std::string> log = m_nginx.accessLog();
  ASSERT_FALSE(log.empty());
  // The redirect case is the first to reach nginx, so its log line is at the front. It also shows
  // that HTTP/2 was really negotiated.
  EXPECT_NE(log.front().find("GET /moved/data.bin HTTP/2.0 302"), std::string::npos) << log.front();
}

TEST_F(HttpGetTest, DestinationAndHeaderRules) {
  std::filesystem::create_directories(m_folder.native("folder"));
  m_folder.write("existing.bin", "keep");
  const struct {
    const char* trace;
    const char* file;
    const char* message;
  } refused[] = {
      {"a directory", "folder", "Invalid destination file"},
      {"an existing file", "existing.bin", "Destination file already exists"},
  };
  // Both refusals are decided from the destination alone; the record check further down confirms
  // that no request went out.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.trace);
    EXPECT_EQ(messageOf(run(download("/bytes/10", c.file))), c.message);
  }
  // The parent folder does not exist and is not created. The error kind is checked besides the
  // text, since callers can branch on it.
  const Result<HttpResponse> unopened = run(download("/bytes/10", "missing/folder.bin"));
  EXPECT_EQ(messageOf(unopened), "Failed to create output stream");
  EXPECT_TRUE(unopened.error().is(kOutputStreamNotCreated));
  // Overwriting is allowed here, so the header is the one reason left to refuse. The file must
  // still read "keep" afterwards, which means headers are checked before the destination is
  // emptied.
  HttpGet injected = download("/bytes/10", "existing.bin");
  injected.allowOverwrite = true;
  injected.headers["X-Token"] = "abc\r\nX-Injected: 1";
  EXPECT_EQ(messageOf(run(injected)), "Headers must not be CRLF terminated");
  EXPECT_TRUE(m_server.records().empty()) << "nothing was sent";
  EXPECT_EQ(m_folder.read("existing.bin"), "keep");

  HttpGet overwrite = download("/bytes/10", "existing.bin");
  overwrite.allowOverwrite = true;
  ASSERT_TRUE(run(overwrite));
  EXPECT_EQ(m_folder.read("existing.bin"), LoopbackHttpServer::pattern(0, 10));
  // The mask drops the file type bits and keeps the mode, which must be exactly 0600: read and
  // write for the owner, nothing for group or others.
  EXPECT_EQ(std::filesystem::status(m_folder.native("existing.bin")).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
      << "a downloaded file is the user's alone";

  // A link under the destination's name is not written through, to either end of an append.
  m_folder.write("target.bin", "the user's");
  std::filesystem::create_symlink(m_folder.native("target.bin"), m_folder.native("link.bin"));
  // Rewriting and appending may open the file in different ways, so the link has to be refused in
  // both modes, even with allowOverwrite set.
  for (const bool append : {false, true}) {
    SCOPED_TRACE(append ? "append" : "rewrite");
    HttpGet linked = download("/bytes/10", "link.bin");
    linked.allowOverwrite = true;
    linked.appendToFile = append;
    const Result<HttpResponse> refusedLink = run(linked);
    EXPECT_TRUE(!refusedLink && refusedLink.error().is(kOutputStreamNotCreated)) << messageOf(refusedLink);
  }
  EXPECT_EQ(m_folder.read("target.bin"), "the user's");
  // The one record is the successful overwrite above.
  EXPECT_EQ(m_server.records().size(), 1U) << "nothing was sent for a link";

  // Without a body the action sends HEAD instead of GET, and the destination is not created
  // although it was given.
  HttpGet headOnly = download("/bytes/10", "never.bin");
  headOnly.loadBody = false;
  Result<HttpResponse> response = run(headOnly);
  ASSERT_TRUE(response) << messageOf(response);
  EXPECT_EQ(response->statusCode, HttpStatusCode::kOK);
  EXPECT_TRUE(response->body.empty());
  EXPECT_FALSE(std::filesystem::exists(m_folder.native("never.bin")));
  const std::vector<test::RecordedRequest> records = m_server.records();
  ASSERT_EQ(records.size(), 2U);
  EXPECT_EQ(records[1].method, "HEAD");
}

TEST_F(HttpGetTlsTest, ResumingAppendsOnlyWhatTheServerSentAsTheRequestedRange) {
  const std::string served = m_nginx.content("data.bin");
  // data.bin has to be longer than this 1 MiB, or the requested range would begin past its end and
  // no 206 could come back.
  const std::size_t offset = 1024 * 1024;
  struct Case {
    const char* trace;
    std::string url;
    // The two cases spell the name differently, so the action has to recognize a caller's range
    // header whatever its case.
    const char* headerName;
    HttpStatusCode status;
  };
  // Both answers must end in the same file by different routes. The 206 is appended after the
  // first 1 MiB; the 200 carries the whole resource and has to replace what is there, since
  // appending it would give a file 1 MiB too long.
  const Case cases[] = {
      {"206 from a server that honours Range", m_nginx.url("/files/data.bin"), "Range",
       HttpStatusCode::kPartialContent},
      {"200 from a location that ignores Range", m_nginx.url("/whole/data.bin"), "range", HttpStatusCode::kOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    // Written anew for each case, because the case before left the file complete.
    m_folder.write("partial.bin", served.substr(0, offset));
    HttpGet action;
    action.url = c.url;
    action.destFilePath = m_folder.path("partial.bin");
    action.allowOverwrite = true;
    action.appendToFile = true;
    action.headers[c.headerName] = "bytes=" + std::to_string(offset) + "-";
    Result<HttpResponse> response = run(action);
    ASSERT_TRUE(response) << messageOf(response);
    EXPECT_EQ(response->statusCode, c.status);
    const std::string written = m_folder.read("partial.bin");
    EXPECT_EQ(written.size(), served.size());
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of data.
    EXPECT_TRUE(written == served) << "the file differs from the served one";
  }

  // A 206 that starts elsewhere than asked, or another 2xx answer, writes nothing.
  for (const char* target : {"/range-at/0/2000", "/status/203?body=whole"}) {
    SCOPED_TRACE(target);
    m_folder.write("partial.bin", LoopbackHttpServer::pattern(0, 500));
    HttpGet elsewhere = download(target, "partial.bin");
    elsewhere.allowOverwrite = true;
    elsewhere.appendToFile = true;
    // 500 is the length already on disk. Bytes that begin anywhere else would land at the wrong
    // offset, so the action must fail and leave those 500 bytes as they were.
    elsewhere.headers["Range"] = "bytes=500-";
    EXPECT_EQ(messageOf(run(elsewhere)), "Unexpected range in response");
    EXPECT_TRUE(m_folder.read("partial.bin") == LoopbackHttpServer::pattern(0, 500)) << "the partial file changed";
  }
}

// A resume sends the validator of the answer that began the file: a resource that changed since
// comes whole and rewrites the file, an unchanged one continues it.
TEST_F(HttpGetTlsTest, AResumeContinuesOnlyTheResourceThatBeganTheFile) {
  const std::string first = m_nginx.content("data.bin");
  const std::size_t offset = 1024 * 1024;
  // The first run has no Range: it writes the whole file and stores the answer's ETag in the
  // validator file, which the resumes below depend on.
  HttpGet action = nginxDownload("/files/data.bin", "data.bin");
  action.allowOverwrite = true;
  action.validatorFilePath = m_folder.path(".data.bin.validator");
  Result<HttpResponse> response = run(action);
  ASSERT_TRUE(response) << messageOf(response);
  const std::optional<std::string> firstTag = headerOf(*response, "etag");
  ASSERT_TRUE(firstTag);
  EXPECT_EQ(m_folder.read(".data.bin.validator"), *firstTag);

  // The same action goes on as a resume. validatorFilePath stays set, and the stored tag is sent
  // as If-Range along with the range.
  action.appendToFile = true;
  action.headers["Range"] = "bytes=" + std::to_string(offset) + "-";
  // Same size, other bytes, a later time stamp: what a server that replaced the file serves.
  std::string changed(first.rbegin(), first.rend());
  struct Case {
    const char* trace;
    const std::string* served;
    HttpStatusCode status;
  };
  // The order matters: the second case replaces the file on the server and nothing puts the old
  // one back.
  const Case cases[] = {
      {"unchanged: the range continues the file", &first, HttpStatusCode::kPartialContent},
      {"changed: the whole resource rewrites it", &changed, HttpStatusCode::kOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    if (c.served == &changed) {
      const std::filesystem::path served = m_nginx.servedFile("data.bin");
      std::ofstream(served, std::ios::binary | std::ios::trunc) << changed;
      // nginx builds its ETag from the modification time in seconds and the size. The size is the
      // same here, so a rewrite within the same second would keep the old tag; ten seconds more
      // guarantee a new one.
      std::filesystem::last_write_time(served, std::filesystem::last_write_time(served) + std::chrono::seconds(10));
    }
    // Cuts the file back to the first 1 MiB of the old content. In the changed case none of it may
    // survive, or the result would mix two versions.
    m_folder.write("data.bin", first.substr(0, offset));
    response = run(action);
    ASSERT_TRUE(response) << messageOf(response);
    EXPECT_EQ(response->statusCode, c.status);
    EXPECT_TRUE(m_folder.read("data.bin") == *c.served) << "the file differs from the served one";
    // The fallback turns a missing ETag into a plain mismatch instead of an access to an empty
    // optional.
    EXPECT_EQ(m_folder.read(".data.bin.validator"), headerOf(*response, "etag").value_or("none"));
    // nginx logs the If-Range it received, its quotes as \x22.
    const std::string line = m_nginx.accessLog().back();
    std::string logged = *firstTag;
    // Each quote becomes four characters, so the search goes on at + 4, behind the replacement:
    // "abc" in quotes turns into \x22abc\x22.
    for (std::size_t at = logged.find('"'); at != std::string::npos; at = logged.find('"', at + 4)) {
      logged.replace(at, 1, "\\x22");
    }
    // Both cases must send the first tag. The 206 of the first case leaves the same tag in the
    // validator file, so the second still asks with the old one and learns from the 200 that the
    // resource changed.
    EXPECT_NE(line.find("\"" + logged + "\" \"bytes=" + std::to_string(offset) + "-\""), std::string::npos) << line;
  }
  // After the rewrite the stored tag belongs to the new content, so a later resume would continue
  // that and not the old file.
  EXPECT_NE(m_folder.read(".data.bin.validator"), *firstTag);
}

// A server that gives no validator is resumed as before, without If-Range, and a validator left
// by an earlier answer goes once an answer without one begins the file.
TEST_F(HttpGetTest, AServerWithoutValidatorsIsResumedWithoutIfRange) {
  // Planted before a run that starts the file afresh. If it stayed, the next resume would send a
  // tag that has nothing to do with the bytes on disk.
  m_folder.write(".r.bin.validator", "\"left by an earlier answer\"");
  HttpGet action = download("/ranged/5000", "r.bin");
  action.allowOverwrite = true;
  action.validatorFilePath = m_folder.path(".r.bin.validator");
  ASSERT_EQ(messageOf(run(action)), "success");
  EXPECT_FALSE(std::filesystem::exists(m_folder.native(".r.bin.validator")));

  // Keeps 2000 of the 5000 bytes, so the 206 has to supply the other 3000 at the right place.
  m_folder.write("r.bin", LoopbackHttpServer::pattern(0, 2000));
  action.appendToFile = true;
  action.headers["Range"] = "bytes=2000-";
  Result<HttpResponse> response = run(action);
  ASSERT_TRUE(response) << messageOf(response);
  EXPECT_EQ(response->statusCode, HttpStatusCode::kPartialContent);
  EXPECT_TRUE(m_folder.read("r.bin") == LoopbackHttpServer::pattern(0, 5000));
  const std::vector<test::RecordedRequest> records = m_server.records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().header("Range"), "bytes=2000-");
  EXPECT_EQ(records.back().header("If-Range"), std::nullopt);
}

TEST_F(HttpGetTest, TransferFailures) {
  // The answer announces 5000 bytes and ends after 1000. The run fails, but the 1000 bytes stay in
  // the file, where a later resume could pick them up.
  HttpGet cut = download("/cut/1000?total=5000", "cut.bin");
  const Result<HttpResponse> broken = run(cut);
  EXPECT_EQ(messageOf(broken), "Download failed with partial data");
  EXPECT_TRUE(broken.error().is(kPartialData));
  EXPECT_EQ(m_folder.read("cut.bin"), LoopbackHttpServer::pattern(0, 1000)) << "what arrived stays";

  EXPECT_EQ(messageOf(run(download("/reset", "reset.bin"))), "Failure when receiving data from the peer");

  // The optional carries the result out of the block, so the limit on file size is gone before the
  // checks run. The 300000 bytes cannot fit into 65536, which makes a write fail in the middle of
  // the transfer.
  std::optional<Result<HttpResponse>> full;
  {
    vfs::test::FileSizeLimit limit(64 * 1024);
    full.emplace(run(download("/bytes/300000", "full.bin")));
  }
  EXPECT_EQ(messageOf(*full), "Failed to write to output stream");
  EXPECT_TRUE(full->error().is(kOutputStreamNotWritten));
}

// The peak resident memory of this process in kB (VmHWM), or -1.
long peakResidentKb() {
  // The kernel's high-water mark does not fall when memory is freed, so a single reading says
  // little and the caller compares two.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // stol skips the blanks after the colon and stops at the unit: "VmHWM:   10240 kB" gives
    // 10240.
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::stol(line.substr(6));
    }
  }
  return -1;
}

TEST_F(HttpGetTest, AnswersPastTheSizeLimitStopAtOnce) {
  // 536870912 bytes, eight times the default limit of 67108864, so an answer that was read to its
  // end would show clearly in the memory growth.
  constexpr long long kHuge = 512LL * 1024 * 1024;
  const std::string defaultLimit = "The answer passed the size limit of 67108864 bytes";
  // Announced or chunked, 2xx or an error page beside a destination file: the default limit
  // holds for whatever lands in memory, and memory stays far below the answer's size.
  struct Case {
    std::string target;
    bool toFile;
  };
  const Case cases[] = {
      {"/flood/" + std::to_string(kHuge), false},
      {"/flood/" + std::to_string(kHuge) + "?chunked=1", false},
      {"/flood/" + std::to_string(kHuge) + "?code=500", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // The growth of the peak in each case: under the sanitizers freed memory stays resident for
    // a while (a growing body's earlier buffers too), so the process's peak alone would add up
    // the cases before, and the bound is wider there; ThreadSanitizer's shadow adds several
    // times the bytes written. An answer held whole (512 MiB, times the shadow) passes none.
    constexpr long long kGrowthLimitKb = (fyrne::testing::kThreadSanitizer      ? 1024
                                          : fyrne::testing::kSanitizedAllocator ? 400
                                                                                : 200) *
                                         1024;
    // Read anew for each case. In a plain build the peak may then grow by 200 * 1024 kB, that is
    // 200 MiB, well under the 512 MiB answer. A reading of -1 fails the check that it is above 0.
    const long long before = peakResidentKb();
    Result<HttpResponse> response = run(c.toFile ? download(c.target, "error.bin") : get(c.target));
    EXPECT_EQ(messageOf(response), defaultLimit);
    EXPECT_GT(before, 0);
    EXPECT_LT(peakResidentKb() - before, kGrowthLimitKb) << "growth of the peak resident memory in kB";
  }
  EXPECT_TRUE(m_folder.read("error.bin").empty()) << "an error page never reaches the file";

  // A caller's own limits: the body in memory, and the file counting a resumed range's start.
  HttpGet exact = get("/bytes/1000");
  // The limit is inclusive: 1000 bytes fit into 1000, and 1001 fail.
  exact.maxBodyBytes = 1000;
  Result<HttpResponse> fits = run(exact);
  ASSERT_TRUE(fits) << messageOf(fits);
  EXPECT_EQ(fits->body.size(), 1000U);
  exact.url = m_server.url("/bytes/1001");
  const Result<HttpResponse> tooLong = run(exact);
  EXPECT_EQ(messageOf(tooLong), "The answer passed the size limit of 1000 bytes");
  EXPECT_TRUE(tooLong.error().is(kAnswerSizeLimitPassed));

  HttpGet file = download("/bytes/5000", "limited.bin");
  file.maxFileBytes = 4096;
  const Result<HttpResponse> tooLarge = run(file);
  EXPECT_EQ(messageOf(tooLarge), "The file passed the size limit of 4096 bytes");
  EXPECT_TRUE(tooLarge.error().is(kFileSizeLimitPassed));
  // An upper bound and not an exact size: the file may stop short of the limit, but it may not
  // pass it.
  EXPECT_LE(m_folder.read("limited.bin").size(), 4096U);

  m_folder.write("resumed.bin", LoopbackHttpServer::pattern(0, 3000));
  HttpGet resumed = download("/ranged/5000", "resumed.bin");
  resumed.appendToFile = true;
  resumed.allowOverwrite = true;
  resumed.headers["Range"] = "bytes=3000-";
  // The 3000 bytes on disk count: with the 2000 still to come the file reaches 5000, one more than
  // this limit. With 5000 the same resume succeeds.
  resumed.maxFileBytes = 4999;
  EXPECT_EQ(messageOf(run(resumed)), "The file passed the size limit of 4999 bytes");
  // The refused run may have written part of the range, so the starting state is rebuilt before
  // the next try.
  m_folder.write("resumed.bin", LoopbackHttpServer::pattern(0, 3000));
  resumed.maxFileBytes = 5000;
  ASSERT_EQ(messageOf(run(resumed)), "success");
  EXPECT_EQ(m_folder.read("resumed.bin"), LoopbackHttpServer::pattern(0, 5000));
}

TEST_F(HttpGetTest, RedirectRules) {
  EXPECT_EQ(messageOf(run(get("/loop"))), "Number of redirects hit maximum amount");
  EXPECT_EQ(m_server.records().size(), 6U) << "the first request and five redirects";
  // Clears the list so that the next count starts from zero.
  m_server.clearRecords();

  // A chain of exactly five redirects is followed to its end.
  std::string chain = "/bytes/10";
  // Builds the chain from the inside out. Each pass escapes the target so far, so that every hop
  // unwraps one level and finds the rest intact. Five passes give five redirects and one final
  // answer, six requests in total.
  for (int hop = 0; hop < 5; ++hop) {
    chain = "/redirect?to=" + escapeUrlComponent(chain);
  }
  Result<HttpResponse> followed = run(get(chain));
  ASSERT_TRUE(followed) << messageOf(followed);
  EXPECT_EQ(followed->statusCode, HttpStatusCode::kOK);
  EXPECT_EQ(textOf(followed->body), LoopbackHttpServer::pattern(0, 10));
  EXPECT_EQ(m_server.records().size(), 6U);
  m_server.clearRecords();

  m_folder.write("secret.txt", "secret");
  const std::string fileUrl = "file://" + m_folder.native("secret.txt").string();
  HttpGet local;
  local.url = fileUrl;
  EXPECT_EQ(messageOf(run(local)), "Unsupported protocol");
  // The scheme check must hold for redirect targets as well as for the URL the caller gave. The
  // single record is the request that was answered with the redirect.
  EXPECT_EQ(messageOf(run(get("/redirect?to=" + escapeUrlComponent(fileUrl)))), "Unsupported protocol");
  EXPECT_EQ(m_server.records().size(), 1U) << "the redirect to a file was not followed";
  m_server.clearRecords();

  // The redirect leads to the same server under the name localhost, so both requests end up in one
  // record list although the host differs. Credentials meant for the first host must not follow to
  // the second.
  HttpGet credentials = get("/to-localhost?path=/bytes/10");
  credentials.headers["authorization"] = "Bearer secret";
  credentials.headers["cookie"] = "session=secret";
  Result<HttpResponse> moved = run(credentials);
  ASSERT_TRUE(moved) << messageOf(moved);
  EXPECT_EQ(moved->statusCode, HttpStatusCode::kOK);
  const std::vector<test::RecordedRequest> records = m_server.records();
  ASSERT_EQ(records.size(), 2U);
  EXPECT_EQ(records[0].header("authorization"), "Bearer secret");
  EXPECT_EQ(records[0].header("cookie"), "session=secret");
  EXPECT_EQ(records[1].header("host"), "localhost:" + std::to_string(m_server.port()));
  EXPECT_EQ(records[1].header("authorization"), std::nullopt);
  EXPECT_EQ(records[1].header("cookie"), std::nullopt);
}

TEST_F(HttpGetTlsTest, HttpsDoesNotRedirectToPlainHttp) {
  // Redirects within plain HTTP are followed in the tests above, so it is the step down from https
  // that is refused here, with the same message as an unsupported scheme.
  EXPECT_EQ(messageOf(run(nginxDownload("/to-http/data.bin", "plain.bin"))), "Unsupported protocol");
  EXPECT_EQ(m_folder.read("plain.bin"), "");
}

TEST_F(HttpGetTest, CancelingKeepsWhatArrived) {
  // In the body's own context: canceled once 3000 bytes arrived.
  std::vector<HttpRequestProgress> reports;
  const auto canceled = runCollecting(download("/trickle/100000?chunk=1000&delay=0.05", "direct.bin"), reports,
                                      [](fyrne::detail::ActionState& state, const HttpRequestProgress& progress) {
                                        if (progress.downloadedSize.value >= 3000) {
                                          // Clearing this flag is the cancel signal for an action
                                          // that runs without a handle. It is set from inside the
                                          // progress callback, in the middle of the transfer.
                                          state.running = 0;
                                        }
                                      });
  EXPECT_EQ(messageOf(canceled), "Action was canceled");
  const std::string direct = m_folder.read("direct.bin");
  // More bytes may arrive before the cancel takes effect, so the size has just a lower bound.
  // Comparing with a pattern of the same length shows that what was kept has no gap.
  EXPECT_GE(direct.size(), 3000U);
  EXPECT_EQ(direct, LoopbackHttpServer::pattern(0, direct.size()));

  // On a queue, canceled through its handle.
  Result<AsyncHandle<Any>> handle =
      runner().runAsync("download", Any(download("/trickle/100000?chunk=1000&delay=0.05", "queued.bin")), EntityId{0});
  ASSERT_TRUE(handle);
  unsigned long long received = 0;
  handle->setProgressCallback([&](float, const Any& payload) {
    // A payload of another type is ignored, so received changes just on HTTP progress.
    if (const auto* progress = payload.tryGet<HttpRequestProgress>()) {
      received = progress->downloadedSize.value;
    }
  });
  ASSERT_TRUE(host().tickUntil([&] { return received >= 3000; }));
  const auto canceledAt = std::chrono::steady_clock::now();
  handle->cancel();
  ASSERT_TRUE(host().tickUntil([&] { return handle->isFinished(); }));
  // The cancel has to interrupt the running transfer promptly; the limit is scaled for slower
  // builds.
  EXPECT_LT(std::chrono::steady_clock::now() - canceledAt, fyrne::testing::scaledLimit(std::chrono::seconds(2)));
  EXPECT_TRUE(handle->isCanceled());
  const std::string queued = m_folder.read("queued.bin");
  EXPECT_GE(queued.size(), 3000U);
  // A full 100000 bytes would mean that the download ran to its end and the cancel came too late.
  EXPECT_LT(queued.size(), 100000U);
  EXPECT_EQ(queued, LoopbackHttpServer::pattern(0, queued.size()));
}

TEST_F(HttpGetTest, ProgressReports) {
  std::vector<HttpRequestProgress> sized;
  ASSERT_TRUE(runCollecting(get("/bytes/200000"), sized));
  ASSERT_FALSE(sized.empty());
  EXPECT_EQ(sized.back().statusCode, HttpStatusCode::kOK);
  EXPECT_EQ(sized.back().downloadedSize, ByteSize(200000));
  // The server announced the length, so the last report shows a total, and the downloaded size has
  // reached it.
  EXPECT_EQ(sized.back().totalDownloadSize, ByteSize(200000));
  EXPECT_GT(sized.back().receivedHeaderSize.value, 0U);

  std::vector<HttpRequestProgress> chunked;
  Result<HttpResponse> response = runCollecting(get("/chunked/200000"), chunked);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->body.size(), 200000U);
  // The status line, three header lines and the blank line; nothing more without a total.
  EXPECT_EQ(chunked.size(), 5U);
  // A chunked answer announces no length, so the total stays unset and the downloaded size stays 0
  // in these reports, even though the response holds 200000 bytes.
  for (const HttpRequestProgress& progress : chunked) {
    EXPECT_EQ(progress.downloadedSize, ByteSize());
    EXPECT_FALSE(progress.totalDownloadSize.has_value());
  }
  EXPECT_EQ(chunked.back().statusCode, HttpStatusCode::kOK);
}

}  // namespace
}  // namespace fyrne::net
