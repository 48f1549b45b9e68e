/*
 * Compares the space figures of real paths with each other, then overrides the free figure of
 * nested folders through the test hook. The overrides persist between calls until they are
 * cleared, so the second test clears them before it ends.
 */
#include "fyrne/platform/VolumeSpace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fyrne::platform {
namespace {

TEST(VolumeSpaceTests, FiguresOfTheVolumeHoldingAPath) {
  const auto folder = std::filesystem::temp_directory_path();
  const VolumeSpace space = volumeSpace(folder.string());
  EXPECT_GT(space.total, 0u);
  EXPECT_GT(space.free, 0u);
  EXPECT_LE(space.free, space.total);
  EXPECT_LE(space.usable, space.free);

  const auto file = folder / "fyrne-volume-space-test";
  std::ofstream(file) << "x";
  // Only the totals are compared, because free space can change between two calls.
  EXPECT_EQ(volumeSpace(file.string()).total, space.total) << "a file answers for its volume";
  std::filesystem::remove(file);

  const VolumeSpace missing = volumeSpace("/nonexistent/folder");
  EXPECT_EQ(missing.total, 0u);
  EXPECT_EQ(missing.free, 0u);
  EXPECT_EQ(missing.usable, 0u);
  EXPECT_EQ(volumeSpace("").total, 0u);
}

TEST(VolumeSpaceTests, TestHookSetsTheFreeFigureOfAFolderAndWhatLiesBelowIt) {
  const auto root = std::filesystem::temp_directory_path() / "fyrne-volume-space-hook";
  std::filesystem::create_directories(root / "inner" / "deeper");
  const VolumeSpace real = volumeSpace(root.string());

  // Appending an empty component gives the path a trailing slash.
  setVolumeFreeSpaceForTesting((root / "").string(), 4000);
  setVolumeFreeSpaceForTesting((root / "inner").string(), 12);
  EXPECT_EQ(volumeSpace(root.string()).free, 4000u) << "a trailing slash names the same folder";
  EXPECT_EQ(volumeSpace(root.string()).usable, 4000u);
  EXPECT_EQ(volumeSpace(root.string()).total, real.total);
  // Both overrides cover this folder, 4000 from root and 12 from inner; the nearer one applies.
  EXPECT_EQ(volumeSpace((root / "inner" / "deeper").string()).free, 12u) << "the deepest wins";
  // The path resolves to x directly under root, where the 4000 would apply, but an override does
  // not make a missing path exist.
  EXPECT_EQ(volumeSpace((root / "inner" / ".." / "x").string()).total, 0u) << "missing path";
  EXPECT_NE(volumeSpace(root.parent_path().string()).free, 4000u) << "a parent keeps its figures";

  clearVolumeSpaceForTesting();
  EXPECT_EQ(volumeSpace((root / "inner").string()).total, real.total);
  EXPECT_NE(volumeSpace((root / "inner").string()).free, 12u);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace fyrne::platform
