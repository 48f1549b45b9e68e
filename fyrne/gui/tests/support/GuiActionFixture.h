#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "fyrne/AppMetadata.h"
#include "fyrne/TypeDb.h"
#include "fyrne/gui/GuiModule.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "support/EnvironmentGuard.h"
#include "support/HeadlessGuiBackend.h"
#include "support/TempFolder.h"
#include "support/TestHost.h"

namespace fyrne::gui::testing {

// The GUI actions' test host: a System with the vfs module (the native file system mounted, as
// the application does) and the GUI module on the headless
// back end, the local application data folder in a temporary $XDG_DATA_HOME ($LOCALAPPDATA
// unset) and the application metadata "Brenthaval" / "Doravin". The System is not started, so
// tests may still change the metadata.
class GuiActionTest : public fyrne::testing::RuntimeTest {
protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    m_environment.set("LOCALAPPDATA", std::nullopt);
    m_environment.set("XDG_DATA_HOME", folder.native("data").string());
    setMetadata("Brenthaval", "Doravin");
    Result<vfs::VfsModule*> fileSystems = host().system().loadModule<vfs::VfsModule>();
    ASSERT_TRUE(fileSystems);
    (*fileSystems)->getVirtualFileSystem()->mount(vfs::NativeFileSystem::instance());
    ASSERT_TRUE(host().system().loadModule<GuiModule>(&m_backend));
  }

  // Empty texts leave the entry out.
  static void setMetadata(const std::string& creator, const std::string& name) {
    Attributes& root = db().mutableMetaData();
    root.clear();
    if (!creator.empty()) {
      root.set(kAppCreatorString, Any(creator));
    }
    if (!name.empty()) {
      root.set(kAppNameString, Any(name));
    }
  }

  ActionRunner& runner() { return host().runner(); }

  // Where GetAppSettingsPath puts the settings with the default metadata.
  std::filesystem::path settingsFolder() const { return folder.native("data/Brenthaval/Doravin"); }

  vfs::test::TempFolder folder;

private:
  vfs::test::EnvironmentGuard m_environment;
  HeadlessGuiBackend m_backend;
};

// The message of a failed result; "success" otherwise.
template <typename R>
std::string outcome(const R& result) {
  return result ? std::string("success") : std::string(result.error().message());
}

}  // namespace fyrne::gui::testing
