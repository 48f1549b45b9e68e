#include <SDL3/SDL_dialog.h>
#include <SDL3/SDL_properties.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "fyrne/ActionContext.h"
#include "fyrne/gui/actions/ShowNativeFileDialog.h"
#include "fyrne/gui/actions/ShowNativeFolderDialog.h"
#include "backend/NativeDialog.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileSystem.h"
#include "fyrne/vfs/actions/VfsActions.h"

namespace fyrne::gui::actions {
namespace {

constexpr char kBusy[] = "Multiple file dialogs can not be open at the same time";

// A property set of SDL, destroyed with the object.
class DialogProperties {
public:
  DialogProperties() : m_id(SDL_CreateProperties()) {}
  DialogProperties(const DialogProperties&) = delete;
  DialogProperties& operator=(const DialogProperties&) = delete;
  ~DialogProperties() { SDL_DestroyProperties(m_id); }

  SDL_PropertiesID id() const noexcept { return m_id; }
  void setText(const char* name, const std::optional<std::string>& text) const {
    if (text) {
      SDL_SetStringProperty(m_id, name, text->c_str());
    }
  }

private:
  SDL_PropertiesID m_id;
};

// The title and the two button labels, which both dialogs take.
template <typename Action>
void setLabels(const DialogProperties& properties, const Action& action) {
  properties.setText(SDL_PROP_FILE_DIALOG_TITLE_STRING, action.title);
  properties.setText(SDL_PROP_FILE_DIALOG_ACCEPT_STRING, action.acceptButtonText);
  properties.setText(SDL_PROP_FILE_DIALOG_CANCEL_STRING, action.cancelButtonText);
}

// The wait for the dialog ends when the action is canceled.
std::function<bool()> shouldRun(const ActionContext& context) {
  return [&context] { return context.shouldRun(); };
}

std::string pathText(const Path& path) { return path.valid() ? std::string(path.text()) : std::string(); }

// Where the folder dialog opens: the folder's text with a trailing "/", or empty for a path that
// is not an existing folder.
std::string folderLocation(ActionContext& context, const Path& initial) {
  std::string text = pathText(initial);
  if (text.empty() || !text.ends_with('/')) {
    text.push_back('/');
  }
  const std::shared_ptr<vfs::FileSystem> fileSystem = context.run(vfs::actions::GetFileSystem{});
  const Path folder(text);
  if (!folder.valid() || !fileSystem || !fileSystem->getFile(folder).isDirectory()) {
    return {};
  }
  return text;
}

}  // namespace

Result<Array<Path>> ShowNativeFileDialog::operator()(ActionContext& context) const {
  const gui::detail::NativeDialogSlot slot;
  if (!slot.taken()) {
    return Error(kBusy);
  }
  const DialogProperties properties;
  if (initialPath) {
    SDL_SetStringProperty(properties.id(), SDL_PROP_FILE_DIALOG_LOCATION_STRING, pathText(*initialPath).c_str());
  }
  // SDL reads the filter while the dialog is open; the wait below keeps it alive until then.
  const std::string filterName = filterDescription.value_or(std::string());
  const SDL_DialogFileFilter filter{filterName.c_str(), filterExtensions ? filterExtensions->c_str() : ""};
  if (filterExtensions) {
    SDL_SetPointerProperty(properties.id(), SDL_PROP_FILE_DIALOG_FILTERS_POINTER, const_cast<SDL_DialogFileFilter*>(&filter));
    SDL_SetNumberProperty(properties.id(), SDL_PROP_FILE_DIALOG_NFILTERS_NUMBER, 1);
  }
  setLabels(properties, *this);
  // A user offered several files expects to pick several.
  SDL_SetBooleanProperty(properties.id(), SDL_PROP_FILE_DIALOG_MANY_BOOLEAN, allowMultiSelect);

  return gui::detail::showNativeDialog<Array<Path>>(saveDialog ? SDL_FILEDIALOG_SAVEFILE : SDL_FILEDIALOG_OPENFILE,
                                                   properties.id(), &gui::detail::onNativeFileDialogResult,
                                                   shouldRun(context));
}

Result<Path> ShowNativeFolderDialog::operator()(ActionContext& context) const {
  const gui::detail::NativeDialogSlot slot;
  if (!slot.taken()) {
    return Error(kBusy);
  }
  const DialogProperties properties;
  if (initialPath) {
    SDL_SetStringProperty(properties.id(), SDL_PROP_FILE_DIALOG_LOCATION_STRING,
                          folderLocation(context, *initialPath).c_str());
  }
  setLabels(properties, *this);

  return gui::detail::showNativeDialog<Path>(SDL_FILEDIALOG_OPENFOLDER, properties.id(),
                                            &gui::detail::onNativeFolderDialogResult, shouldRun(context));
}

}  // namespace fyrne::gui::actions
