/*
 * Makes the application's GUI events known to the GUI database under the names of their structs.
 * All are registered with the same flags, kRequest, so each one bubbles and can be cancelled. The
 * three events that carry data also bind their field by name, and the two with an optional version
 * share one template for that.
 */
#include "app/gui/DoravinEvents.h"

#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/gui/GuiEventRegistration.h"

namespace qeth::app::gui::DoravinEvents {

namespace {

// The full route (capture, target, bubble), ending after the list of the first listener that
// handles the event.
constexpr fyrne::gui::GuiDb::EventFlags kRequest{.bubbles = true, .cancelable = true};

// E must have a member `version`. Going through one template keeps the field name the same for
// both requests.
template <typename E>
void registerVersionRequest(std::string_view name) {
  fyrne::gui::GuiDb::registerEvent<E>(name, kRequest,
                                      [](fyrne::TypeBuilder<E>& t) { t.template bindField<&E::version>("version"); });
}

}  // namespace

void registerDoravinEvents(fyrne::TypeDb& db) {
  (void)db;  // the registrations go to the database being bound (TypeDb::instance())
  using fyrne::gui::GuiDb;
  registerVersionRequest<UpdateProductEvent>("UpdateProductEvent");
  registerVersionRequest<DownloadProductEvent>("DownloadProductEvent");
  // An event without fields of its own passes just its name and flags, with no binding callback.
  GuiDb::registerEvent<UpdateSelectedProductsEvent>("UpdateSelectedProductsEvent", kRequest);
  GuiDb::registerEvent<DownloadSelectedProductsEvent>("DownloadSelectedProductsEvent", kRequest);
  GuiDb::registerEvent<LocateProductEvent>("LocateProductEvent", kRequest);
  GuiDb::registerEvent<OpenProductFolderEvent>("OpenProductFolderEvent", kRequest);
  GuiDb::registerEvent<OpenAssetBrowserEvent>("OpenAssetBrowserEvent", kRequest,
                                              [](fyrne::TypeBuilder<OpenAssetBrowserEvent>& t) {
                                                // Bound as a plain number, unlike the optional
                                                // version of the first two requests.
                                                t.bindField<&OpenAssetBrowserEvent::versionId>("versionId");
                                              });
  GuiDb::registerEvent<RequestLogoutEvent>("RequestLogoutEvent", kRequest);
  GuiDb::registerEvent<AssetSelectEvent>("AssetSelectEvent", kRequest);
  GuiDb::registerEvent<AssetSelectAndPlayEvent>("AssetSelectAndPlayEvent", kRequest);
}

}  // namespace qeth::app::gui::DoravinEvents
