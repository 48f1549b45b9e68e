#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "fyrne/vfs/FileDetails.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "fyrne/vfs/VolumeDetails.h"
#include "support/TempFolder.h"

namespace fyrne::vfs {
namespace {

// The refresh routines always run against the mount table; here it holds the native file system.
class DetailsTest : public ::testing::Test {
protected:
  DetailsTest() { m_vfs.mount(NativeFileSystem::instance()); }

  FileDetails fileDetails(std::string_view relative) {
    FileDetails details;
    details.path = m_folder.path(relative);
    refreshFileDetails(details, m_vfs);
    return details;
  }

  test::TempFolder m_folder;
  VirtualFileSystem m_vfs;
};

TEST_F(DetailsTest, RefreshFileDetailsReportsFilesFoldersAndMissingPaths) {
  m_folder.write("sub/notes.txt", "hello");
  const auto before = std::chrono::system_clock::now();

  const FileDetails file = fileDetails("sub/notes.txt");
  EXPECT_TRUE(file.exists());
  EXPECT_TRUE(file.isFile());
  EXPECT_FALSE(file.isDirectory());
  EXPECT_EQ(file.size.value, 5u);
  EXPECT_NE(file.lastWriteTime.time_since_epoch().count(), 0);
  EXPECT_GE(file.lastRefreshTime, before);

  const FileDetails folder = fileDetails("sub");
  EXPECT_TRUE(folder.exists());
  EXPECT_TRUE(folder.isDirectory());
  EXPECT_FALSE(folder.isFile());
  EXPECT_EQ(folder.size.value, 0u) << "only regular files have a size";

  const FileDetails missing = fileDetails("nothing-here");
  EXPECT_EQ(missing.attributes, 0u);
  EXPECT_EQ(missing.size.value, 0u);
  EXPECT_EQ(missing.lastWriteTime.time_since_epoch().count(), 0);
  EXPECT_GE(missing.lastRefreshTime, before);
}

TEST_F(DetailsTest, RefreshOfADeletedFileKeepsItsLastWriteTime) {
  m_folder.write("gone.bin", "1234");
  FileDetails details = fileDetails("gone.bin");
  const TimePoint written = details.lastWriteTime;
  ASSERT_NE(written.time_since_epoch().count(), 0);

  std::filesystem::remove(m_folder.native("gone.bin"));
  refreshFileDetails(details, m_vfs);
  EXPECT_EQ(details.attributes, 0u);
  EXPECT_EQ(details.size.value, 0u);
  EXPECT_EQ(details.lastWriteTime, written);
}

TEST_F(DetailsTest, RefreshVolumeDetailsMeasuresTheFolderOfAFileAndKeepsThePath) {
  m_folder.write("data.txt", "x");
  VolumeDetails ofFolder;
  ofFolder.path = m_folder.path();
  refreshVolumeDetails(ofFolder, m_vfs);
  EXPECT_GT(ofFolder.totalSpace.value, 0u);
  EXPECT_GE(ofFolder.totalSpace.value, ofFolder.freeSpace.value);
  EXPECT_EQ(ofFolder.name, m_folder.native().string()) << "the native location text names the volume";

  VolumeDetails ofFile;
  ofFile.path = m_folder.path("data.txt");
  refreshVolumeDetails(ofFile, m_vfs);
  EXPECT_EQ(ofFile.path, m_folder.path("data.txt"));
  EXPECT_GT(ofFile.totalSpace.value, 0u);
  EXPECT_EQ(ofFile.name, ofFolder.name);
}

TEST_F(DetailsTest, RefreshVolumeDetailsOfAMissingPathZeroesSpaceAndKeepsTheName) {
  VolumeDetails details;
  details.path = m_folder.path("missing/folder");
  details.freeSpace = ByteSize(5u);
  details.totalSpace = ByteSize(9u);
  details.usableSpace = ByteSize(4u);
  details.name = "earlier";
  refreshVolumeDetails(details, m_vfs);
  EXPECT_EQ(details.freeSpace.value, 0u);
  EXPECT_EQ(details.totalSpace.value, 0u);
  EXPECT_EQ(details.usableSpace.value, 0u);
  EXPECT_EQ(details.name, "earlier");

  VolumeDetails fresh;
  fresh.path = Path("nowhere:/x");
  refreshVolumeDetails(fresh, m_vfs);
  EXPECT_EQ(fresh.name, "");
  EXPECT_EQ(fresh.totalSpace.value, 0u);
}

}  // namespace
}  // namespace fyrne::vfs
