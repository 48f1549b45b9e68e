#pragma once

#include <optional>

#include "app/model/AvailableProductVariantVersion.h"
#include "fyrne/fwd.h"
#include "fyrne/gui/events/GuiEvent.h"

// The application's GUI events: requests that elements of the user interface raise and the
// root view further up handles (download, update, locate, open a folder or the asset browser,
// sign out), and the asset table's notices of a picked asset. The raising element is the
// event's `target`; the product is the entity behind it. All travel the full route and can be
// handled.
namespace qeth::app::gui::DoravinEvents {

struct UpdateProductEvent : fyrne::gui::events::GuiEvent {
  // The version chosen explicitly; empty leaves the choice to the task creation.
  std::optional<model::AvailableProductVariantVersion> version;
};

struct DownloadProductEvent : fyrne::gui::events::GuiEvent {
  // The version chosen explicitly; empty leaves the choice to the task creation.
  std::optional<model::AvailableProductVariantVersion> version;
};

struct UpdateSelectedProductsEvent : fyrne::gui::events::GuiEvent {};
struct DownloadSelectedProductsEvent : fyrne::gui::events::GuiEvent {};
struct LocateProductEvent : fyrne::gui::events::GuiEvent {};
struct OpenProductFolderEvent : fyrne::gui::events::GuiEvent {};

struct OpenAssetBrowserEvent : fyrne::gui::events::GuiEvent {
  // The product variant version whose assets to browse; 0 for none.
  long long versionId = 0;
};

struct RequestLogoutEvent : fyrne::gui::events::GuiEvent {};
struct AssetSelectEvent : fyrne::gui::events::GuiEvent {};
struct AssetSelectAndPlayEvent : fyrne::gui::events::GuiEvent {};

// Registers the ten events, in the order above, as GUI events of the module being bound.
void registerDoravinEvents(fyrne::TypeDb& db);

}  // namespace qeth::app::gui::DoravinEvents
