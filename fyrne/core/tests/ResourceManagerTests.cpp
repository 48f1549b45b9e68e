#include "fyrne/ResourceManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <future>
#include <optional>
#include <thread>
#include <string>

#include "fyrne/ActionRunner.h"
#include "fyrne/Storage.h"
#include "fyrne/System.h"
#include "fyrne/core/ResourceState.h"
#include "fyrne/core/actions/ResourceActions.h"
#include "fyrne/detail/ResourceTag.h"
#include "fyrne/detail/ResourceTombstone.h"
#include "support/TestHost.h"

namespace fyrne {
namespace {

using core::actions::LoadResourceData;

// Whether another thread can take `lock` right now (it releases it again at once).
bool isFreeForOthers(CriticalSection& lock) {
  return std::async(std::launch::async, [&lock] {
           if (!lock.try_lock()) {
             return false;
           }
           lock.unlock();
           return true;
         }).get();
}

// A started System; its resource manager works over its storage and runner.
class ResourceManagerTest : public testing::RuntimeTest {
protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    registerTestTypes();
    ASSERT_TRUE(host().system().start().hasValue());
  }

  // Registers further types before the System starts and freezes the type database.
  virtual void registerTestTypes() {}

  Storage& storage() { return host().system().storage(); }
  // The System's own manager, started with it.
  ResourceManager& resources() { return *host().system().context().resources; }
};

TEST_F(ResourceManagerTest, AcquireKeepsOneEntityPerCanonicalPath) {
  const TimePoint before = std::chrono::system_clock::now();
  const ResourceHandle font = resources().acquire(Path("res:fonts/inter.ttf"));
  const TimePoint after = std::chrono::system_clock::now();
  ASSERT_NE(font.entity(), EntityId{0});
  EXPECT_TRUE(font.hasTag());
  EXPECT_EQ(*font.path(), Path("res:/fonts/inter.ttf"));
  EXPECT_EQ(storage().getParent(font.entity()), EntityId{0});
  EXPECT_TRUE(storage().hasOnly(font.entity(), TypeSet{typeInfo<detail::ResourceTag>(), typeInfo<core::ResourceState>()}));
  const TimePoint accessed = storage().get<core::ResourceState>(font.entity()).value()->lastAccessTime;
  EXPECT_GE(accessed, before);
  EXPECT_LE(accessed, after);

  const unsigned long long entities = storage().size();
  EXPECT_EQ(resources().acquire(Path("res:/fonts/inter.ttf")), font);
  EXPECT_EQ(resources().acquire(Path("res:fonts/inter.ttf")), font);
  EXPECT_EQ(storage().size(), entities) << "a second acquisition creates nothing";
  EXPECT_NE(resources().acquire(Path("res:/app.fgui")), font);

  EXPECT_EQ(resources().acquire(Path()).entity(), EntityId{0}) << "an invalid path has no resource";
}

TEST_F(ResourceManagerTest, AcquireRemovesTheTombstone) {
  const ResourceHandle handle = resources().acquire(Path("res:/style.fgui"));
  ASSERT_TRUE(storage().assign<detail::ResourceTombstone>(handle.entity(), ComponentData<detail::ResourceTombstone>(
                                                                               detail::ResourceTombstone{})));
  resources().acquire(Path("res:/style.fgui"));
  EXPECT_FALSE(storage().has(handle.entity(), typeInfo<detail::ResourceTombstone>().id));
}

TEST_F(ResourceManagerTest, AsynchronousLoadsQueueByPrefix) {
  struct Case {
    const char* path;
    const char* queue;
  };
  const Case cases[] = {
      {"https://example.com/preview.png", "resource.https"},
      {"res:/app.fgui", "resource.res"},
      {"res:fonts/inter.ttf", "resource.res"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ResourceManager::queueName(ResourceManager::canonicalPath(Path(c.path))), c.queue);
    const std::size_t queued = host().runner().queueSize(c.queue);
    AsyncHandle<ResourceHandle> handle = resources().loadAsync(Path(c.path), {});
    EXPECT_EQ(host().runner().queueSize(c.queue), queued + 1);
  }
  EXPECT_EQ(ResourceManager::queueName(Path()), "resource.");
}

TEST_F(ResourceManagerTest, LoadsWithoutTagFailAndSucceedingLoadsReturnTheHandle) {
  const Result<ResourceHandle> invalid = resources().load(Path(), {});
  ASSERT_TRUE(invalid.hasError());
  EXPECT_EQ(invalid.error().message(), "Resource tag is missing");

  const EntityId plain = storage().create();
  const Result<Any> untagged = host().runner().run(Any(LoadResourceData{}), plain);
  ASSERT_TRUE(untagged.hasError());
  EXPECT_EQ(untagged.error().message(), "Resource tag is missing");

  // No format is registered here, so a load takes and releases the lock and nothing more.
  const Result<ResourceHandle> loaded = resources().load(Path("res:/a.txt"), {});
  ASSERT_TRUE(loaded.hasValue());
  EXPECT_EQ(*loaded, resources().acquire(Path("res:a.txt")));
  EXPECT_TRUE(isFreeForOthers(*loaded->lock()));

  AsyncHandle<ResourceHandle> later = resources().loadAsync(Path("res:/b.txt"), {});
  ASSERT_TRUE(host().tickUntil([&] { return later.isFinished(); }));
  ASSERT_TRUE(later.result().has_value());
  EXPECT_TRUE(later.result()->hasValue());
}

// Each run releases exactly the lock its own body took, on the thread that took it.
TEST_F(ResourceManagerTest, RunsReleaseOnlyTheLockTheyTook) {
  const ResourceHandle handle = resources().acquire(Path("res:/shared.txt"));
  std::shared_ptr<CriticalSection> lock = handle.lock();
  ASSERT_NE(lock, nullptr);

  // A run without a handle still takes the lock in its body; its finalizer must release it.
  LoadResourceData withoutHandle;
  withoutHandle.sourcePath = Path("res:/shared.txt");
  ASSERT_TRUE(host().runner().run(Any(withoutHandle), handle.entity()).hasValue());
  EXPECT_TRUE(isFreeForOthers(*lock));

  // A run carrying the handle whose body fails before taking the lock must not release a lock
  // that another thread holds.
  std::promise<void> taken;
  std::promise<void> finish;
  std::thread holder([&] {
    lock->lock();
    taken.set_value();
    finish.get_future().wait();
    lock->unlock();
  });
  taken.get_future().wait();
  LoadResourceData stray;
  stray.sourcePath = Path("res:/shared.txt");
  stray.resourceHandle = handle;
  const Result<Any> refused = host().runner().run(Any(stray), storage().create());
  EXPECT_TRUE(refused.hasError());
  EXPECT_FALSE(isFreeForOthers(*lock)) << "the holder still owns the lock";
  finish.set_value();
  holder.join();
  EXPECT_TRUE(isFreeForOthers(*lock));
}

// A stand-in for a cached data component such as a texture.
struct Texture {
  int id = 0;
};

class RetentionTest : public ResourceManagerTest {
protected:
  void registerTestTypes() override {
    TypeDb::instance().bindModule<RetentionTest>("retention", [](TypeDb& db) { db.registerModel<Texture>("Texture"); });
  }

  // An unused resource carrying a texture, last accessed `number` seconds after a fixed time.
  EntityId addCachedResource(int number) {
    const ResourceHandle handle = resources().acquire(Path("res:/images/" + std::to_string(number) + ".png"));
    storage().get<core::ResourceState>(handle.entity()).value()->lastAccessTime =
        TimePoint(std::chrono::seconds(1000 + number));
    EXPECT_TRUE(storage().assign<Texture>(handle.entity(), ComponentData<Texture>(Texture{number})).hasValue());
    return handle.entity();
  }
  // Runs update() until a full pass over the resources changed nothing more.
  void settle() {
    for (int i = 0; i < 64; ++i) {
      resources().update();
    }
  }
};

TEST_F(RetentionTest, UnlimitedUnusedResourcesAreReleasedAndHeldOnesStay) {
  const EntityId dropped = resources().acquire(Path("res:/dropped.txt")).entity();
  const ResourceHandle held = resources().acquire(Path("res:/held.txt"));
  EntityId copiedEntity{0};
  std::optional<ComponentData<Texture>> copy;
  {
    const ResourceHandle copied = resources().acquire(Path("res:/copied.txt"));
    copiedEntity = copied.entity();
    ASSERT_TRUE(storage().assign<Texture>(copiedEntity, ComponentData<Texture>(Texture{7})).hasValue());
    copy = storage().get<Texture>(copiedEntity).value();
  }

  settle();
  EXPECT_FALSE(storage().contains(dropped));
  EXPECT_TRUE(storage().contains(held.entity()));
  EXPECT_FALSE(storage().has(held.entity(), typeInfo<detail::ResourceTombstone>().id));
  EXPECT_TRUE(storage().contains(copiedEntity)) << "a kept component copy retains the resource";

  copy.reset();
  settle();
  EXPECT_FALSE(storage().contains(copiedEntity));
}

// The unload dispatcher reads the per-type table on the removing thread while update() adds
// entries on the main thread; run under FYRNE_SANITIZER=thread to check the guard.
TEST_F(RetentionTest, UnloadCallbacksOnWorkersRunBesideUpdates) {
  std::atomic<int> unloads{0};
  ASSERT_TRUE(resources().setUnloadCallback(typeInfo<Texture>().id, [&](BasicEntityHandle<0>) { ++unloads; }).hasValue());
  constexpr int kRounds = 500;
  const EntityId plain = storage().create();
  std::thread worker([&] {
    for (int i = 0; i < kRounds; ++i) {
      static_cast<void>(storage().assign<Texture>(plain, ComponentData<Texture>(Texture{i})));
      storage().remove(plain, typeInfo<Texture>().id);
    }
  });
  for (int i = 0; i < 50; ++i) {
    addCachedResource(i);
    resources().update();
  }
  worker.join();
  settle();
  EXPECT_EQ(unloads.load(), kRounds + 50) << "every removed texture was announced once";
}

TEST_F(RetentionTest, TheCacheKeepsItsLimitAndUnloadsTheOldest) {
  std::vector<int> unloaded;
  resources().setMaxUnretainedCount(typeInfo<Texture>().id, 128);
  ASSERT_TRUE(resources()
                  .setUnloadCallback(typeInfo<Texture>().id,
                                     [&](BasicEntityHandle<0> entity) {
                                       unloaded.push_back(storage().get<Texture>(entity.entity()).value()->id);
                                     })
                  .hasValue());
  std::vector<EntityId> entities;
  for (int i = 0; i < 128; ++i) {
    entities.push_back(addCachedResource(i));
  }
  settle();
  EXPECT_TRUE(unloaded.empty()) << "128 cached resources are within the limit";

  entities.push_back(addCachedResource(128));
  settle();
  EXPECT_EQ(unloaded, std::vector<int>{0}) << "the oldest texture goes first";
  EXPECT_FALSE(storage().contains(entities.front())) << "without its texture it is released later";
  for (std::size_t i = 1; i < entities.size(); ++i) {
    EXPECT_TRUE(storage().has(entities[i], typeInfo<Texture>().id));
  }
}

}  // namespace
}  // namespace fyrne
