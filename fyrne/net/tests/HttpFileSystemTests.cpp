/*
 * Checks how the HTTP file system claims paths, resolves files and answers file operations. A file
 * resolved before enableCache() gets a streaming adapter, one resolved after it a cached adapter.
 * Several tests end by asserting that the loopback server recorded nothing, so an operation that
 * starts to contact the server fails them even when its return value stays right. The last test
 * goes the whole way instead: a resource load runs through the mounted file system to nginx over
 * TLS, and the access log tells how often the content was fetched.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fyrne/ActionRunner.h"
#include "fyrne/ResourceManager.h"
#include "fyrne/core/TextData.h"
#include "fyrne/net/HttpCachedFileAdapter.h"
#include "fyrne/net/HttpStreamingFileAdapter.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "support/EnvironmentGuard.h"
#include "support/HttpFileSystemFixture.h"
#include "support/NginxServer.h"

namespace fyrne::net {
namespace {

using test::HttpFileSystemTest;

// Success becomes a marker string, so a test that expected a failure prints a readable mismatch
// and does not touch the error of a successful result.
std::string messageOf(const Result<Nothing>& result) { return result ? std::string("<success>") : std::string(result.error().message()); }

TEST_F(HttpFileSystemTest, OwnsOnlyHttpAndHttpsPathsWithTheDoubleSlashRoot) {
  const struct {
    std::string path;
    bool owned;
  } cases[] = {
      {"https://example.test/images/a.png", true},
      {"http://example.test/images/a.png", true},
      {m_server.url("/bytes/10"), true},
      {"HTTPS://example.test/images/a.png", false},
      {"ftp://example.test/images/a.png", false},
      {"https:example.test/images/a.png", false},
      {"/images/a.png", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Both values of the second argument must give the same answer, so ownership depends on the
    // path alone.
    EXPECT_EQ(fileSystem().owns(Path(c.path), false), c.owned);
    EXPECT_EQ(fileSystem().owns(Path(c.path), true), c.owned);
    const vfs::File resolved = file(c.path);
    // Resolving a path that is not owned still returns a file, but one whose path is invalid; an
    // owned path comes back unchanged.
    EXPECT_EQ(resolved.path().valid(), c.owned);
    if (c.owned) {
      EXPECT_EQ(resolved.path(), Path(c.path));
      EXPECT_EQ(resolved.fileSystem(), m_fileSystem.get());
    }
  }
  std::vector<std::string> roots;
  for (const Path& root : fileSystem().getRoots()) {
    roots.emplace_back(root.text());
  }
  EXPECT_EQ(roots, (std::vector<std::string>{"https://", "http://"}));
  EXPECT_EQ(fileSystem().getPrefix(), "https");
  EXPECT_FALSE(fileSystem().getSystemPath(vfs::SystemPathKind::kTempDirectory).valid());
  EXPECT_EQ(fileSystem().getTempFile(Path("http://example.test/")).error().message(), "Not supported");
}

TEST_F(HttpFileSystemTest, AWriteThroughTheVirtualFileSystemFailsBeforeAnyRequest) {
  auto vfs = (*host().system().getModule<vfs::VfsModule>())->getVirtualFileSystem();
  vfs->mount(m_fileSystem);
  enableCache();
  vfs::File target = vfs->getFile(Path(m_server.url("/bytes/10")));
  ASSERT_EQ(target.fileSystem(), m_fileSystem.get());
  const std::string text = "data";
  // The write asks for a temp file first, so the message joins two parts: the text of the write
  // and the "Not supported" that getTempFile returns. No request may precede that refusal.
  EXPECT_EQ(messageOf(target.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})),
            "Temp file not available: Not supported");
  EXPECT_EQ(target.openOutputStream(false), nullptr);
  EXPECT_TRUE(m_server.records().empty());
}

TEST_F(HttpFileSystemTest, StreamingAdapterAnswersWithoutARequest) {
  // The server would answer this URL with 404, yet exists() and isFile() are true below: the
  // adapter answers without asking, with 0 for size and time.
  const std::string missing = m_server.url("/status/404");
  const vfs::File resolved = file(missing);
  ASSERT_NE(dynamic_cast<HttpStreamingFileAdapter*>(&resolved.adapter()), nullptr);
  EXPECT_EQ(resolved.attributes(), 0x849u);
  EXPECT_TRUE(resolved.exists());
  EXPECT_TRUE(resolved.isFile());
  EXPECT_EQ(resolved.size(), 0u);
  EXPECT_EQ(resolved.lastWriteTime(), 0);
  EXPECT_TRUE(m_server.records().empty());
}

TEST_F(HttpFileSystemTest, BothAdaptersAreReadOnlyAndNameTheUrl) {
  const std::string url = m_server.url("/bytes/10");
  // Resolved before enableCache() on purpose. The adapter is chosen when the file is resolved, so
  // this one stays a streaming adapter after the cache is on.
  vfs::File streaming = file(url);
  enableCache();
  vfs::File cached = file(url);
  ASSERT_NE(dynamic_cast<HttpStreamingFileAdapter*>(&streaming.adapter()), nullptr);
  ASSERT_NE(dynamic_cast<HttpCachedFileAdapter*>(&cached.adapter()), nullptr);
  for (vfs::File* resolved : {&streaming, &cached}) {
    SCOPED_TRACE(resolved == &streaming ? "streaming" : "cached");
    vfs::FileAdapter& adapter = resolved->adapter();
    EXPECT_EQ(adapter.getNativePath(), std::optional<std::string_view>(url));
    EXPECT_EQ(adapter.clone()->getNativePath(), std::optional<std::string_view>(url));
    EXPECT_EQ(adapter.openOutputStream(false), nullptr);
    EXPECT_EQ(adapter.openOutputStream(true), nullptr);
    EXPECT_EQ(messageOf(adapter.createDirectories()), "Not supported");
    EXPECT_EQ(messageOf(adapter.copyFile(vfs::File::invalid())), "Not supported");
    EXPECT_EQ(messageOf(adapter.moveFile(vfs::File::invalid())), "Not supported");
    EXPECT_EQ(messageOf(adapter.remove()), "Not supported");
    EXPECT_FALSE(adapter.setLastWriteTime(1));
    EXPECT_EQ(adapter.getChildIterator(), nullptr);
    // A listing has to end without calling back at all; an empty name passed to the callback would
    // also fail the test.
    bool called = false;
    adapter.forEachChild([&](std::string_view, bool) { called = true; });
    EXPECT_FALSE(called);
  }
  EXPECT_TRUE(m_server.records().empty());
}

// The resource manager loads an "https://" text file through the mounted file system on the
// queue of its scheme; later reads of the URL are served from the cache.
TEST_F(HttpFileSystemTest, ResourcesOverHttpsAreFetchedOnceThroughTheCache) {
  test::NginxServer nginx;
  vfs::test::EnvironmentGuard environment;
  environment.set("SSL_CERT_FILE", nginx.caFile().string());
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the first request for it.
  std::ofstream(nginx.servedFile("note.txt"), std::ios::binary) << "hello over https";
  auto vfs = (*host().system().getModule<vfs::VfsModule>())->getVirtualFileSystem();
  vfs->mount(m_fileSystem);
  enableCache();
  // The name must match the one ResourceManager::queueName derives from the URL, "resource." plus
  // the scheme, or the limit would apply to a queue the load does not use.
  runner().setQueueLimit("resource.https", 2);

  const Path url(nginx.url("/files/note.txt"));
  EXPECT_EQ(ResourceManager::queueName(url), "resource.https");
  ResourceManager& resources = *context().resources;
  AsyncHandle<ResourceHandle> loading = resources.loadAsync(url, {typeInfo<core::TextData>()});
  ASSERT_TRUE(host().tickUntil([&] { return loading.isFinished(); }));
  // The result is wrapped twice: the outer check asks whether there is a result yet, the next one
  // whether it is a success.
  ASSERT_TRUE(loading.result().has_value());
  ASSERT_TRUE(loading.result()->hasValue()) << loading.result()->error().message();
  const ResourceHandle handle = resources.acquire(url);
  EXPECT_EQ(storage().get<core::TextData>(handle.entity()).value()->content, "hello over https");

  // These reads go through the file system and bypass the resource manager, so a resource it still
  // holds cannot answer them. One load and two reads must leave a single line for the URL in the
  // access log.
  for (int i = 0; i < 2; ++i) {
    const Result<std::string> again = vfs->getFile(url).readContentAsString();
    ASSERT_TRUE(again.hasValue()) << again.error().message();
    EXPECT_EQ(*again, "hello over https");
  }
  int requests = 0;
  for (const std::string& line : nginx.accessLog()) {
    requests += line.find("/files/note.txt") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(requests, 1);
}

}  // namespace
}  // namespace fyrne::net
