#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Storage.h"
#include "fyrne/System.h"
#include "fyrne/TypeFlags.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/detail/ActionState.h"
#include "fyrne/vfs/DummyFileSystem.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileDetails.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "fyrne/vfs/VolumeDetails.h"
#include "fyrne/vfs/actions/VfsActions.h"
#include "support/TempFolder.h"
#include "support/TestHost.h"

namespace fyrne::vfs {
namespace {

using namespace actions;

// A System with the vfs module, whose mount table holds the native file system.
class VfsActionTest : public fyrne::testing::RuntimeTest {
protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    Result<VfsModule*> module = host().system().loadModule<VfsModule>();
    ASSERT_TRUE(module.hasValue());
    (*module)->getVirtualFileSystem()->mount(NativeFileSystem::instance());
    ASSERT_TRUE(host().system().start().hasValue());
  }

  Storage& storage() { return host().system().storage(); }
  ActionRunner& runner() { return host().runner(); }

  // The children of `parent` by the file name of their FileDetails.
  std::map<std::string, EntityId> children(EntityId parent) {
    std::map<std::string, EntityId> result;
    for (const auto& child : storage().view<FileDetails>(parent)) {
      Result<ComponentData<FileDetails>> details = storage().get<FileDetails>(child.entity());
      if (details) {
        result[std::string((*details)->name())] = child.entity();
      }
    }
    return result;
  }

  // A scan of `folder` to `depth` on a new entity; the entity.
  EntityId scan(const Path& folder, int depth, Result<Any>* outcome = nullptr) {
    const EntityId entity = storage().create();
    rescan(entity, folder, depth, outcome);
    return entity;
  }
  void rescan(EntityId entity, const Path& folder, int depth, Result<Any>* outcome = nullptr) {
    ScanFiles action;
    action.path = folder;
    action.recursionDepth = depth;
    Result<Any> result = runner().run(Any(action), entity);
    EXPECT_TRUE(result.hasValue()) << result.error().message();
    if (outcome != nullptr) {
      *outcome = std::move(result);
    }
  }

  test::TempFolder m_folder;
};

TEST_F(VfsActionTest, GetFileDetailsDescribesFoldersFilesAndMissingPathsWithoutFailing) {
  m_folder.write("sub/data.bin", "12345");
  const FileDetails folder = runner().run(GetFileDetails{m_folder.path("sub")});
  EXPECT_TRUE(folder.isDirectory());
  EXPECT_FALSE(folder.isFile());
  const FileDetails file = runner().run(GetFileDetails{m_folder.path("sub/data.bin")});
  EXPECT_TRUE(file.isFile());
  EXPECT_EQ(file.size.value, 5u);
  const FileDetails missing = runner().run(GetFileDetails{m_folder.path("none")});
  EXPECT_FALSE(missing.exists());
  EXPECT_EQ(missing.size.value, 0u);

  const VolumeDetails volume = runner().run(GetVolumeDetails{m_folder.path("sub/data.bin")});
  EXPECT_EQ(volume.path, m_folder.path("sub/data.bin"));
  EXPECT_GT(volume.totalSpace.value, 0u);

  const std::shared_ptr<FileSystem> fileSystem = runner().run(GetFileSystem{});
  EXPECT_EQ(fileSystem, host().system().getModule<VfsModule>().value()->getVirtualFileSystem());
}

TEST_F(VfsActionTest, ActionsAreRegisteredUnderTheModuleWithTheirFlags) {
  struct Case {
    const TypeInfo* type;
    const char* fullName;
    std::uint32_t flags;
  };
  using F = TypeFlags;
  const Case cases[] = {
      {&typeInfo<GetFileSystem>(), "vfs.actions.GetFileSystem", F::kTransient | F::kStruct | F::kEmpty | F::kAction | F::kWorkerSafe},
      {&typeInfo<GetFileDetails>(), "vfs.actions.GetFileDetails", F::kStruct | F::kAction | F::kWorkerSafe},
      {&typeInfo<GetVolumeDetails>(), "vfs.actions.GetVolumeDetails", F::kStruct | F::kAction | F::kWorkerSafe},
      {&typeInfo<ScanFiles>(), "vfs.actions.ScanFiles",
       F::kStruct | F::kAction | F::kResultNothing | F::kFallible | F::kWorkerSafe},
      {&typeInfo<ScanVolumes>(), "vfs.actions.ScanVolumes",
       F::kStruct | F::kAction | F::kResultNothing | F::kFallible | F::kWorkerSafe},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fullName);
    EXPECT_EQ(c.type->fullName, c.fullName);
    EXPECT_EQ(c.type->flags, c.flags);
  }
  const FieldInfo& path = typeInfo<ScanFiles>().getField("path");
  EXPECT_TRUE(path.isOptional);
  EXPECT_EQ(typeInfo<ScanFiles>().getField("recursionDepth").index, 3u);
}

TEST(VfsWithoutModuleTest, GetFileSystemGivesTheNullFileSystem) {
  TypeDb::resetForTesting();
  {
    fyrne::testing::TestHost host;
    System::bindModule<VfsModule>();
    const std::shared_ptr<FileSystem> fileSystem = host.runner().run(GetFileSystem{});
    EXPECT_EQ(fileSystem, DummyFileSystem::instance());
    EXPECT_FALSE(fileSystem->getFile(Path("/")).exists());
  }
  TypeDb::resetForTesting();
}

TEST_F(VfsActionTest, ScanFilesNeedsAnExistingEntity) {
  for (EntityId entity : {EntityId{0}, EntityId{4711}}) {
    const Result<Any> result = runner().run(Any(ScanFiles{}), entity);
    ASSERT_TRUE(result.hasError());
    EXPECT_EQ(result.error().message(), "ScanFiles must be run on a valid entity");
  }
}

TEST_F(VfsActionTest, DepthOneCreatesOneChildPerVisibleEntry) {
  m_folder.write("a.txt", "a");
  m_folder.write("b.txt", "bb");
  m_folder.write("sub/inner.txt", "c");
  m_folder.write(".hidden", "h");
  std::filesystem::create_symlink(m_folder.native("a.txt"), m_folder.native("link.txt"));

  const EntityId start = scan(m_folder.path(), 1);
  Result<ComponentData<FileDetails>> own = storage().get<FileDetails>(start);
  ASSERT_TRUE(own.hasValue());
  EXPECT_TRUE((*own)->isDirectory());

  const std::map<std::string, EntityId> found = children(start);
  std::vector<std::string> names;
  for (const auto& [name, entity] : found) {
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "sub"}));
  EXPECT_EQ(storage().get<FileDetails>(found.at("b.txt")).value()->size.value, 2u);
  EXPECT_TRUE(children(found.at("sub")).empty()) << "the subfolder lies below the depth";
}

TEST_F(VfsActionTest, RescanKeepsUnchangedEntitiesAndFollowsTheDisk) {
  m_folder.write("keep.txt", "k");
  m_folder.write("gone.txt", "g");
  m_folder.write("sub/deep.txt", "d");
  const EntityId start = scan(m_folder.path(), 2);
  const std::map<std::string, EntityId> before = children(start);
  ASSERT_EQ(before.size(), 3u);
  ASSERT_EQ(children(before.at("sub")).size(), 1u);

  std::filesystem::remove(m_folder.native("gone.txt"));
  m_folder.write("new.txt", "n");
  rescan(start, m_folder.path(), 2);
  const std::map<std::string, EntityId> after = children(start);
  EXPECT_EQ(after.count("gone.txt"), 0u);
  EXPECT_FALSE(storage().contains(before.at("gone.txt")));
  EXPECT_EQ(after.at("keep.txt"), before.at("keep.txt"));
  EXPECT_EQ(after.at("sub"), before.at("sub"));
  EXPECT_EQ(children(after.at("sub")), children(before.at("sub")));
  EXPECT_EQ(after.count("new.txt"), 1u);
}

TEST_F(VfsActionTest, ADeletedStartFolderEmptiesTheStartEntity) {
  m_folder.write("sub/x.txt", "x");
  const EntityId start = scan(m_folder.path("sub"), 1);
  ASSERT_EQ(children(start).size(), 1u);
  std::filesystem::remove_all(m_folder.native("sub"));
  rescan(start, m_folder.path("sub"), 1);
  EXPECT_TRUE(storage().contains(start));
  EXPECT_TRUE(children(start).empty());
  EXPECT_FALSE(storage().get<FileDetails>(start).value()->exists());
}

TEST_F(VfsActionTest, ASecondScanVolumesCreatesNothing) {
  ASSERT_TRUE(runner().run(Any(ScanVolumes{}), EntityId{0}).hasValue());
  const std::map<std::string, EntityId> first = [&] {
    std::map<std::string, EntityId> volumes;
    for (const auto& volume : storage().view<VolumeDetails>(EntityId{0})) {
      volumes[std::string(storage().get<VolumeDetails>(volume.entity()).value()->path.text())] = volume.entity();
    }
    return volumes;
  }();
  ASSERT_EQ(first.count("/"), 1u) << "the native root";
  const EntityId root = first.at("/");
  EXPECT_TRUE(storage().has(root, typeInfo<FileDetails>().id));
  const TimePoint refreshed = storage().get<VolumeDetails>(root).value()->lastRefreshTime;
  const unsigned long long entities = storage().size();

  ASSERT_TRUE(runner().run(Any(ScanVolumes{}), EntityId{0}).hasValue());
  EXPECT_EQ(storage().size(), entities);
  EXPECT_GE(storage().get<VolumeDetails>(root).value()->lastRefreshTime, refreshed);
  EXPECT_GT(storage().get<VolumeDetails>(root).value()->totalSpace.value, 0u);
}

TEST_F(VfsActionTest, CancelledScanStopsWithinSixteenEntriesAndSaysSo) {
  constexpr int kEntries = 200;
  for (int i = 0; i < kEntries; ++i) {
    m_folder.write("f" + std::to_string(i), "");
  }
  const EntityId start = storage().create();
  ScanFiles action;
  action.path = m_folder.path();
  action.recursionDepth = 1;
  Result<AsyncHandle<Nothing>> handle = runner().runAsync("scan", action, start);
  ASSERT_TRUE(handle.hasValue());

  // The worker hands over its entities every 16 entries and waits for the tick that takes them.
  ASSERT_TRUE(host().tickUntil([&] { return storage().count(start, typeInfo<FileDetails>().id) > 0; }));
  handle->cancel(true);
  ASSERT_TRUE(host().tickUntil([&] { return handle->isFinished(); }));
  host().tick(2);

  const unsigned long long created = storage().count(start, typeInfo<FileDetails>().id);
  // Seen after the first hand-over; at most one more batch of 16 may follow before the check.
  EXPECT_LE(created, 2u * 16u) << "the worker stops at its next check";
  EXPECT_LT(created, static_cast<unsigned long long>(kEntries));
  EXPECT_TRUE(handle->isCanceled());
}

TEST_F(VfsActionTest, ACanceledScanReportsTheCancellation) {
  m_folder.write("a.txt", "a");
  const EntityId start = storage().create();
  detail::ActionState state;
  state.runner = &runner();
  state.running.store(0);
  ActionContext context(&state, &storage(), nullptr, start, nullptr);

  ScanFiles files;
  files.path = m_folder.path();
  files.recursionDepth = 1;
  const Result<Nothing> scanned = files(context);
  ASSERT_TRUE(scanned.hasError());
  EXPECT_EQ(scanned.error().message(), "Action was canceled");
  EXPECT_TRUE(children(start).empty());

  const Result<Nothing> volumes = ScanVolumes{}(context);
  ASSERT_TRUE(volumes.hasError());
  EXPECT_EQ(volumes.error().message(), "Action was canceled");
}

}  // namespace
}  // namespace fyrne::vfs
