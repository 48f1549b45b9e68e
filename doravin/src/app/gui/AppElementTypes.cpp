#include "app/gui/AppElementTypes.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "app/gui/CardGridElement.h"
#include "app/gui/HistoryGraphElement.h"
#include "app/gui/RadioGroupElement.h"
#include "app/gui/WaveformPreviewElement.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gui/ElementType.h"
#include "fyrne/gui/PropType.h"
#include "fyrne/gui/RecordRegistration.h"

namespace qeth::app::gui {

namespace {

fyrne::gui::PropType g_cardGridItemSize;

void registerCardGridProps() {
  fyrne::gui::registerPropType<fyrne::gfx::Vector2<int>>(g_cardGridItemSize, "qeth.cardGrid.itemSize",
                                                         fyrne::gfx::Vector2<int>{256, 256});
}

struct TagRow {
  std::string_view name;
  fyrne::gui::TagOptions options;
};

constexpr std::size_t kTagCount = 4;
std::array<fyrne::gui::ElementType, kTagCount> g_tags;

}  // namespace

void registerAppElementTypes() {
  const std::array<TagRow, kTagCount> rows{{
      {"qeth.radioGroup", {.setUp = &RadioGroupElement::create}},
      {"qeth.cardGrid", {.setUp = &CardGridElement::create, .registerProps = &registerCardGridProps}},
      {"qeth.historyGraph", {.setUp = &HistoryGraphElement::create}},
      {"qeth.waveformPreview", {.setUp = &WaveformPreviewElement::create}},
  }};
  for (std::size_t i = 0; i < kTagCount; ++i) {
    fyrne::gui::registerElementType(g_tags[i], rows[i].name, rows[i].options);
  }
}

}  // namespace qeth::app::gui
