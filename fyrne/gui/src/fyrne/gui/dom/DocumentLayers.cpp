#include "dom/DocumentLayers.h"

#include <fyrne/Assert.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/events/ModalElementRemovedEvent.h>

#include "registry/DomNodeState.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"
#include "registry/RootNodeState.h"
#include "registry/Tags.h"
#include "registry/YogaNodeState.h"

#include <string>

namespace fyrne::gui::detail {

namespace {

constexpr Length points(float value) { return Length{value, Length::Unit::kPoints}; }

void onModalRemoved(Element layer) {
  const std::optional<Element> shown = propOrDefault(layer, kProp<"value">).tryConvert<Element>();
  if (!shown.has_value()) {
    return;
  }
  const Element root = layer.document().root();
  if (root.isValid()) {
    events::ModalElementRemovedEvent event;
    event.modalElement = *shown;
    root.dispatchEvent(event);
  }
}

}  // namespace

Element createRootElement(Element root) {
  GuiRegistry& registry = *root.registry();
  const ElementPrototype prototype{root, GuiDb::instance().getElementType(static_cast<TagId>(textId("#root")))};
  ElementPrototype::Layouter layouter;
  layouter.isFlexContainer = true;
  prototype.setLayouter(layouter);
  registry.get_or_emplace<RootNodeState>(root.entity());

  Element body = Element::create(&registry, static_cast<TagId>(textId("#modal")));
  FYRNE_ASSERT(body.isValid(), "the tag \"#modal\" is not registered");
  root.domChildren().append(body);
  body.setId("#body");
  prototype.setDefaultSlot(body);

  registry.remove<Tags::Removed>(root.entity());
  registry.emplace_or_replace<Tags::RootNode>(root.entity());
  auto& layout = registry.get_or_emplace<YogaNodeState>(root.entity());
  layout.ensureContext(root);
  layout.installDirtiedCallback();
  root.setId("#root");
  return root;
}

void setUpRoot(const ElementPrototype& prototype, GuiEntity) { createRootElement(prototype.element()); }

void setUpModal(const ElementPrototype& prototype, GuiEntity) {
  Element layer = prototype.element();
  layer.setProp(kProp<"position">, Any(Position::kAbsolute));
  layer.setInsets(points(0.0f), points(0.0f), points(0.0f), points(0.0f));
  layer.setProp(kProp<"tabIndex">, Any(std::int32_t{-1}));
  layer.setProp(kProp<"alignItems">, Any(FlexAlign::kFlexStart));
  auto removed = prototype.onRemoved();
  removed.disconnect<&onModalRemoved>();
  removed.connect<&onModalRemoved>();
}

void setUpPositioner(const ElementPrototype& prototype, GuiEntity) {
  ElementPrototype::Layouter layouter;
  layouter.layoutChildren = &positionerLayout;
  prototype.setLayouter(layouter);
  Element{prototype.element()}.setProp(kProp<"position">, Any(Position::kAbsolute));
}

void positionerLayout(Element positioner, std::uint32_t changes) {
  constexpr std::uint32_t kSizeBits = 0x3;
  if ((changes & kSizeBits) == 0 || !positioner.isValid()) {
    return;
  }
  GuiRegistry& registry = *positioner.registry();
  const Element content{&registry, registry.get<DomNodeState>(positioner.entity()).firstChild};
  if (!content.isValid()) {
    return;
  }
  struct Limit {
    PropId limit;
    PropId from;
    Length fallback;
  };
  static constexpr Limit kLimits[] = {
      {kProp<"minWidth">, kProp<"width">, Length{0.0f, Length::Unit::kAuto}},
      {kProp<"maxWidth">, kProp<"maxWidth">, Length{0.0f, Length::Unit::kUndefined}},
      {kProp<"minHeight">, kProp<"height">, Length{0.0f, Length::Unit::kAuto}},
      {kProp<"maxHeight">, kProp<"maxHeight">, Length{0.0f, Length::Unit::kUndefined}},
  };
  for (const Limit& limit : kLimits) {
    if (content.findPropSource(limit.limit).isValid()) {
      continue;
    }
    const Length length = propOrDefault(positioner, limit.from).tryConvert<Length>().value_or(limit.fallback);
    YogaNodeState::applyProp(content, limit.limit, Any(length));
  }
  // Yoga takes a dirty mark only on a node with a measure function; the limits set above have
  // already dirtied any other node whose style they changed.
  if (const auto* layout = registry.try_get<YogaNodeState>(content.entity())) {
    const auto fixed = [](YGValue value) { return value.unit == YGUnitPoint || value.unit == YGUnitPercent; };
    if (YGNodeHasMeasureFunc(layout->node()) &&
        (!fixed(YGNodeStyleGetWidth(layout->node())) || !fixed(YGNodeStyleGetHeight(layout->node())))) {
      YGNodeMarkDirty(layout->node());
    }
    if (layout->isFlexChild) {
      return;
    }
  }
  ensureTag<Tags::LayoutInvalidated>(registry, content.entity());
}

}  // namespace fyrne::gui::detail
