/*
 * Registers the application's enums and element props so that they can be found by name. The prop
 * records sit in one fixed array, and a Registrar hands them out slot by slot as registerProps
 * names each prop, with or without a default. Enums come before props, and a prop's slot follows
 * from its place in the list. A final assertion ties the length of the list to the size of the
 * array.
 */
#include "app/gui/GuiTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/gui/AlertBoxKind.h"
#include "app/gui/IconPlacement.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/ProductListViewState.h"
#include "app/model/TaskListViewState.h"
#include "fyrne/Any.h"
#include "fyrne/Assert.h"
#include "fyrne/Identifiers.h"
#include "fyrne/TypeDb.h"
#include "fyrne/audio/Sound.h"
#include "fyrne/gfx/Color4.h"
#include "fyrne/gui/RecordRegistration.h"

namespace qeth::app::gui {

namespace {

// One slot for each registration in registerProps. Adding or removing a prop there means changing
// this number too, since the Registrar does not check its index before using it.
constexpr std::size_t kPropCount = 27;
// At namespace scope the records outlive the registration call. Each run starts a new Registrar at
// slot 0, so a repeated run pairs every prop with the same record again.
std::array<fyrne::gui::PropType, kPropCount> g_props;

// Fills the records in order; `at` is the next record.
struct Registrar {
  std::size_t at = 0;

  // T is deduced from the default, so the form of the literal decides the prop's value type: 0.0
  // makes a double prop, 0.0F a float one.
  template <typename T>
  void operator()(std::string_view name, T value) {
    fyrne::gui::registerPropType<T>(g_props[at++], name, std::move(value));
  }
  // A prop whose record keeps an empty default.
  template <typename T>
  void noDefault(std::string_view name) {
    // An empty default says nothing about the type, so callers have to name T themselves.
    fyrne::gui::registerPropType<T>(g_props[at++], name, std::nullopt);
  }
};

void registerEnums(fyrne::TypeDb& db) {
  db.registerEnum<IconPlacement>("IconPlacement",
                                 {{IconPlacement::kLeft, "kLeft"}, {IconPlacement::kRight, "kRight"}});
  db.registerEnum<AlertBoxKind>(
      "AlertBoxKind",
      {{AlertBoxKind::kAlert, "kAlert"}, {AlertBoxKind::kNeutral, "kNeutral"}, {AlertBoxKind::kSuccess, "kSuccess"}});
}

void registerProps() {
  Registrar prop;
  prop.noDefault<ProductListLayout>("qeth.productListLayout");
  prop.noDefault<AvailabilityFilter>("qeth.availabilityFilter");
  prop.noDefault<long long>("qeth.selectedPartnerId");
  prop("qeth.iconPlacement", IconPlacement::kLeft);
  prop.noDefault<std::string>("qeth.label");
  prop.noDefault<fyrne::Any>("qeth.defaultValue");
  prop.noDefault<std::string>("qeth.buttonStyle");
  prop.noDefault<std::string>("qeth.description");
  prop.noDefault<std::string>("qeth.errorHint");
  prop.noDefault<std::string>("qeth.url");
  prop.noDefault<fyrne::TypeId>("qeth.editorType");
  prop.noDefault<std::string>("qeth.placeholderText");
  prop.noDefault<fyrne::gfx::Color4<float>>("qeth.placeholderColor");
  prop("qeth.sortPosition", std::int32_t{0});
  prop("qeth.treeIndent", 0.0);
  prop.noDefault<bool>("qeth.collapsed");
  prop("qeth.itemCount", std::int32_t{0});
  prop("qeth.selectedItemCount", std::int32_t{0});
  prop("qeth.alertBoxKind", AlertBoxKind::kAlert);
  prop.noDefault<model::AvailableProductVariantVersion>("qeth.productVersion");
  prop("qeth.progress", 0.0F);
  prop("qeth.selectable", false);
  prop("qeth.taskListLayout", TaskListLayout::kCompact);
  prop.noDefault<float>("qeth.historySample");
  prop.noDefault<float>("qeth.historyMax");
  prop.noDefault<float>("qeth.historyMin");
  // The sound an element plays (the asset player's current preview).
  prop.noDefault<fyrne::audio::Sound>("qeth.sound");
  // Also catches a list shorter than the array, which would leave records at the end unregistered.
  FYRNE_ASSERT(prop.at == kPropCount);
}

}  // namespace

void registerGuiTypes(fyrne::TypeDb& db) {
  // The enums first: two props take them as value types.
  registerEnums(db);
  registerProps();
}

}  // namespace qeth::app::gui
