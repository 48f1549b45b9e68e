#include "elements/TextElement.h"

#include <fyrne/gfx/RenderBackend.h>
#include <fyrne/gfx/RenderContext.h>
#include <fyrne/gfx/TextLayout.h>
#include <fyrne/gfx/detail/FontVariation.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/detail/ElementImpl.h>

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"
#include "fyrne/gui/RendererWords.h"

namespace fyrne::gui {

namespace {

using detail::ElementImpl;
using detail::kProp;

void onLayoutPropChanged(Element element, PropId) { element.invalidateRenderer(TextElement::kLayoutChanged, false); }
void onColorChanged(Element element, PropId) { element.invalidateRenderer(TextElement::kColorChanged, false); }

constexpr std::array<PropId, 9> kLayoutProps{kProp<"lineHeight">, kProp<"text">,         kProp<"textWrap">,
                                             kProp<"fontFamily">, kProp<"fontSize">,     kProp<"fontWeight">,
                                             kProp<"fontFeatures">, kProp<"textAlign">, kProp<"textOverflow">};

// The enum of a prop's value or registered default; the first enumerator when neither converts.
template <typename Enum>
Enum enumProp(const Element& element, PropId id) {
  return detail::propOrDefault(element, id).tryConvert<Enum>().value_or(Enum{});
}

void setOverflowProp(Element element, const gfx::TextLayout& layout) {
  element.setProp(kProp<"textHasOverflow">, Any(TextElement::hasOverflow(layout)));
}

void applyLayoutProps(Element element, gfx::TextLayout& layout, gfx::RenderContext& context) {
  const std::string text = detail::propOrDefault(element, kProp<"text">).tryConvert<std::string>().value_or("");
  gfx::TextRange all{0, layout.text().size()};
  layout.replace(text, all);
  TextElement::applyTypography(element, layout, context);
  element.invalidateLayout();
}

gfx::TextLayout* layoutOf(const Element& element) { return ElementImpl::getState<gfx::TextLayout>(element); }

}  // namespace

void TextElement::applyTypography(const Element& element, gfx::TextLayout& layout, gfx::RenderContext& context) {
  layout.setWrap(enumProp<gfx::TextWrap>(element, kProp<"textWrap">));
  layout.setFontSize(detail::propOrDefault(element, kProp<"fontSize">).tryConvert<float>().value_or(14.0F));
  const std::optional<std::string> family = element.getProp(kProp<"fontFamily">).tryConvert<std::string>();
  layout.setFont(family ? context.backend().findFont(*family) : gfx::FontRef{});
  if (enumProp<FontFeatures>(element, kProp<"fontFeatures">) == FontFeatures::kAll) {
    layout.setFeatures({}, {});
  } else {
    constexpr std::string_view kCalt[] = {"calt"};
    layout.setFeatures({}, kCalt);
  }
  layout.setFontWeight(element.getProp(kProp<"fontWeight">).tryConvert<std::int32_t>());
  const std::optional<Length> lineHeight = element.getProp(kProp<"lineHeight">).tryConvert<Length>();
  if (lineHeight && lineHeight->unit == Length::Unit::kPoints) {
    layout.setLineHeight(lineHeight->value);
  } else if (lineHeight && lineHeight->unit == Length::Unit::kPercentage) {
    layout.setLineHeightFactor(lineHeight->value * 0.01F);
  } else {
    layout.setLineHeight(std::nullopt);
  }
  layout.setOverflow(enumProp<gfx::TextOverflow>(element, kProp<"textOverflow">));
  layout.setAlign(enumProp<gfx::HorizontalAlign>(element, kProp<"textAlign">));
}

gfx::Color4<float> TextElement::textColor(const Element& element) {
  return detail::propOrDefault(element, kProp<"textColor">)
      .tryConvert<gfx::Color4<float>>()
      .value_or(gfx::Color4<float>{1.0F, 1.0F, 1.0F, 1.0F});
}

gfx::Color4<unsigned char> TextElement::layoutColor(gfx::Color4<float> color) {
  const auto channel = [](float value) {
    return static_cast<unsigned char>(static_cast<long long>(std::trunc(value * 255.0F)) & 0xFF);
  };
  return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

bool TextElement::hasOverflow(const gfx::TextLayout& layout) {
  return layout.maxWidth() > 0.0F && layout.maxWidth() < layout.lastBounds().wh.x;
}

void TextElement::create(const ElementPrototype& prototype, detail::GuiEntity) {
  prototype.setDefaultSlot(Element{});
  ElementPrototype::Renderer renderer;
  renderer.words[detail::kRendererInitWord] = detail::rendererWord(&TextElement::attach);
  renderer.words[detail::kRendererUpdateStateWord] = detail::rendererWord(&TextElement::updateState);
  renderer.words[detail::kRendererResizeWord] = detail::rendererWord(&TextElement::resize);
  renderer.words[detail::kRendererDrawWord] = detail::rendererWord(&TextElement::draw);
  prototype.setRenderer(renderer);
  ElementPrototype::Layouter layouter;
  layouter.measure = &TextElement::measure;
  layouter.baseline = &TextElement::baseline;
  layouter.overflowRect = &TextElement::contentBounds;
  layouter.layoutChildren = &TextElement::layoutChanged;
  prototype.setLayouter(layouter);
}

void TextElement::attach(const ElementPrototype& prototype, gfx::RenderContext* context) {
  // A tree without a render context (headless) keeps its texts without a layout.
  Element element = prototype.element();
  if (context != nullptr) {
    ElementImpl::createState<gfx::TextLayout>(element, context);
  }
  for (PropId id : kLayoutProps) {
    auto handlers = prototype.propChangedHandlers(id);
    handlers.disconnect<&onLayoutPropChanged>();
    handlers.connect<&onLayoutPropChanged>();
  }
  auto color = prototype.propChangedHandlers(kProp<"textColor">);
  color.disconnect<&onColorChanged>();
  color.connect<&onColorChanged>();
  element.invalidateRenderer(kLayoutChanged, false);
}

void TextElement::updateState(Element element, std::uint32_t flags, gfx::RenderContext* context, ResourceManager*) {
  gfx::TextLayout* layout = layoutOf(element);
  if (layout == nullptr || context == nullptr) {
    return;
  }
  if ((flags & kLayoutChanged) != 0) {
    applyLayoutProps(element, *layout, *context);
  }
  if ((flags & kColorChanged) != 0) {
    layout->setTextColor(layoutColor(textColor(element)));
  }
}

void TextElement::resize(Element element, gfx::Vector2<float> size, gfx::RenderContext*) {
  gfx::TextLayout* layout = layoutOf(element);
  if (layout == nullptr) {
    return;
  }
  layout->setMaxWidth(std::round(size.x * 10.0F) / 10.0F);
  setOverflowProp(element, *layout);
}

void TextElement::layoutChanged(Element element, std::uint32_t) {
  if (gfx::TextLayout* layout = layoutOf(element)) {
    setOverflowProp(element, *layout);
  }
}

void TextElement::draw(Element element, gfx::Vector2<float> size, gfx::Rect<float> visible, gfx::RenderContext* context) {
  gfx::TextLayout* layout = layoutOf(element);
  if (layout == nullptr) {
    return;
  }
  if (layout->align() == gfx::HorizontalAlign::kRight) {
    context->translateSnapped({size.x, 0.0F});
  } else if (layout->align() == gfx::HorizontalAlign::kCenter) {
    context->translateSnapped({size.x * 0.5F, 0.0F});
  }
  (void)layout->drawVisible(visible);
  // A text first laid out by its drawing (no measure before its size arrived) reports its
  // overflow here, once; later layouts report through resize and layoutChanged.
  const bool overflow = TextElement::hasOverflow(*layout);
  if (element.getProp(kProp<"textHasOverflow">).tryConvert<bool>() != overflow) {
    setOverflowProp(element, *layout);
  }
}

std::optional<gfx::Vector2<float>> TextElement::measure(Element element, std::optional<float> width, bool widthExact,
                                                        std::optional<float> height, bool heightExact) {
  gfx::TextLayout* layout = layoutOf(element);
  if (layout == nullptr || !element.findPropSource(kProp<"text">).isValid()) {
    return std::nullopt;
  }
  return layout->measure(width, widthExact, height, heightExact);
}

float TextElement::baseline(Element element, float, float) {
  gfx::TextLayout* layout = layoutOf(element);
  const gfx::detail::FontVariation* variation = layout != nullptr ? layout->fontVariation() : nullptr;
  return variation != nullptr ? variation->ascender() : 0.0F;
}

gfx::Rect<float> TextElement::contentBounds(Element element, gfx::Vector2<float> size) {
  gfx::TextLayout* layout = layoutOf(element);
  if (layout != nullptr && hasOverflow(*layout)) {
    return layout->bounds();
  }
  return {{0.0F, 0.0F}, size};
}

}  // namespace fyrne::gui
