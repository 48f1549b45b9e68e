#include "support/GuiStandInModule.h"

#include <mutex>
#include <optional>
#include <utility>

#include "fyrne/ActionRunner.h"
#include "fyrne/Array.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/gui/actions/GetAppSettingsPath.h"
#include "fyrne/gui/actions/GetUserHomePath.h"
#include "fyrne/gui/UrlOpener.h"
#include "fyrne/gui/actions/OpenUrl.h"
#include "fyrne/gui/events/AppStartEvent.h"
#include "fyrne/gui/events/DropFileEvent.h"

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

GuiStandInModule::GuiStandInModule() {
  // In place until the process ends: a module of a second System may outlive this one.
  static const fyrne::gui::ScopedUrlOpener opener(&recordUrl);
  resetHooks();
}

GuiStandInModule::~GuiStandInModule() { resetHooks(); }

void GuiStandInModule::bindTypes(fyrne::TypeDb& db) {
  using namespace fyrne::gui;
  using fyrne::TypeBuilder;
  db.registerEvent<events::AppStartEvent>("AppStartEvent", [](TypeBuilder<events::AppStartEvent>& t) {
    t.bindField<&events::AppStartEvent::isAdditionalInstance>("isAdditionalInstance");
    t.bindField<&events::AppStartEvent::args>("args");
  });
  db.registerEvent<events::DropFileEvent>(
      "DropFileEvent", [](TypeBuilder<events::DropFileEvent>& t) { t.bindField<&events::DropFileEvent::path>("path"); });
  db.registerAction<actions::OpenUrl>("OpenUrl", fyrne::TypeOptions::kWorkerSafe,
                                      [](TypeBuilder<actions::OpenUrl>& t) { t.bindField<&actions::OpenUrl::url>("url"); });
  db.registerAction<actions::GetAppSettingsPath>("GetAppSettingsPath", fyrne::TypeOptions::kWorkerSafe);
  db.registerAction<actions::GetUserHomePath>("GetUserHomePath", fyrne::TypeOptions::kWorkerSafe);
}

fyrne::Result<fyrne::Nothing> GuiStandInModule::prepare() {
  return context().actionRunner->registerActionHook<fyrne::gui::actions::GetAppSettingsPath>(
      [](fyrne::ActionContext*, const fyrne::gui::actions::GetAppSettingsPath&, fyrne::Path&& computed) {
        auto& state = hooks();
        const std::scoped_lock lock(state.mutex);
        return state.settingsPath ? *state.settingsPath : std::move(computed);
      });
}

void GuiStandInModule::useComputedAppSettingsPath() {
  const std::scoped_lock lock(hooks().mutex);
  hooks().settingsPath.reset();
}

void GuiStandInModule::setAppSettingsPath(fyrne::Path path) {
  const std::scoped_lock lock(hooks().mutex);
  hooks().settingsPath = std::move(path);
}

void GuiStandInModule::failOpenUrl(std::string reason) {
  const std::scoped_lock lock(hooks().mutex);
  hooks().openUrlFailure = std::move(reason);
}

std::vector<std::string> GuiStandInModule::openedUrls() {
  const std::scoped_lock lock(hooks().mutex);
  return hooks().openedUrls;
}

void GuiStandInModule::resetHooks() {
  const std::scoped_lock lock(hooks().mutex);
  hooks().settingsPath = fyrne::Path();
  hooks().openUrlFailure.clear();
  hooks().openedUrls.clear();
}

}  // namespace qeth::app::testing
