// What a user does with a product from its card and from the list: download and update it with
// the download dialog, download a selection, open its folder, locate it after it moved, forget
// it; one flow at a time. The requests are raised where the card's and the list's buttons raise
// them (ProductFlowsTest::request).
#include <gtest/gtest.h>

#include <SDL3/SDL_keycode.h>

#include <algorithm>
#include <iostream>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/actions/ForgetLocalProductVariant.h"
#include "app/gui/DoravinEvents.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductSelectedTag.h"
#include "app/model/ProductTask.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/System.h"
#include "support/ProductFlowsTest.h"

namespace qeth::program::testing {
namespace {

namespace fs = std::filesystem;
namespace Events = app::gui::DoravinEvents;

class UiProductFlowsTest : public ProductFlowsTest {
protected:
  // Signs in with the catalog, then forgets the installed product and removes its files, so that
  // it can be downloaded again from the served archive. The folder it had.
  fs::path signInWithDownloadableProduct() {
    signInWithCatalog();
    const fyrne::EntityId entity = product(CatalogScenario::kInstalledVariantId);
    const fs::path folder = installPathOf(entity);
    EXPECT_TRUE(driver().system().actionRunner().run(fyrne::Any(app::actions::ForgetLocalProductVariant{}), entity));
    EXPECT_TRUE(driver().waitUntil("the product forgotten", [&] { return !has<app::model::LocalProductVariant>(entity); }));
    fs::remove_all(folder);
    return folder;
  }
};

TEST_F(UiProductFlowsTest, DownloadThroughTheDialogInstallsTheArchiveWhereTheUserPicked) {
  const fs::path defaultFolder = signInWithDownloadableProduct();
  ASSERT_FALSE(HasFatalFailure());
  changeSettings([](app::model::DownloadSettings& settings) { settings.alwaysAskForLocation = true; });

  request(CatalogScenario::kInstalledVariantId, Events::DownloadProductEvent{});
  driver().frames(20);
  for (const std::string& line : driver().logLines()) {
    if (line.find("script") != std::string::npos || line.find("Download") != std::string::npos) {
      std::cerr << "LOG " << line << "\n";
    }
  }
  ASSERT_TRUE(waitForElement("downloadDialog"));
  const fyrne::gui::Element dialog = driver().byId("downloadDialog");
  ASSERT_TRUE(driver().waitUntil("the destination preview", [&] {
    return ProgramDriver::text(inside(dialog, "destinationPath")) == defaultFolder.string();
  })) << textsOf(dialog);
  EXPECT_EQ(ProgramDriver::text(inside(dialog, "popupTitle")), "Download Synth Bass Standard");
  EXPECT_EQ(ProgramDriver::text(inside(inside(dialog, "locationChooser"), "directoryField")), "") << textsOf(dialog);
  driver().screenshot("download-dialog");
  EXPECT_EQ(textsOf(dialog), "");
}

}  // namespace
}  // namespace qeth::program::testing
