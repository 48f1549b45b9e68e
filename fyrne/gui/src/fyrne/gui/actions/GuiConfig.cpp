#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Logger.h"
#include "fyrne/ModuleMap.h"
#include "fyrne/Serializer.h"
#include "fyrne/Storage.h"
#include "fyrne/SystemContext.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/detail/ScratchStorage.h"
#include "fyrne/detail/StorageViewAdapter.h"
#include "fyrne/gui/WindowState.h"
#include "fyrne/gui/actions/GetAppSettingsPath.h"
#include "fyrne/gui/actions/LoadGuiConfig.h"
#include "fyrne/gui/actions/SaveGuiConfig.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"

namespace fyrne::gui::actions {
namespace {

constexpr std::string_view kFileName = "gui.fconf";
// Bounds what a load reads into memory; the writer sets no limit.
constexpr unsigned long long kMaxFileSize = 16ULL * 1024 * 1024;

// The settings folder and the mount table, or the error both actions report first.
struct SettingsPlace {
  Path folder;
  std::shared_ptr<vfs::VirtualFileSystem> fileSystem;
};

Result<SettingsPlace> settingsPlace(ActionContext& context) {
  SettingsPlace place{context.run(GetAppSettingsPath{}), nullptr};
  if (!place.folder.valid()) {
    return Error("App settings path is invalid or not available");
  }
  const ActionRunner* runner = context.runner();
  const ModuleMap* modules = runner != nullptr ? runner->context().modules : nullptr;
  const auto* module = modules != nullptr ? dynamic_cast<const vfs::VfsModule*>(modules->find(vfs::VfsModule::kId))
                                          : nullptr;
  if (module == nullptr) {
    return Error("VFS not available");
  }
  place.fileSystem = module->getVirtualFileSystem();
  return place;
}

// The root-level entities with a WindowState, in view order.
std::vector<EntityId> windowStateEntities(const Storage& storage) {
  std::vector<EntityId> entities;
  const auto view = storage.view(EntityId{0}, typeInfo<WindowState>().id, fyrne::detail::ViewFlavour<0>{});
  for (auto position = view->begin(); position->current() != nullptr; position->advance()) {
    entities.push_back(*position->current());
  }
  return entities;
}

// The snapshot's root-level entities, each read into a scratch storage of its own: the file is
// outside input, and two of its window states may share a name, which one storage could not
// hold. A document that is not a list of entities goes to the reader whole, for its error.
Result<std::vector<std::unique_ptr<fyrne::detail::ScratchStorage>>> readEntities(const std::string& text) {
  Result<std::unique_ptr<nlohmann::json>> document = Serializer::parseJson(text);
  if (!document) {
    return document.error();
  }
  Serializer serializer;
  serializer.mode = Serializer::kAnnotated;
  serializer.missingFields = Serializer::kIgnore;
  std::vector<std::unique_ptr<fyrne::detail::ScratchStorage>> storages;
  auto read = [&](std::unique_ptr<nlohmann::json> part) -> Result<Nothing> {
    Result<std::unique_ptr<fyrne::detail::ScratchStorage>> loaded =
        serializer.loadSnapshot(part, Serializer::universalSchema());
    if (!loaded) {
      return loaded.error();
    }
    storages.push_back(std::move(*loaded));
    return Nothing{};
  };
  nlohmann::json& whole = **document;
  const auto entities = whole.is_object() ? whole.find("entities") : whole.end();
  if (entities == whole.end() || !entities->is_array()) {
    if (Result<Nothing> done = read(std::move(*document)); !done) {
      return done.error();
    }
    return storages;
  }
  nlohmann::json list = std::move(*entities);
  whole.erase("entities");
  for (nlohmann::json& entity : list) {
    auto part = std::make_unique<nlohmann::json>(whole);
    (*part)["entities"] = nlohmann::json::array({std::move(entity)});
    if (Result<Nothing> done = read(std::move(part)); !done) {
      return done.error();
    }
  }
  return storages;
}

}  // namespace

Result<Nothing> LoadGuiConfig::operator()(ActionContext& context) const {
  Result<SettingsPlace> place = settingsPlace(context);
  if (!place) {
    return place.error();
  }
  const vfs::File file = place->fileSystem->getFile(place->folder.append(kFileName));
  // A size that cannot be found out comes as all bits set and is refused here too.
  if (file.size() > kMaxFileSize) {
    return Error("File is too large");
  }
  Result<std::string> text = file.readContentAsString();
  if (!text) {
    return Error("Failed to read content: {}", text.error().message());
  }
  auto loaded = readEntities(*text);
  if (!loaded) {
    return Error("Failed to unserialize: {}", loaded.error().message());
  }

  Storage& target = *context.storage();
  const TypeId stateType = typeInfo<WindowState>().id;
  const std::lock_guard lock(target);
  for (const std::unique_ptr<fyrne::detail::ScratchStorage>& source : *loaded) {
    for (const EntityId entity : windowStateEntities(*source)) {
      Result<ComponentData<WindowState>> state = source->get<WindowState>(entity);
      const std::string& name = state->value()->name;
      // The storage keeps one state per name: what it holds, then the file's first, wins.
      if (target.find(EntityId{0}, stateType, Any(name))) {
        getLogger("gui")->warn("Skipping duplicate window state \"{}\"", name);
        continue;
      }
      source->cloneTo(entity, target, EntityId{0}, true);
    }
  }
  return Nothing{};
}

Result<Nothing> SaveGuiConfig::operator()(ActionContext& context) const {
  Result<SettingsPlace> place = settingsPlace(context);
  if (!place) {
    return place.error();
  }
  fyrne::detail::ScratchStorage scratch;
  {
    const Storage& source = *context.storage();
    const std::lock_guard lock(source);
    for (const EntityId entity : windowStateEntities(source)) {
      source.cloneTo(entity, scratch, EntityId{0}, false);
    }
  }
  Result<std::string> text = Serializer::storageToText(scratch);
  if (!text) {
    return Error("Failed to create file: {}", text.error().message());
  }
  // The window places are the user's own: the folder and the file are not readable by others.
  vfs::File folder = place->fileSystem->getFile(place->folder);
  if (!folder.isDirectory()) {
    (void)folder.createDirectory(vfs::WriteAccess::kOwnerOnly);
  }
  vfs::File file = folder.child(kFileName);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text->data());
  if (Result<Nothing> written = file.write(std::span(bytes, text->size()), vfs::WriteAccess::kOwnerOnly); !written) {
    return Error("Failed to write file: {}", written.error().message());
  }
  return Nothing{};
}

}  // namespace fyrne::gui::actions
