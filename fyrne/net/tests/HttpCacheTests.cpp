/*
 * Drives the HTTP file cache through files opened by URL, mostly from a loopback server. The tests
 * compare the bytes a reader gets, the requests the server recorded, and the cache entry, which is
 * a CacheFileState in the storage plus a file in the cache folder. States that are slow or hard to
 * reach are set by hand, and then the fields and the file have to be changed together, unless a
 * mismatch is the point. Later tests cover the clean-up and clear actions, their start from a
 * worker thread, and the state file that carries entries over a restart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFlags.h"
#include "fyrne/debug/ProfilerUtil.h"
#include "fyrne/net/HttpCachedFileAdapter.h"
#include "fyrne/net/HttpStreamingFileAdapter.h"
#include "fyrne/net/actions/CacheActions.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VfsModule.h"
#include "support/BlockedThread.h"
#include "support/FileSizeLimit.h"
#include "support/HttpFileSystemFixture.h"

namespace fyrne::net {
namespace {

using namespace std::chrono_literals;
using test::HttpFileSystemTest;
using test::LoopbackHttpServer;

// Reads from the stream's current position to its end. A read that fails midway looks like an
// early end, so the callers compare the whole text.
std::string readAll(std::istream& stream) {
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// A file that is missing or cannot be opened gives an empty string, not an error.
std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Tells which adapter the file was given, not whether a copy is on disk: a fresh entry passes
// before its file exists.
bool isCached(const vfs::File& file) { return dynamic_cast<HttpCachedFileAdapter*>(&file.adapter()) != nullptr; }

// Starts each test with the cache on. Tests that need it off, or that prepare the folder before it
// is enabled, use HttpFileSystemTest directly.
class HttpCacheTest : public HttpFileSystemTest {
protected:
  void SetUp() override {
    HttpFileSystemTest::SetUp();
    // A fatal assertion returns only from the function it stands in, so a failed base SetUp would
    // otherwise carry on here with a half-made fixture.
    if (!HasFatalFailure()) {
      enableCache();
    }
  }

public:
  // Public because a removal case calls it through an HttpCacheTest reference from inside a
  // derived test class, which protected access does not allow.
  Result<Any> runAction(const Any& action) { return runner().run(action, EntityId{0}); }

  // An entry made by the cache for the URL, with a file of `size` bytes and these fields.
  EntityId makeEntry(const std::string& url, std::size_t size, bool complete, bool downloading,
                     unsigned long long recordedSize, TimePoint lastAccessed = now()) {
    // Resolving the URL is enough to make the entry; its file does not exist until the next steps
    // write it.
    const vfs::File opened = file(url);
    EXPECT_TRUE(isCached(opened));
    const EntityId entry = entryOf(url);
    std::ofstream(entryFile(entry), std::ios::binary) << std::string(size, 'x');
    // The recorded size is a parameter of its own, so that an entry can disagree with its file,
    // such as 41 recorded for 40 bytes on disk.
    changeEntry(entry, [&](CacheFileState& state) {
      state.isComplete = complete;
      state.isDownloading = downloading;
      state.size = recordedSize;
      state.lastAccessed = lastAccessed;
    });
    return entry;
  }
};

TEST_F(HttpCacheTest, EntriesAreNamedByTwentyFourLettersAndTheUrlsExtension) {
  const struct {
    std::string url;
    std::string pattern;
  } cases[] = {
      {"https://example.test/thumbs/cover.png", "[a-z]{24}\\.png"},
      {"https://example.test/thumbs/cover", "[a-z]{24}"},
      // The address's query and fragment are no part of the name.
      {"https://example.test/thumbs/cover.png?Expires=1&Signature=a/b.c", "[a-z]{24}\\.png"},
      {"https://example.test/previews/kick.opus?v=3#t", "[a-z]{24}\\.opus"},
      {"https://example.test/thumbs/?name=cover.png", "[a-z]{24}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const vfs::File first = file(c.url);
    ASSERT_TRUE(isCached(first));
    const EntityId entry = entryOf(c.url);
    ASSERT_NE(entry, EntityId{0});
    const CacheFileState state = stateOf(entry);
    EXPECT_TRUE(std::regex_match(std::string(state.fsPath.text()), std::regex(c.pattern))) << state.fsPath.text();
    EXPECT_FALSE(state.isComplete);
    EXPECT_FALSE(state.isDownloading);
    // The clock runs between the two times and no exact value can be expected, so the check is an
    // order and a generous bound.
    EXPECT_GE(state.lastAccessed, state.created);
    EXPECT_LT(state.lastAccessed - state.created, 60s);
    // Resolving a URL reserves the name only; the file appears once a stream is opened.
    EXPECT_FALSE(std::filesystem::exists(entryFile(entry)));

    // A second open finds the same entry and creates nothing.
    const unsigned long long entries = storage().count(cacheRoot(), typeInfo<CacheFileState>().id);
    const vfs::File second = file(c.url);
    ASSERT_TRUE(isCached(second));
    EXPECT_EQ(entryOf(c.url), entry);
    EXPECT_EQ(stateOf(entry).fsPath, state.fsPath);
    EXPECT_EQ(storage().count(cacheRoot(), typeInfo<CacheFileState>().id), entries);
  }
  // Five addresses make five entries: `cover.png` with a query does not share the entry of
  // `cover.png` without one, though both names end in `.png`.
  EXPECT_EQ(storage().count(cacheRoot(), typeInfo<CacheFileState>().id), std::size(cases));
}

// A signed query may hold "//", "/./" and "/../": the server is asked for the address as written
// (only its path is folded, and the fragment stays with the client), and each address has a copy
// of its own, served again without a request.
TEST_F(HttpCacheTest, AnAddressIsRequestedAndCachedAsWritten) {
  const struct {
    std::string address;
    std::string target;
    std::size_t size;
  } cases[] = {
      {"/bytes/10?sig=ab//cd", "/bytes/10?sig=ab//cd", 10},
      {"/bytes/10?sig=ab/cd", "/bytes/10?sig=ab/cd", 10},
      {"/bytes/10?sig=ab/./cd", "/bytes/10?sig=ab/./cd", 10},
      {"/bytes/10?sig=x/../../bytes/20", "/bytes/10?sig=x/../../bytes/20", 10},
      {"/bytes//11/./x/..?sig=a//b", "/bytes/11?sig=a//b", 11},
      {"/bytes/12#part//a", "/bytes/12", 12},
      {"/bytes/12#part/./a", "/bytes/12", 12},
      {"/bytes/12?sig=a#part/../b", "/bytes/12?sig=a", 12},
  };
  // In `/bytes//11/./x/..?sig=a//b` the path loses its double slash, the `.` step and the `x/..`
  // pair, which leaves `/bytes/11`, while the `//` in the query stays.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // Cleared for each address, so that the single request found belongs to this one, even where
    // an earlier address had the same target.
    m_server.clearRecords();
    EXPECT_EQ(read(m_server.url(c.address)), LoopbackHttpServer::pattern(0, c.size));
    const std::vector<test::RecordedRequest> requests = m_server.records();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, c.target);
  }
  // The second pass reads the same addresses with the records cleared once before it, so a single
  // request from any of them would show.
  std::vector<Path> copies;
  m_server.clearRecords();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const std::string url = m_server.url(c.address);
    const EntityId entry = entryOf(url);
    ASSERT_NE(entry, EntityId{0});
    copies.push_back(stateOf(entry).fsPath);
    EXPECT_EQ(read(url), LoopbackHttpServer::pattern(0, c.size));
  }
  EXPECT_TRUE(m_server.records().empty());
  // std::unique finds equal neighbours only, hence the sort. No duplicates means that even
  // `/bytes/12#part//a` and `/bytes/12#part/./a`, which ask the server for the same target, have
  // separate files.
  std::sort(copies.begin(), copies.end(), [](const Path& a, const Path& b) { return a.text() < b.text(); });
  EXPECT_EQ(std::unique(copies.begin(), copies.end()), copies.end());
  EXPECT_EQ(storage().count(cacheRoot(), typeInfo<CacheFileState>().id), std::size(cases));
}

// The clock runs on between setting `created` and the open, so the case at the limit is set a
// second inside it.
TEST_F(HttpCacheTest, AnEntryOlderThanTheMaximumAgeIsMadeAnewAtTheOpen) {
  const std::string url = m_server.url("/bytes/10.png");
  const struct {
    const char* name;
    std::chrono::seconds age;
    bool replaced;
  } cases[] = {
      {"at the limit", 604799s, false},
      {"past the limit", 604801s, true},
  };
  // The ages lie one second on either side of 604800 seconds, which is seven days.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The second round may find the entry the first one left near its limit; that does not matter,
    // as the fields are overwritten next.
    ASSERT_TRUE(isCached(file(url)));
    const EntityId entry = entryOf(url);
    const TimePoint created = now() - c.age;
    // The entry is made complete with a size that matches the 4 bytes of `data`, so that its age
    // is the only reason to replace it.
    changeEntry(entry, [&](CacheFileState& state) {
      state.created = created;
      state.lastAccessed = created;
      state.isComplete = true;
      state.size = 4;
    });
    const CacheFileState before = stateOf(entry);
    std::ofstream(entryFile(entry), std::ios::binary) << "data";

    // Resolving the path does the replacing; no stream is opened in this test, so no request may
    // be recorded at the end.
    ASSERT_TRUE(isCached(file(url)));
    // The entity stays the same in both cases; what a replacement changes is its state and its
    // file.
    EXPECT_EQ(entryOf(url), entry);
    const CacheFileState after = stateOf(entry);
    if (c.replaced) {
      // The old name has to come from `before`, because entryFile now leads to the new one.
      EXPECT_FALSE(std::filesystem::exists(m_cache.native(before.fsPath.filename())));
      EXPECT_NE(after.fsPath, before.fsPath);
      // `created + c.age` is the moment the entry was aged, so the new time must be no more than a
      // minute older than that.
      EXPECT_GT(after.created, created + c.age - 60s);
      EXPECT_GE(after.lastAccessed, after.created);
      EXPECT_FALSE(after.isComplete);
      EXPECT_EQ(after.size, 0u);
    } else {
      EXPECT_TRUE(std::filesystem::exists(entryFile(entry)));
      EXPECT_EQ(after.fsPath, before.fsPath);
      EXPECT_EQ(after.created, created);
    }
  }
  EXPECT_TRUE(m_server.records().empty());
}

// Two readers of one uncached URL on two threads: the first fetches, the second waits inside
// its open and then reads the cache file.
TEST_F(HttpCacheTest, AWaitingReaderGetsTheCopyTheFetcherFilled) {
  const std::string url = m_server.url("/trickle/3000?chunk=500&delay=0.1");
  const std::string expected = LoopbackHttpServer::pattern(0, 3000);
  // Opened before either thread starts, so that it is certain which reader is the fetcher. The
  // body arrives slowly enough for the second reader to open in the meantime.
  std::unique_ptr<std::istream> fetcher = file(url).adapter().openInputStream();
  const EntityId entry = entryOf(url);
  ASSERT_TRUE(stateOf(entry).isDownloading);

  std::string fetched;
  std::thread fetching([&] { fetched = readAll(*fetcher); });
  std::atomic<bool> opened = false;
  bool completeAtOpen = false;
  std::string waited;
  std::thread waiting([&] {
    std::unique_ptr<std::istream> stream = file(url).adapter().openInputStream();
    // Read directly after the open returns: a complete entry here shows that the open itself did
    // the waiting, not the reads after it.
    completeAtOpen = stateOf(entry).isComplete;
    opened = true;
    waited = readAll(*stream);
  });
  // Both threads are joined before the checks, which is what allows the plain strings and the
  // plain bool to be read without a lock.
  fetching.join();
  waiting.join();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(completeAtOpen);
  EXPECT_EQ(fetched, expected);
  EXPECT_EQ(waited, expected);
  // One request served both readers, so the second got its bytes from the copy.
  EXPECT_EQ(m_server.records().size(), 1u);
  const CacheFileState state = stateOf(entry);
  EXPECT_TRUE(state.isComplete);
  EXPECT_FALSE(state.isDownloading);
  EXPECT_EQ(state.size, 3000u);
  EXPECT_EQ(slurp(entryFile(entry)), expected);

  // Served from the cache from now on, with the access time renewed.
  const TimePoint before = stateOf(entry).lastAccessed;
  EXPECT_EQ(read(url), expected);
  EXPECT_GT(stateOf(entry).lastAccessed, before);
  EXPECT_EQ(m_server.records().size(), 1u);
  const vfs::File cached = file(url);
  EXPECT_EQ(cached.size(), 3000u);
  // 0x800 is one of the bits in the 0x849 that a file without an entry answers further down; a
  // file with a complete copy leaves it clear.
  EXPECT_EQ(cached.attributes() & 0x800u, 0u);
  // The write time of a cached file is the creation time of its entry, counted in the clock's own
  // ticks.
  EXPECT_EQ(cached.lastWriteTime(), state.created.time_since_epoch().count());
}

TEST_F(HttpCacheTest, AFetcherGivingUpSendsTheWaiterToTheNetworkAndTheNextOpenFetchesAnew) {
  const std::string url = m_server.url("/trickle/3000?chunk=500&delay=0.1");
  const std::string expected = LoopbackHttpServer::pattern(0, 3000);
  std::unique_ptr<std::istream> fetcher = file(url).adapter().openInputStream();
  const EntityId entry = entryOf(url);
  std::string start(1000, '\0');
  // Reading 1000 of the 3000 bytes puts the fetcher in the middle of its transfer, so that giving
  // up leaves a partial copy.
  fetcher->read(start.data(), 1000);
  ASSERT_EQ(fetcher->gcount(), 1000);

  std::atomic<bool> opened = false;
  // The kernel's id of the second thread, stored before its open begins, since the wait below
  // finds the thread by it. 0 means that the thread has not started yet.
  std::atomic<pid_t> waiter = 0;
  std::chrono::steady_clock::time_point openedAt;
  std::string waited;
  std::thread waiting([&] {
    waiter = gettid();
    std::unique_ptr<std::istream> stream = file(url).adapter().openInputStream();
    openedAt = std::chrono::steady_clock::now();
    opened = true;
    waited = readAll(*stream);
  });
  // The second reader sleeps between its looks at the fetcher's entry, and it sleeps nowhere else.
  while (waiter == 0) {
    std::this_thread::yield();
  }
  // Looking for the sleep itself makes sure that the reader is waiting before the fetcher is
  // dropped; a fixed pause could be too short on a busy machine.
  EXPECT_TRUE(fyrne::testing::waitUntilBlockedIn(waiter, {SYS_nanosleep, SYS_clock_nanosleep}))
      << "the second reader did not wait";
  EXPECT_FALSE(opened) << "the second reader did not wait for the fetcher";
  EXPECT_EQ(m_server.records().size(), 1u);
  const auto givenUp = std::chrono::steady_clock::now();
  // Destroying the stream with bytes still unread is how a fetcher gives up.
  fetcher.reset();
  waiting.join();
  // Well before the 15 seconds after which a stalled fetcher is given up.
  EXPECT_LT(openedAt - givenUp, 5s);
  EXPECT_EQ(waited, expected);
  // The waiter made the second request itself. It read the whole resource but did not complete the
  // copy, so the entry stays incomplete and free for the next reader.
  EXPECT_EQ(m_server.records().size(), 2u);
  EXPECT_FALSE(stateOf(entry).isComplete);
  EXPECT_FALSE(stateOf(entry).isDownloading);
  EXPECT_GT(std::filesystem::file_size(entryFile(entry)), 0u);

  // The next reader becomes the fetcher and starts the partial file afresh.
  std::unique_ptr<std::istream> next = file(url).adapter().openInputStream();
  EXPECT_TRUE(stateOf(entry).isDownloading);
  // Checked before anything is read: the open itself empties the file, so the new copy cannot end
  // up behind the old partial bytes.
  EXPECT_EQ(std::filesystem::file_size(entryFile(entry)), 0u);
  EXPECT_EQ(readAll(*next), expected);
  next.reset();
  EXPECT_TRUE(stateOf(entry).isComplete);
  EXPECT_EQ(slurp(entryFile(entry)), expected);
  // One request each for the fetcher that gave up, the waiter and the new fetcher.
  EXPECT_EQ(m_server.records().size(), 3u);
}

// The fetcher reads where it seeks, as a decoder does (the length, the last bytes, then from the
// start) from one transfer of the whole resource: bytes ahead of the transfer are fetched up to
// them, bytes behind it read back from the copy. The copy is recorded complete once it holds the
// whole resource, before the reader has read to the end. On a full volume the copy stops and the
// reader goes on from the network.
TEST_F(HttpCacheTest, AFetcherThatSeeksFetchesTheResourceOnce) {
  constexpr long long kSize = 300000;
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "a full volume" : "room for the copy");
    // The `full` value makes a separate address of each round, so the second does not find the
    // first one's complete copy.
    const std::string url = m_server.url(std::string("/ranged/300000?full=") + (full ? "1" : "0"));
    m_server.clearRecords();
    std::optional<vfs::test::FileSizeLimit> limit;
    if (full) {
      // 65536 bytes are fewer than the 300000 of the resource, so the copy cannot be finished.
      limit.emplace(64 * 1024);
    }
    std::unique_ptr<std::istream> stream = file(url).adapter().openInputStream();
    const EntityId entry = entryOf(url);
    ASSERT_TRUE(stream->seekg(0, std::ios::end));
    EXPECT_EQ(static_cast<long long>(stream->tellg()), kSize);
    std::string last(1000, '\0');
    // Position 299000 lies ahead of the transfer, so reading there pulls in the bytes before it
    // too.
    ASSERT_TRUE(stream->seekg(-1000, std::ios::end));
    ASSERT_TRUE(stream->read(last.data(), 1000));
    EXPECT_TRUE(last == LoopbackHttpServer::pattern(kSize - 1000, 1000));
    // The reader has asked for the length and the last 1000 bytes only, yet with room on the
    // volume the copy is already whole.
    EXPECT_EQ(stateOf(entry).isComplete, !full);
    ASSERT_TRUE(stream->seekg(0));
    // Compared inside EXPECT_TRUE, so that a mismatch does not print two texts of 300000 bytes.
    EXPECT_TRUE(readAll(*stream) == LoopbackHttpServer::pattern(0, kSize));
    // The stream closes while the limit still holds, so that its last writes cannot complete the
    // copy after all.
    stream.reset();
    limit.reset();

    const std::vector<test::RecordedRequest> requests = m_server.records();
    const CacheFileState state = stateOf(entry);
    EXPECT_FALSE(state.isDownloading);
    if (!full) {
      ASSERT_EQ(requests.size(), 1u);
      // Without a Range header the single request was for the whole resource, not for the part the
      // reader wanted first.
      EXPECT_FALSE(requests[0].header("Range"));
      EXPECT_TRUE(state.isComplete);
      EXPECT_EQ(state.size, static_cast<unsigned long long>(kSize));
      EXPECT_TRUE(slurp(entryFile(entry)) == LoopbackHttpServer::pattern(0, kSize));
    } else {
      // Going back to the start needs bytes the stopped copy does not hold, so at least one more
      // request is made. How many is left open.
      EXPECT_GE(requests.size(), 2u);
      EXPECT_FALSE(state.isComplete);
    }
  }
}

TEST_F(HttpCacheTest, ACompleteEntryWhoseFileWasLostOrChangedIsFetchedAgain) {
  const struct {
    const char* name;
    void (*damage)(const std::filesystem::path&);
  } cases[] = {
      {"deleted", [](const std::filesystem::path& path) { std::filesystem::remove(path); }},
      {"grown", [](const std::filesystem::path& path) { std::ofstream(path, std::ios::app) << "x"; }},
      {"shrunk", [](const std::filesystem::path& path) { std::filesystem::resize_file(path, 10); }},
  };
  // The recorded size stays 200 while the file is gone, grows to 201 or shrinks to 10, so each
  // case leaves a mismatch for the next open to find.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string url = m_server.url(std::string("/bytes/200?case=") + c.name);
    EXPECT_EQ(read(url), LoopbackHttpServer::pattern(0, 200));
    const EntityId entry = entryOf(url);
    const TimePoint created = stateOf(entry).created;
    ASSERT_TRUE(stateOf(entry).isComplete);
    c.damage(entryFile(entry));
    m_server.clearRecords();

    EXPECT_EQ(read(url), LoopbackHttpServer::pattern(0, 200));
    EXPECT_EQ(m_server.records().size(), 1u);
    EXPECT_TRUE(stateOf(entry).isComplete);
    // The same entry is filled again and keeps its creation time, unlike an entry replaced for its
    // age.
    EXPECT_EQ(stateOf(entry).created, created);
    // The copy is written from its start: the extra byte of the grown file is gone and the shrunk
    // one is whole again.
    EXPECT_EQ(slurp(entryFile(entry)), LoopbackHttpServer::pattern(0, 200));
  }
}

TEST_F(HttpCacheTest, AStalledDownloadSendsEveryReaderToTheNetworkWithoutACopy) {
  const std::string url = m_server.url("/bytes/100");
  ASSERT_TRUE(isCached(file(url)));
  const EntityId entry = entryOf(url);
  // Stands for a fetcher that has not touched its entry for 15 seconds, without making the test
  // wait that long.
  changeEntry(entry, [](CacheFileState& state) {
    state.isDownloading = true;
    state.lastAccessed = now() - 15s;
  });
  // The second reader shows that the first one did not take the entry over: it stays marked as
  // downloading, so both read from the network and neither leaves a file.
  for (int reader = 0; reader < 2; ++reader) {
    EXPECT_EQ(read(url), LoopbackHttpServer::pattern(0, 100));
  }
  EXPECT_EQ(m_server.records().size(), 2u);
  EXPECT_TRUE(stateOf(entry).isDownloading);
  EXPECT_FALSE(stateOf(entry).isComplete);
  EXPECT_FALSE(std::filesystem::exists(entryFile(entry)));
}

// An entry that goes away between resolving the path and opening the stream leaves a plain
// network read; the File then answers as for an uncached resource.
TEST_F(HttpCacheTest, AnEntryRemovedBeforeTheOpenLeavesANetworkRead) {
  const struct {
    const char* name;
    std::function<void(HttpCacheTest&, EntityId)> remove;
  } cases[] = {
      {"cleared", [](HttpCacheTest& test, EntityId) {
         // ASSERT_TRUE returns from the lambda alone, so a failed clear is reported while the case
         // runs on.
         ASSERT_TRUE(test.runAction(Any(actions::ClearCache{})).hasValue());
       }},
      {"entity destroyed", [](HttpCacheTest& test, EntityId entry) { test.storage().destroy(entry); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string url = m_server.url(std::string("/bytes/64?case=") + c.name);
    // A full read first, so that a finished copy exists. The one request counted at the end then
    // shows that the later read was not served from it.
    EXPECT_EQ(read(url), LoopbackHttpServer::pattern(0, 64));
    // Resolved while the entry still exists, so this File keeps a cached adapter whose entry is
    // then taken away behind its back.
    vfs::File resolved = file(url);
    ASSERT_TRUE(isCached(resolved));
    c.remove(*this, entryOf(url));
    m_server.clearRecords();

    resolved.refreshAttributes();
    EXPECT_EQ(resolved.attributes(), 0x849u);
    EXPECT_EQ(resolved.size(), 0u);
    EXPECT_EQ(resolved.lastWriteTime(), 0);
    std::unique_ptr<std::istream> stream = resolved.adapter().openInputStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(readAll(*stream), LoopbackHttpServer::pattern(0, 64));
    EXPECT_EQ(m_server.records().size(), 1u);
  }

  // The same when the storage itself is gone.
  const std::string url = m_server.url("/bytes/64?case=storage");
  vfs::File resolved = file(url);
  ASSERT_TRUE(isCached(resolved));
  // The File outlives the host here, so its adapter has to cope with a storage that is no longer
  // there, not merely with a missing entry.
  host().reset();
  EXPECT_EQ(resolved.attributes(), 0x849u);
  EXPECT_EQ(resolved.lastWriteTime(), 0);
  EXPECT_EQ(resolved.readContentAsString().value(), LoopbackHttpServer::pattern(0, 64));
}

// Without its root entity the cache steps aside: files are read from the network.
TEST_F(HttpCacheTest, WithoutItsRootEntityTheCacheHandsOutStreamingFiles) {
  storage().destroy(cacheRoot());
  const std::string url = m_server.url("/bytes/16");
  const vfs::File resolved = file(url);
  // The adapter's type shows that the cache stepped aside when the path was resolved, not later at
  // the open.
  EXPECT_NE(dynamic_cast<HttpStreamingFileAdapter*>(&resolved.adapter()), nullptr);
  EXPECT_EQ(read(url), LoopbackHttpServer::pattern(0, 16));
  EXPECT_EQ(read(url), LoopbackHttpServer::pattern(0, 16));
  // The second read goes to the server again, and the folder stays empty: nothing was kept from
  // the first.
  EXPECT_EQ(m_server.records().size(), 2u);
  EXPECT_TRUE(m_cache.names().empty());
}

// Clean-up over entries and files set up by hand. Budget 1000 bytes: every kept entry fits.
TEST_F(HttpCacheTest, CleanUpDropsDamagedEntriesAndOrphanFiles) {
  const struct {
    const char* name;
    std::size_t fileSize;
    bool complete;
    bool downloading;
    unsigned long long recordedSize;
    bool deleteFile;
    bool kept;
    const char* fsPath;  // the name an earlier version gave the copy, or null
  } cases[] = {
      {"complete", 40, true, false, 40, false, true, nullptr},
      {"downloading", 40, false, true, 40, false, true, nullptr},
      {"file missing", 40, true, false, 40, true, false, nullptr},
      {"neither complete nor downloading", 40, false, false, 40, false, false, nullptr},
      {"size differs", 40, true, false, 41, false, false, nullptr},
      {"empty file", 0, true, false, 0, false, false, nullptr},
      {"named with the address's query", 40, true, false, 40, false, false, "abcdefghijklmnopqrstuvwy.png?v=3"},
      {"named with a query holding a slash", 40, true, false, 40, false, false,
       "abcdefghijklmnopqrstuvwz.png?Signature=a/b.c"},
  };
  std::vector<std::pair<EntityId, std::filesystem::path>> entries;
  for (const auto& c : cases) {
    const EntityId entry = makeEntry(m_server.url(std::string("/bytes/1/") + c.name), c.fileSize, c.complete,
                                     c.downloading, c.recordedSize);
    // The file is renamed along with the entry, so the two still agree and the name alone is the
    // reason to drop them. `made` is taken first because entryFile follows `fsPath`.
    if (c.fsPath != nullptr) {
      const std::filesystem::path made = entryFile(entry);
      changeEntry(entry, [&](CacheFileState& state) { state.fsPath = Path(c.fsPath); });
      std::filesystem::rename(made, entryFile(entry));
    }
    if (c.deleteFile) {
      std::filesystem::remove(entryFile(entry));
    }
    // The path is noted before the clean-up, as a dropped entry has no state left to ask for it.
    entries.emplace_back(entry, entryFile(entry));
  }
  // None of these files has an entry. The three directly in the folder without a leading dot go
  // whatever their name looks like; dot files, the state file among them, and the contents of
  // subfolders stay.
  m_cache.write("orphan.bin", "o");
  m_cache.write("abcdefghijklmnopqrstuvwx", "o");
  m_cache.write("ORPHAN", "");
  m_cache.write(".hidden", "h");
  m_cache.write(".httpcache", "{}");
  m_cache.write("sub/abcdefghijklmnopqrstuvwx.png", "s");

  ASSERT_TRUE(runAction(Any(actions::CleanCache{})).hasValue());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    // The entry and its file share one fate: a kept entry without a file, or a file without its
    // entry, fails the case.
    EXPECT_EQ(storage().contains(entries[i].first), cases[i].kept);
    EXPECT_EQ(std::filesystem::exists(entries[i].second), cases[i].kept);
  }
  for (const char* gone : {"orphan.bin", "abcdefghijklmnopqrstuvwx", "ORPHAN"}) {
    EXPECT_FALSE(std::filesystem::exists(m_cache.native(gone))) << gone;
  }
  for (const char* stays : {".hidden", ".httpcache", "sub/abcdefghijklmnopqrstuvwx.png"}) {
    EXPECT_TRUE(std::filesystem::exists(m_cache.native(stays))) << stays;
  }
  EXPECT_TRUE(m_server.records().empty());
}

TEST_F(HttpCacheTest, CleanUpEvictsTheLeastRecentlyUsedEntriesOverTheBudget) {
  const struct {
    const char* name;
    std::vector<std::size_t> sizes;  // accessed in this order, oldest first
    std::vector<bool> kept;
  } cases[] = {
      {"three of 60 in 100", {60, 60, 60}, {false, false, true}},
      {"exactly the budget", {50, 50}, {true, true}},
  };
  // Three entries of 60 make 180. Dropping the oldest leaves 120, still over 100; dropping the
  // next leaves 60, which fits. Two of 50 make exactly 100, which is not over the budget.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a root of its own, enabled with a budget of 100 bytes.
    storage().destroy(cacheRoot());
    enableCache(100);
    std::vector<std::pair<EntityId, std::filesystem::path>> entries;
    // An hour back, so that the access times, one minute apart, are all in the past.
    const TimePoint t = now() - 1h;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      // Made newest first, so that the order of the storage is not the order of access.
      const std::size_t k = c.sizes.size() - 1 - i;
      const EntityId entry = makeEntry(m_server.url("/bytes/" + std::to_string(k)), c.sizes[k], true, false,
                                       c.sizes[k], t + std::chrono::minutes(k));
      // Inserted at the front to undo the reversed making: entries made as 2, 1, 0 end up as 0, 1,
      // 2, and index `i` fits both `sizes` and `kept`.
      entries.emplace(entries.begin(), entry, entryFile(entry));
    }
    ASSERT_TRUE(runAction(Any(actions::CleanCache{})).hasValue());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(storage().contains(entries[i].first), c.kept[i]);
      EXPECT_EQ(std::filesystem::exists(entries[i].second), c.kept[i]);
    }
  }
}

TEST_F(HttpCacheTest, ClearCacheDeletesTheStateFileAndTheEntryFilesOnly) {
  const std::string url = m_server.url("/bytes/30.png");
  EXPECT_EQ(read(url), LoopbackHttpServer::pattern(0, 30));
  const EntityId entry = entryOf(url);
  const std::filesystem::path cached = entryFile(entry);
  // Saved so that there is a state file for the action to delete.
  ASSERT_TRUE(fileSystem().saveCacheState().hasValue());
  // Clearing goes by the form of the name. This one has the 24 letters of an entry's file and is
  // deleted though no entry names it; 23 letters or an ordinary name do not match.
  m_cache.write("abcdefghijklmnopqrstuvwx", "24 letters");
  m_cache.write("keep.txt", "other");
  m_cache.write("abcdefghijklmnopqrstuvw.bin", "23 letters");

  ASSERT_TRUE(runAction(Any(actions::ClearCache{})).hasValue());
  for (const std::filesystem::path& gone : {cached, m_cache.native(".httpcache"), m_cache.native("abcdefghijklmnopqrstuvwx")}) {
    EXPECT_FALSE(std::filesystem::exists(gone)) << gone;
  }
  EXPECT_TRUE(std::filesystem::exists(m_cache.native("keep.txt")));
  EXPECT_TRUE(std::filesystem::exists(m_cache.native("abcdefghijklmnopqrstuvw.bin")));
  // The entity stays under the root and loses only its CacheFileState, so an entity that still
  // exists is no proof of a cached copy.
  EXPECT_TRUE(storage().contains(entry));
  EXPECT_EQ(storage().getParent(entry), cacheRoot());
  EXPECT_FALSE(storage().has(entry, typeInfo<CacheFileState>().id));

  // The URL is cached afresh.
  m_server.clearRecords();
  // The first read fetches and fills a new copy and the second is served from it, which makes one
  // request for the two.
  EXPECT_EQ(read(url), LoopbackHttpServer::pattern(0, 30));
  EXPECT_EQ(read(url), LoopbackHttpServer::pattern(0, 30));
  EXPECT_EQ(m_server.records().size(), 1u);
}

TEST_F(HttpFileSystemTest, CacheActionsWithoutAnEnabledCacheOrAfterTheFileSystemIsGone) {
  m_cache.write("orphan.bin", "o");
  // With no cache enabled both actions succeed and do nothing, so the orphan is left in place.
  for (const Any& action : {Any(actions::CleanCache{}), Any(actions::ClearCache{})}) {
    EXPECT_TRUE(runner().run(action, EntityId{0}).hasValue());
  }
  EXPECT_TRUE(std::filesystem::exists(m_cache.native("orphan.bin")));

  enableCache();
  // The actions can still be run after the file system that enabled the cache is gone; they then
  // answer with an error instead of touching the folder.
  m_fileSystem.reset();
  for (const Any& action : {Any(actions::CleanCache{}), Any(actions::ClearCache{})}) {
    const Result<Any> result = runner().run(action, EntityId{0});
    ASSERT_TRUE(result.hasError());
    EXPECT_EQ(result.error().message(), "Filesystem was destroyed");
  }
}

// Runs CleanCache nested, on the worker thread of an asynchronous action.
struct CleanCacheFromWorker {
  Result<Nothing> operator()(ActionContext& context) const {
    // Refusing the main thread keeps the test from passing when the action never got to a worker.
    if (debug::ProfilerUtil::isMainThread()) {
      return Error("not on a worker");
    }
    Result<Any> cleaned = context.run(Any(actions::CleanCache{}), EntityId{0});
    if (!cleaned) {
      return cleaned.error();
    }
    return Nothing{};
  }
};
// Empty: it serves only as the type argument of bindModule below.
struct WorkerTypes {};

class HttpCacheWorkerTest : public HttpCacheTest {
protected:
  void bindTestTypes() override {
    db().bindModule<WorkerTypes>("cacheWorkerTest", [](TypeDb& typeDb) {
      // The outer action must be marked worker-safe to be started on a worker; CleanCache, which
      // it runs nested, is not allowed there.
      typeDb.registerAction<CleanCacheFromWorker>("CleanCacheFromWorker", TypeOptions::kWorkerSafe);
    });
  }
};

// Started nested from a worker, the actions (not allowed on workers) run on the main thread.
TEST_F(HttpCacheWorkerTest, CacheActionsStartedOnAWorkerRunOnTheMainThread) {
  const std::thread::id mainThread = std::this_thread::get_id();
  // Filled by the hook and read after the action has finished. Storing ids rather than a flag also
  // shows how often the hook ran.
  std::vector<std::thread::id> hookThreads;
  ASSERT_TRUE(runner()
                  .registerActionHook<actions::CleanCache>([&](ActionContext*, const actions::CleanCache&) {
                    hookThreads.push_back(std::this_thread::get_id());
                  })
                  .hasValue());
  m_cache.write("orphan.bin", "o");
  Result<AsyncHandle<Any>> started = runner().runAsync("worker", Any(CleanCacheFromWorker{}), EntityId{0});
  ASSERT_TRUE(started.hasValue());
  // The main thread has to keep ticking: the nested action runs there while the worker waits for
  // it, and a main thread that blocked on the worker would leave both waiting.
  ASSERT_TRUE(host().tickUntil([&] { return started->isFinished(); }));
  ASSERT_TRUE(started->result().has_value());
  EXPECT_TRUE(started->result()->hasValue()) << started->result()->error().message();
  // Equality with a list of one covers two things: the hook ran exactly once, and it ran on the
  // main thread.
  EXPECT_EQ(hookThreads, std::vector<std::thread::id>{mainThread});
  EXPECT_FALSE(std::filesystem::exists(m_cache.native("orphan.bin")));
}

// ---- the state file ---------------------------------------------------------------------------

std::string shell(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return output;
  }
  char buffer[256];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, n);
  }
  pclose(pipe);
  return output;
}

TEST_F(HttpCacheTest, EntriesSurviveARestartThroughTheStateFile) {
  const std::string url = m_server.url("/bytes/50.txt");
  EXPECT_EQ(read(url), LoopbackHttpServer::pattern(0, 50));
  // Copied out now, since the storage it comes from is destroyed before the comparison.
  const CacheFileState saved = stateOf(entryOf(url));
  ASSERT_TRUE(fileSystem().saveCacheState().hasValue());

  const std::string stateFile = m_cache.native(".httpcache").string();
  // The copy and the state file are the owner's alone, whatever the process's umask allows.
  for (const std::filesystem::path& file : {entryFile(entryOf(url)), std::filesystem::path(stateFile)}) {
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << file;
  }
  const std::string text = slurp(stateFile);
  // jq prints the same JSON in compact form with a line end added, so the texts match only if the
  // file was compact and had no line end of its own.
  EXPECT_EQ(shell("jq -c . '" + stateFile + "'"), text + "\n") << "not compact JSON: " << text;
  // jq sorts the keys, so the check does not depend on their order in the file.
  EXPECT_EQ(shell("jq -c 'keys' '" + stateFile + "'"), "[\"CacheConfiguration\",\"files\"]\n");
  EXPECT_EQ(shell("jq -c '.files | map(keys)' '" + stateFile + "'"), "[[\"state\"]]\n");
  // `-r` prints the string without its quotes, which lets it be compared with the plain URL.
  EXPECT_EQ(shell("jq -r '.files[0].state.path' '" + stateFile + "'"), url + "\n");

  // A second host enabling the same folder finds the entry with its fields.
  m_fileSystem.reset();
  host().reset();
  fyrne::testing::TestHost second;
  Result<vfs::VfsModule*> files = second.system().loadModule<vfs::VfsModule>();
  ASSERT_TRUE(files.hasValue());
  ASSERT_TRUE(second.system().loadModule<NetModule>().hasValue());
  ASSERT_TRUE(second.system().start().hasValue());
  std::shared_ptr<HttpFileSystem> reopened = HttpFileSystem::create();
  ASSERT_TRUE(reopened->enableCache(second.system().context(), configuration()).hasValue());
  Storage& storage = second.system().storage();
  const EntityId root = storage.find(EntityId{0}, typeInfo<CacheConfiguration>().id).value();
  // Found by its address, the value a reader would look it up with, so the test does not depend on
  // the entity keeping its id.
  const EntityId entry = storage.find(root, typeInfo<CacheFileState>().id, Any(Path(url))).value();
  const CacheFileState loaded = *storage.get<CacheFileState>(entry).value().value();
  EXPECT_EQ(loaded.path, saved.path);
  EXPECT_EQ(loaded.fsPath, saved.fsPath);
  // The state file keeps times in whole seconds.
  EXPECT_EQ(loaded.created, std::chrono::floor<std::chrono::seconds>(saved.created));
  EXPECT_EQ(loaded.lastAccessed, std::chrono::floor<std::chrono::seconds>(saved.lastAccessed));
  EXPECT_EQ(loaded.isComplete, saved.isComplete);
  EXPECT_EQ(loaded.size, saved.size);
  EXPECT_EQ(loaded.isDownloading, saved.isDownloading);
  m_server.clearRecords();
  // The copy on disk is served by the new host without a request, so the loaded entry is usable
  // and not just present.
  EXPECT_EQ(reopened->getFile(Path(url)).readContentAsString().value(), LoopbackHttpServer::pattern(0, 50));
  EXPECT_TRUE(m_server.records().empty());
}

TEST_F(HttpFileSystemTest, ASnapshotWithoutACacheLoadsNothing) {
  // A snapshot without a cache root entity loads nothing.
  m_cache.write(".httpcache", R"({"files":[{"state":{"path":"https://example.test/a"}}]})");
  // The state file is read while the cache is being enabled, so it has to be written before this
  // call; hence the fixture that starts with the cache off.
  enableCache();
  EXPECT_EQ(storage().count(cacheRoot(), typeInfo<CacheFileState>().id), 0u);
}

TEST_F(HttpFileSystemTest, ADamagedStateFileIsReplacedByAnEmptyCacheThatWorks) {
  // Not JSON, cut short, and JSON whose entries do not load.
  const char* const damaged[] = {"not json", R"({"CacheConfiguration":{"cacheDir)",
                                 R"({"CacheConfiguration":{},"files":[{"state":{"size":"many"}}]})"};
  // Each round enables the cache again on the same file system, so a damaged file must also be
  // survived when a cache is already running.
  for (const char* content : damaged) {
    SCOPED_TRACE(content);
    m_cache.write(".httpcache", content);
    m_cache.write("abcdefghijklmnopqrstuvwx.bin", "an entry no state names");
    // Damage counts as an empty cache, not as an error. The state file is removed, and so is the
    // copy that no entry refers to any more.
    const Result<Nothing> enabled = fileSystem().enableCache(context(), configuration());
    ASSERT_TRUE(enabled.hasValue()) << enabled.error().message();
    EXPECT_FALSE(std::filesystem::exists(m_cache.native(".httpcache")));
    EXPECT_FALSE(std::filesystem::exists(m_cache.native("abcdefghijklmnopqrstuvwx.bin")));
    EXPECT_EQ(storage().count(cacheRoot(), typeInfo<CacheFileState>().id), 0u);
  }

  const std::string url = m_server.url("/bytes/20");
  EXPECT_TRUE(isCached(file(url)));
  EXPECT_EQ(read(url), LoopbackHttpServer::pattern(0, 20));
  EXPECT_EQ(read(url), LoopbackHttpServer::pattern(0, 20));
  // One request for two reads: the replacement cache stores copies, rather than merely letting
  // files through.
  EXPECT_EQ(m_server.records().size(), 1u);
  // The hooks are in place: clean-up runs.
  m_cache.write("orphan.bin", "o");
  EXPECT_TRUE(runner().run(Any(actions::CleanCache{}), EntityId{0}).hasValue());
  EXPECT_FALSE(std::filesystem::exists(m_cache.native("orphan.bin")));
  ASSERT_TRUE(fileSystem().saveCacheState().hasValue());
  // Saving works again and gives a file with the usual two keys in place of the damaged one.
  EXPECT_EQ(shell("jq -c 'keys' '" + m_cache.native(".httpcache").string() + "'"), "[\"CacheConfiguration\",\"files\"]\n");
}

TEST_F(HttpFileSystemTest, ACacheThatIsOffSavesNothingAndAMissingFolderKeepsItOff) {
  const Result<Nothing> saved = fileSystem().saveCacheState();
  ASSERT_TRUE(saved.hasError());
  EXPECT_EQ(saved.error().message(), "Invalid cache directory");
  EXPECT_TRUE(m_cache.names().empty());

  CacheConfiguration missing = configuration();
  missing.cacheDirectory = m_cache.path("missing");
  // A folder that is missing is refused and not created.
  const Result<Nothing> enabled = fileSystem().enableCache(context(), missing);
  ASSERT_TRUE(enabled.hasError());
  EXPECT_EQ(enabled.error().message(), "Invalid cache directory");
  EXPECT_FALSE(std::filesystem::exists(m_cache.native("missing")));
  EXPECT_FALSE(isCached(file("https://example.test/a.png")));
  // The failed enabling left nothing half done: files are still read without the cache, and saving
  // still reports that there is no folder.
  EXPECT_EQ(fileSystem().saveCacheState().error().message(), "Invalid cache directory");

  // The folder is valid this time, so the error can come only from the empty context, which has no
  // storage to hold entries.
  const Result<Nothing> noStorage = fileSystem().enableCache(SystemContext{}, configuration());
  ASSERT_TRUE(noStorage.hasError());
  EXPECT_EQ(noStorage.error().message(), "Storage is not available");
  EXPECT_FALSE(isCached(file("https://example.test/a.png")));
}

}  // namespace
}  // namespace fyrne::net
