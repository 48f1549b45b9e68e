#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fyrne/AppMetadata.h"
#include "fyrne/TypeDb.h"
#include "fyrne/gui/GuiModule.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "support/EnvironmentGuard.h"
#include "support/HeadlessGuiBackend.h"
#include "support/ScriptFixture.h"
#include "support/TempFolder.h"
#include "support/TestHost.h"

namespace fyrne::gui::testing {

// The GUI module's test host: a System with the vfs module (the native file system mounted, as
// the application does), the local application data folder in a temporary $XDG_DATA_HOME
// ($LOCALAPPDATA unset) and the application metadata "Brenthaval" / "Doravin". Tests load the
// GUI module with the back end they need (loadGui). The System is not started, so tests may
// still change the metadata.
class GuiModuleTest : public fyrne::testing::RuntimeTest {
protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    m_environment.set("LOCALAPPDATA", std::nullopt);
    m_environment.set("XDG_DATA_HOME", folder.native("data").string());
    setMetadata("Brenthaval", "Doravin");
    Result<vfs::VfsModule*> fileSystems = host().system().loadModule<vfs::VfsModule>();
    ASSERT_TRUE(fileSystems);
    (*fileSystems)->getVirtualFileSystem()->mount(vfs::NativeFileSystem::instance());
  }

  // The back end must outlive the System (a fixture member does).
  GuiModule* loadGui(GuiBackend& backend) {
    Result<GuiModule*> loaded = host().system().loadModule<GuiModule>(&backend);
    EXPECT_TRUE(loaded) << loaded.error().message();
    return loaded ? *loaded : nullptr;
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
};

// The GUI actions' test host: the above with the GUI module on the headless back end.
class GuiActionTest : public GuiModuleTest {
protected:
  void SetUp() override {
    GuiModuleTest::SetUp();
    ASSERT_NE(loadGui(m_backend), nullptr);
  }

private:
  HeadlessGuiBackend m_backend;
};

// The captured lines of the logger "gui" (script::test::capture()), as "level|text".
inline std::vector<std::string> guiLogLines() {
  std::vector<std::string> lines;
  for (const std::string& line : script::test::capture().lines()) {
    if (line.starts_with("gui|")) {
      lines.push_back(line.substr(4));
    }
  }
  return lines;
}

// The message of a failed result; "success" otherwise.
template <typename R>
std::string outcome(const R& result) {
  return result ? std::string("success") : std::string(result.error().message());
}

}  // namespace fyrne::gui::testing
