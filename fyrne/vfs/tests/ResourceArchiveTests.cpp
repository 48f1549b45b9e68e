#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "fyrne/vfs/EmbeddedFileSystem.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "fyrne/vfs/ZipFileSystem.h"
#include "testResourcesZip.h"

namespace fyrne::vfs {
namespace {

std::string sourceFile(const std::string& relative) {
  std::ifstream in(std::string(FYRNE_VFS_TEST_RESOURCES) + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The program's set-up: the archive linked into the executable is added to the embedded file
// system "embedded", which is not mounted; the ZIP file system "res" over it is.
TEST(ResourceArchiveTests, TheLinkedArchiveIsReadThroughTheMountRes) {
  const auto bytes = test::testResourcesZip();
  ASSERT_GT(bytes.size(), 22u);
  EXPECT_EQ(test::testResourcesZipName, "resources.zip");

  auto embedded = EmbeddedFileSystem::makeShared(std::make_unique<EmbeddedFileSystem>("embedded"));
  embedded->addFile(Path(test::testResourcesZipName), bytes.data(), bytes.size());
  File archive = embedded->getFile(Path("resources.zip"));
  ASSERT_EQ(archive.size(), bytes.size());
  auto res = ZipFileSystem::create("res", std::move(archive));
  ASSERT_TRUE(res->isAvailable());

  VirtualFileSystem vfs;
  vfs.mount(NativeFileSystem::instance());
  vfs.mount(res);
  EXPECT_EQ(vfs.getFile(Path("res:/app.fgui")).readContentAsString().value(), sourceFile("app.fgui"));
  EXPECT_EQ(vfs.getFile(Path("res:fonts/sample.txt")).readContentAsString().value(), sourceFile("fonts/sample.txt"));
  EXPECT_TRUE(vfs.getFile(Path("res:/fonts")).isDirectory());
  EXPECT_FALSE(vfs.getFile(Path("embedded:/resources.zip")).exists()) << "the embedded file system is not mounted";
}

}  // namespace
}  // namespace fyrne::vfs
