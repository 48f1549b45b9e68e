#include "fyrne/vfs/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "fyrne/vfs/DummyFileSystem.h"
#include "fyrne/vfs/EmbeddedFileSystem.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "support/TempFolder.h"

namespace fyrne::vfs {
namespace {

using test::TempFolder;

// A stand-in for the web's file system: mounted as "https", it claims http and https URLs.
class WebFileSystem : public FileSystem, public std::enable_shared_from_this<WebFileSystem> {
public:
  std::string_view getPrefix() const override { return "https"; }
  bool owns(const Path& path, bool) const override {
    return path.valid() && (path.device() == "http" || path.device() == "https") && path.root() == "//";
  }
  File getFile(const Path& path) override { return DummyFileSystem::instance()->getFile(path); }
  File getFile(Path&& path) override { return DummyFileSystem::instance()->getFile(std::move(path)); }
  std::vector<Path> getRoots() const override { return {Path("https://"), Path("http://")}; }
};

std::shared_ptr<EmbeddedFileSystem> embedded(std::string_view name, std::string_view file,
                                             const std::string& content) {
  auto fileSystem = EmbeddedFileSystem::makeShared(std::make_unique<EmbeddedFileSystem>(name));
  fileSystem->addFile(Path(file), reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
  return fileSystem;
}

class VirtualFileSystemTests : public ::testing::Test {
protected:
  void SetUp() override {
    vfs.mount(NativeFileSystem::instance());
    vfs.mount(res);
  }

  const std::string appContent = "<GuiDocument/>";
  std::shared_ptr<EmbeddedFileSystem> res = embedded("res", "app.fgui", appContent);
  VirtualFileSystem vfs;
};

TEST_F(VirtualFileSystemTests, ResolvesByPrefixThenByClaimThenToTheNullFileSystem) {
  auto web = std::make_shared<WebFileSystem>();
  vfs.mount(web);
  struct Case {
    const char* path;
    FileSystem* expected;
  };
  const Case cases[] = {
      {"C:/Windows/x.txt", NativeFileSystem::instance().get()},
      {"/usr/x.txt", NativeFileSystem::instance().get()},
      {"relative/x.txt", NativeFileSystem::instance().get()},
      {"res:/app.fgui", res.get()},
      {"unknown:/x.txt", DummyFileSystem::instance().get()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(vfs.getFile(Path(c.path)).fileSystem(), c.expected);
  }
  EXPECT_TRUE(vfs.owns(Path("https://example.com/a.png"), false)) << "found by its name";
  EXPECT_TRUE(vfs.owns(Path("http://example.com/a.png"), false)) << "claimed by the mount named https";
  EXPECT_FALSE(vfs.owns(Path("ftp://example.com/a.png"), false));
  EXPECT_TRUE(vfs.owns(Path("res:/app.fgui"), true));
  EXPECT_FALSE(vfs.owns(Path("res:/missing"), true));

  File unknown = vfs.getFile(Path("unknown:/x.txt"));
  EXPECT_EQ(unknown.path(), Path("unknown:/x.txt")) << "the null file system keeps the path";
  EXPECT_FALSE(unknown.exists());
  EXPECT_EQ(vfs.getFile(Path("res:/app.fgui")).readContentAsString().value(), appContent);
}

TEST_F(VirtualFileSystemTests, MountingUnderATakenNameReplacesAndEarlierFilesKeepWorking) {
  File before = vfs.getFile(Path("res:/app.fgui"));
  const std::string other = "other";
  auto replacement = embedded("res", "other.txt", other);
  vfs.mount(replacement);
  res.reset();
  EXPECT_EQ(vfs.getFile(Path("res:/other.txt")).fileSystem(), replacement.get());
  EXPECT_FALSE(vfs.getFile(Path("res:/app.fgui")).exists());
  EXPECT_EQ(before.readContentAsString().value(), appContent) << "the File keeps its file system alive";
}

TEST_F(VirtualFileSystemTests, RootsFollowTheMountNames) {
  vfs.mount(std::make_shared<WebFileSystem>());
  EXPECT_EQ(vfs.getRoots(), (std::vector<Path>{Path("/"), Path("https://"), Path("http://"), Path("res:/")}));
}

TEST_F(VirtualFileSystemTests, TemporaryFilesAndSystemPathsComeFromTheNativeFileSystem) {
  auto temp = vfs.getTempFile(Path("res:/app.fgui"));
  ASSERT_TRUE(temp);
  EXPECT_EQ(temp->fileSystem(), NativeFileSystem::instance().get());
  EXPECT_FALSE(temp->exists());
  EXPECT_TRUE(vfs.getSystemPath(SystemPathKind::kTempDirectory).valid());
  EXPECT_EQ(vfs.getSystemPath(Path("res:/x"), SystemPathKind::kCurrentDirectory), Path("res:/"));

  VirtualFileSystem empty;
  EXPECT_EQ(empty.getTempFile(Path("/tmp")).error().message(), "Not supported");
  EXPECT_FALSE(empty.getSystemPath(SystemPathKind::kTempDirectory).valid());
}

TEST_F(VirtualFileSystemTests, ResolutionIsSafeWhileMounting) {
  std::thread mounter([this] {
    for (int i = 0; i < 200; ++i) {
      vfs.mount(embedded("res", "app.fgui", appContent));
    }
  });
  for (int i = 0; i < 200; ++i) {
    EXPECT_TRUE(vfs.getFile(Path("res:/app.fgui")).exists());
  }
  mounter.join();
}

TEST(DummyFileSystemTests, AnswersEveryQueryWithItsDefault) {
  const auto& dummy = DummyFileSystem::instance();
  File file = dummy->getFile(Path("C:/x.txt"));
  EXPECT_FALSE(file.exists());
  EXPECT_EQ(file.path(), Path("C:/x.txt"));
  EXPECT_EQ(dummy->getTempFile(Path()).error().message(), "Not supported");
  EXPECT_TRUE(dummy->getRoots().empty());
  EXPECT_FALSE(dummy->getSystemPath(SystemPathKind::kTempDirectory).valid());
  EXPECT_FALSE(dummy->owns(Path("x"), false));
  EXPECT_FALSE(file.adapter().getChildIterator()->isValid());
  EXPECT_FALSE(file.adapter().getNativePath());
  int calls = 0;
  EXPECT_TRUE(file.adapter().readContent([&calls](auto) { return ++calls > 0; }, 4));
  EXPECT_EQ(calls, 0);
}

// The common chunked read, as the native adapter uses it.
TEST(CommonReadContentTests, DeliversChunksAndAnEmptyLastOne) {
  TempFolder folder;
  folder.write("empty", "");
  folder.write("four", "abcd");
  folder.write("five", "abcde");
  auto sizesOf = [&](const char* name, std::size_t chunk) {
    std::vector<std::size_t> sizes;
    File file = NativeFileSystem::instance()->getFile(folder.path(name));
    auto read = file.adapter().readContent(
        [&sizes](std::span<const std::uint8_t> bytes) {
          sizes.push_back(bytes.size());
          return true;
        },
        chunk);
    EXPECT_TRUE(read) << (read ? "" : read.error().message());
    return sizes;
  };
  using Sizes = std::vector<std::size_t>;
  EXPECT_EQ(sizesOf("empty", 2), Sizes{0});
  EXPECT_EQ(sizesOf("four", 2), (Sizes{2, 2, 0}));
  EXPECT_EQ(sizesOf("five", 2), (Sizes{2, 2, 1}));

  File four = NativeFileSystem::instance()->getFile(folder.path("four"));
  EXPECT_EQ(four.adapter().readContent([](auto) { return false; }, 2).error().message(), "Canceled");
  EXPECT_EQ(four.adapter().readContent([](auto) { return true; }, 0).error().message(),
            "Failed to read from input stream");
  File missing = NativeFileSystem::instance()->getFile(folder.path("missing"));
  EXPECT_EQ(missing.adapter().readContent([](auto) { return true; }, 2).error().message(),
            "Failed to read from input stream");
}

}  // namespace
}  // namespace fyrne::vfs
