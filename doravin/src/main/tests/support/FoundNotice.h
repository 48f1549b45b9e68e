#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fyrne/gui/Element.h"
#include "support/ProgramDriver.h"

namespace qeth::program::testing {

// The displayed "Found" notice of the locate flow names the product and the folder: the whole
// path, or its start and its end around "…" when the path is long.
inline void expectFoundNotice(const ProgramDriver& driver, const std::string& name,
                              const std::filesystem::path& folder) {
  const std::string prefix = "Found " + name + " in ";
  std::string shown;
  ProgramDriver::visitDisplayed(driver.byId("noticePopup"), [&](const fyrne::gui::Element& element) {
    if (shown.empty() && ProgramDriver::text(element).rfind(prefix, 0) == 0) {
      shown = ProgramDriver::text(element).substr(prefix.size());
    }
  });
  ASSERT_FALSE(shown.empty()) << ::testing::PrintToString(driver.texts(driver.byId("noticePopup")));
  const std::string path = folder.string();
  const std::size_t cut = shown.find("…");
  if (cut == std::string::npos) {
    EXPECT_EQ(shown, path);
    return;
  }
  const std::string head = shown.substr(0, cut);
  const std::string tail = shown.substr(cut + std::string("…").size());
  EXPECT_LT(shown.size(), path.size()) << shown;
  EXPECT_FALSE(head.empty()) << shown;
  EXPECT_TRUE(path.rfind(head, 0) == 0 && path.ends_with(tail) && tail.ends_with(folder.filename().string()))
      << shown << " for " << path;
}

}  // namespace qeth::program::testing
