#include "fyrne/vfs/EmbeddedFileSystem.h"

#include <gtest/gtest.h>

#include <istream>
#include <string>
#include <vector>

#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "support/TempFolder.h"

namespace fyrne::vfs {
namespace {

const std::uint8_t* bytes(const std::string& text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

class EmbeddedFileSystemTests : public ::testing::Test {
protected:
  std::shared_ptr<EmbeddedFileSystem> make(std::string_view name = "embedded") {
    return EmbeddedFileSystem::makeShared(std::make_unique<EmbeddedFileSystem>(name));
  }

  const std::string archive = std::string(2500, 'z');
  const std::string other = "other bytes";
};

TEST_F(EmbeddedFileSystemTests, FilesAreFoundByRelativeAndPrefixedPaths) {
  auto fileSystem = make();
  fileSystem->addFile(Path("resources.zip"), bytes(archive), archive.size());
  EXPECT_EQ(fileSystem->getPrefix(), "embedded");
  EXPECT_EQ(fileSystem->getRoots(), std::vector<Path>{Path("embedded:/")});

  File relative = fileSystem->getFile(Path("resources.zip"));
  EXPECT_TRUE(relative.exists());
  EXPECT_EQ(relative.size(), 2500u);
  EXPECT_EQ(relative.attributes(), 0x49u);
  EXPECT_EQ(relative.path(), Path("resources.zip")) << "a relative path keeps its form";

  File prefixed = fileSystem->getFile(Path("embedded:/resources.zip"));
  EXPECT_EQ(prefixed.attributes(), 0x49u);
  File unprefixed = fileSystem->getFile(Path("/resources.zip"));
  EXPECT_EQ(unprefixed.path(), Path("embedded:/resources.zip")) << "an absolute path takes the root's prefix";
  EXPECT_TRUE(unprefixed.exists());

  File foreign = fileSystem->getFile(Path("other:/resources.zip"));
  EXPECT_FALSE(foreign.path().valid());
  EXPECT_FALSE(foreign.exists());

  EXPECT_TRUE(fileSystem->owns(Path("embedded:/resources.zip"), true));
  EXPECT_TRUE(fileSystem->owns(Path("embedded:resources.zip"), true));
  EXPECT_FALSE(fileSystem->owns(Path("resources.zip"), false)) << "another prefix, even an empty one";
  EXPECT_TRUE(fileSystem->owns(Path("embedded:/missing"), false));
  EXPECT_FALSE(fileSystem->owns(Path("embedded:/missing"), true));
  EXPECT_FALSE(fileSystem->owns(Path("/resources.zip"), false));
  EXPECT_EQ(fileSystem->getSystemPath(SystemPathKind::kCurrentDirectory), Path("embedded:/"));
  EXPECT_FALSE(fileSystem->getSystemPath(SystemPathKind::kTempDirectory).valid());
}

TEST_F(EmbeddedFileSystemTests, DirectoriesExistAsParentsAndListTheirChildren) {
  auto fileSystem = make();
  fileSystem->addFile(Path("a/c"), bytes(other), other.size());
  fileSystem->addFile(Path("a/b"), bytes(other), other.size());
  using Children = std::vector<std::pair<std::string, bool>>;
  auto childrenOf = [&](const char* path) {
    Children children;
    fileSystem->getFile(Path(path)).adapter().forEachChild(
        [&children](std::string_view name, bool isDirectory) { children.emplace_back(name, isDirectory); });
    return children;
  };
  EXPECT_EQ(childrenOf("a"), (Children{{"b", false}, {"c", false}}));
  EXPECT_EQ(childrenOf("/"), (Children{{"a", true}}));
  EXPECT_EQ(childrenOf("a/b"), Children{});

  File directory = fileSystem->getFile(Path("a"));
  EXPECT_EQ(directory.attributes(), 0x8Du);
  EXPECT_EQ(directory.adapter().getChildIterator(), nullptr);
  EXPECT_EQ(directory.readContentAsString().error().message(), "Invalid file");
  EXPECT_EQ(directory.adapter().openInputStream(), nullptr);
  std::vector<File> children;
  directory.getChildren(children);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].path(), Path("a/b"));
}

TEST_F(EmbeddedFileSystemTests, ReadContentHandsOutChunksOfTheStoredBytes) {
  auto fileSystem = make();
  const std::string empty;
  fileSystem->addFile(Path("resources.zip"), bytes(archive), archive.size());
  fileSystem->addFile(Path("empty"), bytes(empty), 0);
  File file = fileSystem->getFile(Path("resources.zip"));

  std::vector<std::size_t> sizes;
  std::vector<const std::uint8_t*> starts;
  auto record = [&](std::span<const std::uint8_t> chunk) {
    sizes.push_back(chunk.size());
    starts.push_back(chunk.data());
    return true;
  };
  EXPECT_TRUE(file.readContent(record, 1000));
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1000, 1000, 500}));
  EXPECT_EQ(starts.front(), bytes(archive)) << "nothing is copied";

  sizes.clear();
  EXPECT_TRUE(file.readContent([&](auto chunk) { return record(chunk) && false; }, 1000))
      << "a sink that stops ends the read with success";
  EXPECT_EQ(sizes.size(), 1u);

  sizes.clear();
  EXPECT_TRUE(fileSystem->getFile(Path("empty")).readContent(record, 1000));
  EXPECT_TRUE(sizes.empty()) << "an empty file calls the sink not at all";
  EXPECT_EQ(file.readContentAsString().value(), archive);
}

TEST_F(EmbeddedFileSystemTests, AddingAPathTwiceKeepsTheFirstBytesButCountsBoth) {
  auto fileSystem = make();
  fileSystem->addFile(Path("x"), bytes(other), other.size());
  fileSystem->addFile(Path("/x"), bytes(archive), archive.size());
  File file = fileSystem->getFile(Path("x"));
  EXPECT_EQ(file.readContentAsString().value(), other);
  EXPECT_EQ(file.adapter().getTotalSpace(), other.size() + archive.size());
}

TEST_F(EmbeddedFileSystemTests, InputStreamsSeekWithinTheBlock) {
  auto fileSystem = make();
  fileSystem->addFile(Path("x"), bytes(other), other.size());
  auto stream = fileSystem->getFile(Path("x")).adapter().openInputStream();
  ASSERT_NE(stream, nullptr);
  stream->seekg(0, std::ios::end);
  EXPECT_EQ(stream->tellg(), static_cast<std::streamoff>(other.size()));
  stream->seekg(6);
  std::string word(5, '\0');
  stream->read(word.data(), 5);
  EXPECT_EQ(word, "bytes");

  stream->seekg(2);
  stream->seekg(100);
  EXPECT_TRUE(stream->fail()) << "seeking outside the block fails";
  stream->clear();
  EXPECT_EQ(stream->tellg(), 2) << "and leaves the position";
  stream->seekg(-1, std::ios::beg);
  EXPECT_TRUE(stream->fail());
}

TEST_F(EmbeddedFileSystemTests, IsReadOnly) {
  auto fileSystem = make();
  fileSystem->addFile(Path("x"), bytes(other), other.size());
  File file = fileSystem->getFile(Path("x"));
  EXPECT_EQ(fileSystem->getTempFile(Path("embedded:/")).error().message(), "Not supported");
  EXPECT_EQ(file.write({}).error().message(), "Temp file not available: Not supported");
  EXPECT_EQ(file.remove().error().message(), "File doesn't exist or isn't writable");
  EXPECT_EQ(fileSystem->getFile(Path("new")).createDirectory().error().message(), "Not supported");
  EXPECT_EQ(file.adapter().remove().error().message(), "Not supported");
  EXPECT_EQ(file.adapter().openOutputStream(false), nullptr);
  EXPECT_EQ(file.lastWriteTime(), 0);
  EXPECT_FALSE(file.setLastWriteTime(1));
  EXPECT_EQ(file.freeSpace(), 0u);
}

TEST_F(EmbeddedFileSystemTests, CopiesOntoAnotherFileSystem) {
  auto fileSystem = make();
  fileSystem->addFile(Path("x"), bytes(other), other.size());
  test::TempFolder folder;
  EXPECT_TRUE(fileSystem->getFile(Path("x")).copyTo(NativeFileSystem::instance()->getFile(folder.path("x"))));
  EXPECT_EQ(folder.read("x"), other);
  EXPECT_EQ(fileSystem->getFile(Path("x")).adapter().copyFile(fileSystem->getFile(Path("y"))).error().message(),
            "Failed to create output stream");
  EXPECT_EQ(fileSystem->getFile(Path("missing")).adapter().copyFile(File::invalid()).error().message(),
            "Failed to create input stream");
}

using EmbeddedFileSystemDeathTest = EmbeddedFileSystemTests;

TEST_F(EmbeddedFileSystemDeathTest, ARootNameThatMakesNoRootEndsTheProcess) {
  EXPECT_EXIT(EmbeddedFileSystem("not:valid"), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace fyrne::vfs
