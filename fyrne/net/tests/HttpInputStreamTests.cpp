/*
 * Checks the stream that makeHttpInputStream returns, and detail::HttpInputStream built directly
 * with a cache file, against two local servers. A test opens a stream and drains it through
 * readOut, which turns a thrown stream failure into a value to compare. It can then ask the stream
 * buffer for the outcome with pubsync: 0 after a good transfer, -1 after a failed one. Where the
 * requests themselves matter, the loopback server's records are compared too. The caching fixture
 * reuses this and adds a storage entity and a real file, whose state must follow the transfer.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <ios>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fyrne/EntityHandle.h"
#include "fyrne/net/CacheFileState.h"
#include "fyrne/net/HttpInputStream.h"
#include "fyrne/net/detail/HttpStreamBuffer.h"
#include "support/EnvironmentGuard.h"
#include "support/FileSizeLimit.h"
#include "support/LoopbackHttpServer.h"
#include "support/NetTestHost.h"
#include "support/NginxServer.h"
#include "support/TempFolder.h"

namespace fyrne::net {
namespace {

using test::LoopbackHttpServer;

constexpr std::size_t kLargeSize = 5 * 1024 * 1024;

// What a reader got: the bytes, and the message of the failure that ended the reading, if any.
struct Reading {
  std::string bytes;
  std::optional<std::string> failure;
};

// Reads to the end in pieces of `piece` bytes (single bytes through get()), at most `limit`.
Reading readOut(std::istream& stream, std::size_t piece, std::size_t limit = std::string::npos) {
  Reading reading;
  // With badbit in the mask the istream rethrows what its buffer throws; otherwise it would
  // swallow the exception and the message would be lost. eofbit and failbit stay out of the mask,
  // so a plain end of data does not throw.
  stream.exceptions(std::ios_base::badbit);
  try {
    if (piece == 1) {
      for (int c = stream.get(); c != std::char_traits<char>::eof() && reading.bytes.size() < limit; c = stream.get()) {
        reading.bytes.push_back(static_cast<char>(c));
        // Stopping before the loop's next get() leaves the byte after the limit in the stream,
        // which callers that go on reading or seek from the current position depend on.
        if (reading.bytes.size() == limit) {
          break;
        }
      }
    } else {
      std::string chunk(piece, '\0');
      while (reading.bytes.size() < limit) {
        const std::size_t wanted = std::min(piece, limit - reading.bytes.size());
        stream.read(chunk.data(), static_cast<std::streamsize>(wanted));
        // Appended before the state is checked, because a short last read still delivers bytes:
        // 5000 bytes in pieces of 4096 arrive as 4096 and then 904 with eofbit and failbit set. If
        // read() throws, this line is skipped and the bytes of that piece are missing from the
        // result.
        reading.bytes.append(chunk.data(), static_cast<std::size_t>(stream.gcount()));
        if (!stream) {
          break;
        }
      }
    }
  } catch (const std::ios_base::failure& failure) {
    reading.failure = failure.what();
  }
  return reading;
}

// Gives one element per request, nullopt for a request without a Range header. An empty result
// thus means that no request was made, which {std::nullopt} does not.
std::vector<std::optional<std::string>> rangesOf(const std::vector<test::RecordedRequest>& requests) {
  std::vector<std::optional<std::string>> ranges;
  for (const test::RecordedRequest& request : requests) {
    ranges.push_back(request.header("Range"));
  }
  return ranges;
}

class HttpInputStreamTest : public test::NetActionTest {
protected:
  void SetUp() override {
    NetActionTest::SetUp();
    // SSL_CERT_FILE is where OpenSSL's default lookup finds its CA certificates. The member
    // servers are constructed before SetUp runs, so caFile() can be asked here.
    m_environment.set("SSL_CERT_FILE", m_nginx.caFile().string());
  }

  std::unique_ptr<std::istream> open(const std::string& url) { return makeHttpInputStream(url); }

  LoopbackHttpServer m_server;
  test::NginxServer m_nginx{{{"large.bin", kLargeSize}, {"small.bin", 20000}}};
  // Declared after m_nginx and so destroyed before it, while the server whose CA file the variable
  // names still exists.
  vfs::test::EnvironmentGuard m_environment;
};

TEST_F(HttpInputStreamTest, ReadsTheWholeResourceInAnyPieceSize) {
  const std::string expected = m_nginx.content("large.bin");
  // Single bytes go through get(), 1 MiB pieces through read(). kLargeSize is exactly five such
  // pieces, so the sixth read gets no bytes and finds just the end.
  for (std::size_t piece : {std::size_t{1}, std::size_t{1024 * 1024}}) {
    SCOPED_TRACE(piece);
    std::unique_ptr<std::istream> stream = open(m_nginx.url("/files/large.bin"));
    const Reading reading = readOut(*stream, piece);
    EXPECT_FALSE(reading.failure);
    // EXPECT_EQ would print both 5 MiB strings on a mismatch.
    EXPECT_TRUE(reading.bytes == expected) << "read " << reading.bytes.size() << " bytes";
    EXPECT_EQ(stream->rdbuf()->pubsync(), 0);
  }
}

TEST_F(HttpInputStreamTest, SeeksSendRangesOnlyWhenThePositionChanges) {
  // Must agree with the length in the /ranged/1000 address and with the literal bytes=990- in the
  // table.
  constexpr long long kLength = 1000;
  struct Row {
    const char* name;
    long long offset;
    std::ios_base::seekdir direction;
    long long returned;
    std::vector<std::optional<std::string>> requests;  // their Range headers
    long long nextAt;  // where the bytes read next lie; kLength for end-of-file
  };
  // Each row starts at position 100. Keeping the position costs no request, nor does going to or
  // past the known end, where the next read yields end-of-file. One byte further needs a new
  // request even though that byte may be buffered. Position 0 is requested without a Range header.
  // A refused seek returns -1 and leaves the reader at 100.
  const std::vector<Row> rows = {
      {"by 0 from the current position", 0, std::ios_base::cur, 100, {}, 100},
      {"one further, inside the buffer", 1, std::ios_base::cur, 101, {"bytes=101-"}, 101},
      {"back to the start", 0, std::ios_base::beg, 0, {std::nullopt}, 0},
      {"to the end", 0, std::ios_base::end, kLength, {}, kLength},
      {"10 before the end", -10, std::ios_base::end, kLength - 10, {"bytes=990-"}, kLength - 10},
      {"to a negative position", -1, std::ios_base::beg, -1, {}, 100},
      {"beyond the end", kLength + 100, std::ios_base::beg, kLength + 100, {}, kLength},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<std::istream> stream = open(m_server.url("/ranged/1000"));
    ASSERT_EQ(readOut(*stream, 100, 100).bytes, LoopbackHttpServer::pattern(0, 100));
    // Drops the request of the opening read, so that the records compared below stem from the seek
    // and the read after it.
    m_server.clearRecords();
    // Calls the buffer directly because seekg() would set failbit on the -1 of the negative row,
    // and the following read would then deliver nothing.
    EXPECT_EQ(static_cast<long long>(stream->rdbuf()->pubseekoff(row.offset, row.direction)), row.returned);
    const Reading next = readOut(*stream, 10, 10);
    EXPECT_FALSE(next.failure);
    // Ten bytes or what is left: nextAt 990 gives min(10, 10) = 10, nextAt 1000 gives 0.
    EXPECT_EQ(next.bytes, LoopbackHttpServer::pattern(static_cast<std::size_t>(row.nextAt),
                                                     static_cast<std::size_t>(std::min(10LL, kLength - row.nextAt))));
    EXPECT_EQ(rangesOf(m_server.records()), row.requests);
  }
}

TEST_F(HttpInputStreamTest, EndSeeksLearnTheWholeLengthFromTheHeadersAndKeepTheData) {
  // The length of a 206 answer is the whole length from its Content-Range, not the remainder.
  std::unique_ptr<std::istream> ranged = open(m_server.url("/ranged/1000"));
  EXPECT_EQ(static_cast<long long>(ranged->rdbuf()->pubseekoff(500, std::ios_base::beg)), 500);
  // Taking the remaining 500 bytes for the whole length would give 500 here.
  EXPECT_EQ(static_cast<long long>(ranged->rdbuf()->pubseekoff(0, std::ios_base::end)), 1000);

  // Without any length the seek fails and leaves the position and the unread bytes alone.
  std::unique_ptr<std::istream> chunked = open(m_server.url("/chunked/5000"));
  EXPECT_EQ(readOut(*chunked, 10, 10).bytes, LoopbackHttpServer::pattern(0, 10));
  EXPECT_EQ(static_cast<long long>(chunked->rdbuf()->pubseekoff(-10, std::ios_base::end)), -1);
  // A zero offset from the current position is a query; it must still say 10, and the other 4990
  // bytes must still follow.
  EXPECT_EQ(static_cast<long long>(chunked->rdbuf()->pubseekoff(0, std::ios_base::cur)), 10);
  const Reading rest = readOut(*chunked, 4096);
  EXPECT_FALSE(rest.failure);
  EXPECT_TRUE(rest.bytes == LoopbackHttpServer::pattern(10, 4990));

  // A position past the end found by the server (416) is the end of the data, not a failure.
  std::unique_ptr<std::istream> past = open(m_server.url("/ranged/1000"));
  // Nothing has been read yet, so the length is unknown and the seek is accepted as it stands. In
  // the table of the previous test the length was known by then, so no request was needed.
  EXPECT_EQ(static_cast<long long>(past->rdbuf()->pubseekoff(1100, std::ios_base::beg)), 1100);
  const Reading nothing = readOut(*past, 100);
  EXPECT_EQ(nothing.bytes, "");
  EXPECT_FALSE(nothing.failure);
  EXPECT_EQ(past->rdbuf()->pubsync(), 0);

  // An interim response announces no length.
  std::unique_ptr<std::istream> hinted = open(m_server.url("/early-hints/300"));
  // The 103 response comes first; the seek has to go on to the headers of the final response to
  // find 300.
  EXPECT_EQ(static_cast<long long>(hinted->rdbuf()->pubseekoff(0, std::ios_base::end)), 300);

  // The length header in capitals counts.
  std::unique_ptr<std::istream> upper = open(m_server.url("/upper-length/42"));
  EXPECT_EQ(static_cast<long long>(upper->rdbuf()->pubseekoff(0, std::ios_base::end)), 42);
}

// libcurl hands a chunked body's trailer to the header callback after the body.
TEST_F(HttpInputStreamTest, AChunkedBodyWithATrailerIsReadToTheEnd) {
  std::unique_ptr<std::istream> stream = open(m_server.url("/chunked/5000?trailer=X-Checksum:%201"));
  const Reading reading = readOut(*stream, 4096);
  // The message after << is evaluated only when the expectation fails, so the dereference happens
  // only if there is a failure to show.
  EXPECT_FALSE(reading.failure) << *reading.failure;
  EXPECT_TRUE(reading.bytes == LoopbackHttpServer::pattern(0, 5000)) << "read " << reading.bytes.size() << " bytes";
  EXPECT_EQ(stream->rdbuf()->pubsync(), 0);
}

// A server that answers a range request with the whole body starts at byte 0, so the stream has to
// drop the first 1000 bytes itself. Both locations must give the same remaining 19000 bytes.
TEST_F(HttpInputStreamTest, AServerThatIgnoresRangeIsReadFromTheTarget) {
  const std::string expected = m_nginx.content("small.bin");
  for (const char* location : {"/whole/small.bin", "/files/small.bin"}) {
    SCOPED_TRACE(location);
    std::unique_ptr<std::istream> stream = open(m_nginx.url(location));
    stream->seekg(1000);
    const Reading reading = readOut(*stream, 4096);
    EXPECT_FALSE(reading.failure);
    EXPECT_TRUE(reading.bytes == expected.substr(1000)) << "read " << reading.bytes.size() << " bytes";
  }
}

TEST_F(HttpInputStreamTest, ARedirectGivesTheFinalResponsesStatusAndLength) {
  std::unique_ptr<std::istream> stream = open(m_nginx.url("/moved/small.bin"));
  EXPECT_EQ(readOut(*stream, 10, 10).bytes, m_nginx.content("small.bin").substr(0, 10));
  EXPECT_EQ(stream->rdbuf()->pubsync(), 0) << "the final status is a success";
  // The redirect response can carry a length of its own; the seek must use that of the file it
  // leads to.
  EXPECT_EQ(static_cast<long long>(stream->rdbuf()->pubseekoff(0, std::ios_base::end)), 20000);
}

TEST_F(HttpInputStreamTest, FailedTransfersFailTheReadAfterTheBytesThatArrived) {
  struct Row {
    const char* target;
    std::string delivered;
  };
  const std::vector<Row> rows = {
      {"/status/404?body=gone", "gone"},
      {"/cut/500?total=1000", LoopbackHttpServer::pattern(0, 500)},
      {"/reset", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.target);
    std::unique_ptr<std::istream> stream = open(m_server.url(row.target));
    // Read in single bytes, since a throw inside a larger read() would lose the bytes already in
    // that piece and hide what was delivered.
    const Reading reading = readOut(*stream, 1);
    EXPECT_EQ(reading.bytes, row.delivered);
    // Compares the 23 characters of the prefix, because the text after it in what() can vary.
    // Without a failure, "none" makes the comparison fail.
    EXPECT_EQ(reading.failure.value_or("none").substr(0, 23), "HTTP stream read failed");
    EXPECT_EQ(stream->rdbuf()->pubsync(), -1);
  }
}

TEST_F(HttpInputStreamTest, BlanksInTheAddressAreSentEscaped) {
  std::unique_ptr<std::istream> stream = open(m_server.url("/ranged/10/a b c"));
  EXPECT_EQ(readOut(*stream, 100).bytes, LoopbackHttpServer::pattern(0, 10));
  const std::vector<test::RecordedRequest> records = m_server.records();
  // One record shows that reading to the end made no second request; the assertion also guards the
  // index below.
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records[0].target, "/ranged/10/a%20b%20c");
}

// A cache entry in the main storage, fed by a stream that writes into a real file.
class HttpInputStreamCacheTest : public HttpInputStreamTest {
protected:
  // Must agree with the 300000 written out in the addresses of the tests below.
  static constexpr std::size_t kSize = 300000;

  // Replaces the previous entry and, since std::ofstream truncates by default, the previous file
  // contents. A stream from an earlier call must be gone by then, as its handle refers to the
  // destroyed entity and it writes to the same file; the tests scope their streams accordingly.
  std::unique_ptr<std::istream> openCaching(const std::string& url) {
    Storage& storage = host().system().storage();
    if (m_entity != EntityId{0}) {
      storage.destroy(m_entity);  // one entry per URL
    }
    m_entity = storage.create();
    CacheFileState state;
    state.path = Path(url);
    // Set from the start so that the tests can see the stream clear it.
    state.isDownloading = true;
    EXPECT_TRUE(storage.assignOrUpdate<CacheFileState>(m_entity, state).hasValue());
    ComponentHandle<CacheFileState> handle(EntityHandle(m_entity, &storage));
    auto file = std::make_unique<std::ofstream>(m_folder.native("entry.bin"), std::ios::binary);
    return std::make_unique<detail::HttpInputStream>(url, std::move(file), std::move(handle));
  }
  // Returns a copy made at the time of the call, so it has to be called again to see a later
  // change. If the lookup fails, the expectation records it and a default state lets the test run
  // on.
  CacheFileState entry() {
    Result<ComponentData<CacheFileState>> stored = host().system().storage().get<CacheFileState>(m_entity);
    EXPECT_TRUE(stored.hasValue());
    return stored ? *stored->value() : CacheFileState{};
  }
  // Opens the file afresh and so sees what has reached the file system, not what the stream's
  // ofstream may still hold in its buffer.
  std::string cached() const {
    std::ifstream in(m_folder.native("entry.bin"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  vfs::test::TempFolder m_folder;
  EntityId m_entity{0};
};

TEST_F(HttpInputStreamCacheTest, AReadToTheEndCompletesTheEntry) {
  std::unique_ptr<std::istream> stream = openCaching(m_server.url("/ranged/300000"));
  const Reading reading = readOut(*stream, 65536);
  EXPECT_FALSE(reading.failure);
  EXPECT_TRUE(reading.bytes == LoopbackHttpServer::pattern(0, kSize));
  // The stream is still alive here, so the entry must be completed and the file fully written when
  // the end is read, not when the stream is destroyed.
  const CacheFileState state = entry();
  EXPECT_TRUE(state.isComplete);
  EXPECT_FALSE(state.isDownloading);
  EXPECT_EQ(state.size, kSize);
  EXPECT_NE(state.lastAccessed, TimePoint{});
  EXPECT_TRUE(cached() == reading.bytes);
}

TEST_F(HttpInputStreamCacheTest, AnEntryLeftHalfWayStaysIncomplete) {
  {
    SCOPED_TRACE("destroyed half-way");
    std::unique_ptr<std::istream> stream = openCaching(m_server.url("/ranged/300000"));
    readOut(*stream, 1000, kSize / 2);
    // No further read or seek follows, so clearing isDownloading falls to the destructor.
    stream.reset();
    EXPECT_FALSE(entry().isComplete);
    EXPECT_FALSE(entry().isDownloading);
  }
  {
    SCOPED_TRACE("seek half-way");
    std::unique_ptr<std::istream> stream = openCaching(m_server.url("/ranged/300000"));
    readOut(*stream, 1000, 1000);
    // The jump from 1000 to 150000 leaves a gap, so the file can no longer become a whole copy.
    // The flag must be cleared by the seek itself, before another read.
    stream->seekg(kSize / 2);
    EXPECT_FALSE(entry().isDownloading);
    const std::size_t copied = cached().size();
    const Reading rest = readOut(*stream, 65536);
    EXPECT_TRUE(rest.bytes == LoopbackHttpServer::pattern(kSize / 2, kSize / 2));
    EXPECT_EQ(cached().size(), copied) << "the rest is not copied";
    EXPECT_FALSE(entry().isComplete);
    EXPECT_FALSE(entry().isDownloading);
  }
  {
    SCOPED_TRACE("connection cut");
    std::unique_ptr<std::istream> stream = openCaching(m_server.url("/cut/500?total=1000"));
    // 500 bytes in pieces of 100 are five full reads, and the sixth throws with nothing in its
    // piece to lose. With pieces of 300, the throw could cost the last 200 bytes.
    const Reading reading = readOut(*stream, 100);
    EXPECT_EQ(reading.bytes.size(), 500U);
    EXPECT_TRUE(reading.failure);
    EXPECT_FALSE(entry().isComplete);
    EXPECT_FALSE(entry().isDownloading);
  }
}

TEST_F(HttpInputStreamCacheTest, AFullVolumeStopsTheCopyButNotTheReader) {
  std::unique_ptr<std::istream> stream = openCaching(m_server.url("/ranged/300000"));
  Reading reading;
  {
    // 65536 bytes are well below the 300000 of the body, so the copy fails part-way. The limit is
    // destroyed with this block, before the entry is checked.
    vfs::test::FileSizeLimit limit(64 * 1024);
    reading = readOut(*stream, 4096);
    // Reports on the transfer, so a failed copy must not turn it into -1.
    EXPECT_EQ(stream->rdbuf()->pubsync(), 0);
  }
  EXPECT_FALSE(reading.failure);
  EXPECT_TRUE(reading.bytes == LoopbackHttpServer::pattern(0, kSize));
  EXPECT_FALSE(entry().isComplete);
  EXPECT_FALSE(entry().isDownloading);
}

}  // namespace
}  // namespace fyrne::net
