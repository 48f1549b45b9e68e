#include "support/GuiTestHooks.h"

#include <mutex>
#include <optional>
#include <utility>

#include "fyrne/ActionRunner.h"
#include "fyrne/System.h"
#include "fyrne/gui/GuiModule.h"
#include "fyrne/gui/UrlOpener.h"
#include "fyrne/gui/actions/GetAppSettingsPath.h"
#include "support/HeadlessGuiBackend.h"

namespace qeth::app::testing {
namespace {

// What the tests chose; the action bodies may run on workers, so a lock guards it.
struct Hooks {
  std::mutex mutex;
  // Replaces what GetAppSettingsPath computes; none lets the computed folder through.
  std::optional<fyrne::Path> settingsPath;
  std::string openUrlFailure;
  std::vector<std::string> openedUrls;
};

Hooks& hooks() {
  static Hooks instance;
  return instance;
}

// The URL opener of the tests: records the address and fails when a test asked for it.
fyrne::Result<fyrne::Nothing> recordUrl(const std::string& url) {
  auto& state = hooks();
  const std::scoped_lock lock(state.mutex);
  state.openedUrls.push_back(url);
  if (!state.openUrlFailure.empty()) {
    return fyrne::Error(state.openUrlFailure);
  }
  return fyrne::Nothing{};
}

}  // namespace

fyrne::Result<fyrne::gui::GuiModule*> GuiTestHooks::load(fyrne::System& system) {
  // In place until the process ends: a module of a second System may outlive a test.
  static const fyrne::gui::ScopedUrlOpener opener(&recordUrl);
  static fyrne::gui::testing::HeadlessGuiBackend backend;
  const bool loaded = system.getModule<fyrne::gui::GuiModule>().hasValue();
  fyrne::Result<fyrne::gui::GuiModule*> gui = system.loadModule<fyrne::gui::GuiModule>(&backend);
  if (!gui || loaded) {
    return gui;
  }
  resetHooks();
  fyrne::Result<fyrne::Nothing> hooked = system.actionRunner().registerActionHook<fyrne::gui::actions::GetAppSettingsPath>(
      [](fyrne::ActionContext*, const fyrne::gui::actions::GetAppSettingsPath&, fyrne::Path&& computed) {
        auto& state = hooks();
        const std::scoped_lock lock(state.mutex);
        return state.settingsPath ? *state.settingsPath : std::move(computed);
      });
  if (!hooked) {
    return hooked.error();
  }
  return gui;
}

void GuiTestHooks::useComputedAppSettingsPath() {
  const std::scoped_lock lock(hooks().mutex);
  hooks().settingsPath.reset();
}

void GuiTestHooks::setAppSettingsPath(fyrne::Path path) {
  const std::scoped_lock lock(hooks().mutex);
  hooks().settingsPath = std::move(path);
}

void GuiTestHooks::failOpenUrl(std::string reason) {
  const std::scoped_lock lock(hooks().mutex);
  hooks().openUrlFailure = std::move(reason);
}

std::vector<std::string> GuiTestHooks::openedUrls() {
  const std::scoped_lock lock(hooks().mutex);
  return hooks().openedUrls;
}

void GuiTestHooks::resetHooks() {
  const std::scoped_lock lock(hooks().mutex);
  hooks().settingsPath = fyrne::Path();
  hooks().openUrlFailure.clear();
  hooks().openedUrls.clear();
}

}  // namespace qeth::app::testing
