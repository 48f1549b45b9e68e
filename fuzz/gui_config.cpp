// The GUI settings file "gui.fconf" (window states), read by the action LoadGuiConfig from the
// settings folder into the main storage. What it loads holds each window name once, and saving
// it with SaveGuiConfig and loading that again gives the same window states.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "Check.h"
#include "GuiHost.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/detail/StorageViewAdapter.h"
#include "fyrne/gui/WindowState.h"
#include "fyrne/gui/actions/GetAppSettingsPath.h"
#include "fyrne/gui/actions/LoadGuiConfig.h"
#include "fyrne/gui/actions/SaveGuiConfig.h"

namespace {

using fyrne::gui::WindowState;
using States = std::map<std::string, std::tuple<int, int, int, int>>;

std::vector<fyrne::EntityId> windowStateEntities(const fyrne::Storage& storage) {
  std::vector<fyrne::EntityId> entities;
  const auto view = storage.view(fyrne::EntityId{0}, fyrne::typeInfo<WindowState>().id, fyrne::detail::ViewFlavour<0>{});
  for (auto position = view->begin(); position->current() != nullptr; position->advance()) {
    entities.push_back(*position->current());
  }
  return entities;
}

// The storage's window states by name, each name once; they are removed from the storage.
States takeStates(fyrne::Storage& storage) {
  const std::lock_guard lock(storage);
  States states;
  for (const fyrne::EntityId entity : windowStateEntities(storage)) {
    auto state = storage.get<WindowState>(entity);
    fuzzing::check(state.hasValue());
    const WindowState& value = *state->value();
    const bool added = states.emplace(value.name, std::tuple(value.position.x, value.position.y, value.size.x, value.size.y)).second;
    fuzzing::check(added);
    storage.destroy(entity);
  }
  return states;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)fuzzing::guiHost();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fyrne::ActionRunner& runner = fuzzing::guiHost().system->actionRunner();
  fyrne::Storage& storage = fuzzing::guiHost().system->storage();
  const fyrne::Path folder = runner.run(fyrne::gui::actions::GetAppSettingsPath{}, fyrne::EntityId{0});
  const std::filesystem::path file = std::filesystem::path(std::string(folder.text())) / "gui.fconf";
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  if (!runner.run(fyrne::gui::actions::LoadGuiConfig{}, fyrne::EntityId{0})) {
    fuzzing::check(windowStateEntities(storage).empty());  // a failure leaves the storage as it was
    return 0;
  }
  const States loaded = takeStates(storage);
  std::unique_lock lock(storage);
  for (const auto& [name, place] : loaded) {
    WindowState state;
    state.name = name;
    std::tie(state.position.x, state.position.y, state.size.x, state.size.y) = place;
    const fyrne::EntityId entity = storage.create();
    fuzzing::check(storage.assign<WindowState>(entity, fyrne::ComponentData<WindowState>(state)).hasValue());
  }
  lock.unlock();
  fuzzing::check(runner.run(fyrne::gui::actions::SaveGuiConfig{}, fyrne::EntityId{0}).hasValue());
  (void)takeStates(storage);
  fuzzing::check(runner.run(fyrne::gui::actions::LoadGuiConfig{}, fyrne::EntityId{0}).hasValue());
  fuzzing::check(takeStates(storage) == loaded);
  return 0;
}
