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
  EXPECT_EQ(volumeSpace(file.string()).total, space.total) << "a file answers for its volume";
  std::filesystem::remove(file);

  const VolumeSpace missing = volumeSpace("/nonexistent/folder");
  EXPECT_EQ(missing.total, 0u);
  EXPECT_EQ(missing.free, 0u);
  EXPECT_EQ(missing.usable, 0u);
  EXPECT_EQ(volumeSpace("").total, 0u);
}

}  // namespace
}  // namespace fyrne::platform
