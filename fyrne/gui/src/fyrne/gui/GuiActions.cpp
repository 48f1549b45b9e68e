#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/gui/GuiTypes.h"
#include "fyrne/gui/actions/BindGuiScriptState.h"
#include "fyrne/gui/actions/CreateDebuggerWindow.h"
#include "fyrne/gui/actions/GetAppSettingsPath.h"
#include "fyrne/gui/actions/GetClipboardData.h"
#include "fyrne/gui/actions/GetMainWindow.h"
#include "fyrne/gui/actions/GetPlatform.h"
#include "fyrne/gui/actions/GetUserDocumentsPath.h"
#include "fyrne/gui/actions/GetUserHomePath.h"
#include "fyrne/gui/actions/LoadGuiConfig.h"
#include "fyrne/gui/actions/OpenUrl.h"
#include "fyrne/gui/actions/SaveGuiConfig.h"
#include "fyrne/gui/actions/ShowNativeFileDialog.h"
#include "fyrne/gui/actions/ShowNativeFolderDialog.h"

namespace fyrne::gui {

using namespace actions;  // NOLINT(google-build-using-namespace): the 13 registrations read as a table

void registerGuiActions(TypeDb& db) {
  constexpr TypeOptions kWorker = TypeOptions::kWorkerSafe;
  db.registerAction<OpenUrl>("OpenUrl", kWorker, [](TypeBuilder<OpenUrl>& t) { t.bindField<&OpenUrl::url>("url"); });
  db.registerAction<GetAppSettingsPath>("GetAppSettingsPath", kWorker);
  db.registerAction<GetUserHomePath>("GetUserHomePath", kWorker);
  db.registerAction<GetUserDocumentsPath>("GetUserDocumentsPath", kWorker);
  db.registerAction<SaveGuiConfig>("SaveGuiConfig", kWorker);
  db.registerAction<LoadGuiConfig>("LoadGuiConfig", kWorker);
  db.registerAction<GetPlatform>("GetPlatform", kWorker);
  db.registerAction<ShowNativeFileDialog>("ShowNativeFileDialog", [](TypeBuilder<ShowNativeFileDialog>& t) {
    t.bindField<&ShowNativeFileDialog::title>("title");
    t.bindField<&ShowNativeFileDialog::initialPath>("initialPath");
    t.bindField<&ShowNativeFileDialog::filterExtensions>("filterExtensions");
    t.bindField<&ShowNativeFileDialog::filterDescription>("filterDescription");
    t.bindField<&ShowNativeFileDialog::allowMultiSelect>("allowMultiSelect");
    t.bindField<&ShowNativeFileDialog::acceptButtonText>("acceptButtonText");
    t.bindField<&ShowNativeFileDialog::cancelButtonText>("cancelButtonText");
  });
  db.registerAction<ShowNativeFolderDialog>("ShowNativeFolderDialog", [](TypeBuilder<ShowNativeFolderDialog>& t) {
    t.bindField<&ShowNativeFolderDialog::title>("title");
    t.bindField<&ShowNativeFolderDialog::initialPath>("initialPath");
    t.bindField<&ShowNativeFolderDialog::acceptButtonText>("acceptButtonText");
    t.bindField<&ShowNativeFolderDialog::cancelButtonText>("cancelButtonText");
  });
  db.registerAction<GetClipboardData>("GetClipboardData");
  db.registerAction<CreateDebuggerWindow>("CreateDebuggerWindow");
  db.registerAction<GetMainWindow>("GetMainWindow");
  db.registerAction<BindGuiScriptState>("BindGuiScriptState", TypeOptions::kTransient);
}

}  // namespace fyrne::gui
