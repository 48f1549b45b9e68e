#pragma once

#include <SDL3/SDL_video.h>

#include "fyrne/gfx/Image.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace qeth::program::testing {

// The numbered screenshots of one test: `<build>/test-artifacts/<test name>/<NN>-<step>.png`,
// each what the X server shows of the window (XGetImage), written as PNG. The folder is emptied
// when the series starts, so that it holds one run's steps, and kept after the run.
class ScreenshotSeries {
public:
  // The series of the running test (suite and name; a "/" of a parameterised name becomes "_").
  ScreenshotSeries();
  explicit ScreenshotSeries(std::string testName);

  // Saves the next step; the file, or an empty path when the window could not be read back or
  // the file not written.
  std::filesystem::path save(SDL_Window* window, std::string_view step);
  // Saves an image read back from the GPU as the next step, the same way.
  std::filesystem::path save(const fyrne::gfx::Image& image, std::string_view step);

  const std::filesystem::path& folder() const noexcept { return m_folder; }

private:
  // Writes the next step's file with `write`, which takes its name without ".png".
  template <typename Write>
  std::filesystem::path saveWith(std::string_view step, const Write& write);

  std::filesystem::path m_folder;
  int m_next = 1;
};

}  // namespace qeth::program::testing
