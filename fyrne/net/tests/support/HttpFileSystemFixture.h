#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "fyrne/Any.h"
#include "fyrne/Storage.h"
#include "fyrne/System.h"
#include "fyrne/SystemContext.h"
#include "fyrne/TimePoint.h"
#include "fyrne/net/CacheConfiguration.h"
#include "fyrne/net/CacheFileState.h"
#include "fyrne/net/HttpFileSystem.h"
#include "fyrne/vfs/File.h"
#include "support/LoopbackHttpServer.h"
#include "support/NetTestHost.h"
#include "support/TempFolder.h"

namespace fyrne::net::test {

// A started System with the vfs and net modules, an HTTP file system, a cache folder and the
// loopback server, whose recorder counts the requests a scenario made.
class HttpFileSystemTest : public NetActionTest {
protected:
  void SetUp() override {
    NetActionTest::SetUp();
    m_fileSystem = HttpFileSystem::create();
  }
  void TearDown() override {
    m_fileSystem.reset();
    NetActionTest::TearDown();
  }

public:
  Storage& storage() { return host().system().storage(); }
  SystemContext context() { return host().system().context(); }
  HttpFileSystem& fileSystem() { return *m_fileSystem; }

  CacheConfiguration configuration(unsigned long long maxCacheSize = 1073741824ULL) const {
    CacheConfiguration config;
    config.cacheDirectory = m_cache.path();
    config.maxCacheSize = maxCacheSize;
    return config;
  }
  void enableCache(unsigned long long maxCacheSize = 1073741824ULL) {
    const Result<Nothing> enabled = m_fileSystem->enableCache(context(), configuration(maxCacheSize));
    ASSERT_TRUE(enabled.hasValue()) << enabled.error().message();
  }

  vfs::File file(std::string_view url) { return m_fileSystem->getFile(Path(url)); }
  // The whole resource read through a File of the file system.
  std::string read(std::string_view url) {
    const Result<std::string> content = file(url).readContentAsString();
    EXPECT_TRUE(content.hasValue()) << url << ": " << content.error().message();
    return content ? *content : std::string();
  }

  EntityId cacheRoot() {
    const Result<EntityId> root = storage().find(EntityId{0}, typeInfo<CacheConfiguration>().id);
    return root ? *root : EntityId{0};
  }
  // The entry's entity for the URL, 0 when there is none.
  EntityId entryOf(std::string_view url) {
    const Result<EntityId> entry = storage().find(cacheRoot(), typeInfo<CacheFileState>().id, Any(Path(url)));
    return entry ? *entry : EntityId{0};
  }
  CacheFileState stateOf(EntityId entry) {
    const Result<ComponentData<CacheFileState>> state = storage().get<CacheFileState>(entry);
    return state ? *state->value() : CacheFileState{};
  }
  template <typename Change>
  void changeEntry(EntityId entry, Change&& change) {
    ASSERT_TRUE(storage().patch<CacheFileState>(entry, std::forward<Change>(change)));
  }
  // The entry's file in the cache folder, by its native path.
  std::filesystem::path entryFile(EntityId entry) { return m_cache.native(stateOf(entry).fsPath.filename()); }

  static TimePoint now() { return TimePoint(std::chrono::system_clock::now()); }

  LoopbackHttpServer m_server;
  vfs::test::TempFolder m_cache;
  std::shared_ptr<HttpFileSystem> m_fileSystem;
};

}  // namespace fyrne::net::test
