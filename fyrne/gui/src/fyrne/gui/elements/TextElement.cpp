/*
 * Shows one string per element through a gfx::TextLayout stored as the element's state. A prop
 * change just marks a bit; updateState later copies text, typography and colour from the props
 * into the layout, and measure, resize and draw then work on that layout. With a line limit, a
 * second state remembers the shortened text, which measure and resize renew when the width or the
 * source text differs. The layout exists only when attach got a render context, so the callbacks
 * that need it first check for null.
 */
#include "elements/TextElement.h"

#include <fyrne/Unicode.h>
#include <fyrne/gfx/RenderBackend.h>
#include <fyrne/gfx/RenderContext.h>
#include <fyrne/gfx/TextLayout.h>
#include <fyrne/gfx/detail/FontVariation.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/detail/ElementImpl.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"
#include "fyrne/gui/RecordRegistration.h"
#include "fyrne/gui/ElementPrototype.h"

namespace fyrne::gui {

namespace {

using detail::ElementImpl;
using detail::kProp;

// Does no layout work itself: updateState reads the props again when it sees the bit, so several
// changes before it runs cost one update.
void onLayoutPropChanged(Element element, PropId) {
  ElementImpl::invalidateRenderer(element, TextElement::kLayoutChanged, false);
}
void onColorChanged(Element element, PropId) {
  ElementImpl::invalidateRenderer(element, TextElement::kColorChanged, false);
}

// The props that applyLayoutProps and the functions it calls read. A prop newly read there must be
// listed here too, or changing it will not reach the layout until a listed one changes.
constexpr std::array<PropId, 10> kLayoutProps{kProp<"lineHeight">,   kProp<"text">,      kProp<"textWrap">,
                                              kProp<"fontFamily">,   kProp<"fontSize">,  kProp<"fontWeight">,
                                              kProp<"fontFeatures">, kProp<"textAlign">, kProp<"textOverflow">,
                                              kProp<"text.maxLines">};

PropType g_maxLines;

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

// What a text with "text.maxLines" shows: the text it was cut from and the width it was cut at.
struct TextLineLimit {
  // Negative means that no valid cut is held. applyLineLimit stores widths of 0 or more, so -1
  // never equals a requested width and forces a new cut.
  float width = -1.0F;
  std::string source;
  std::string shown;
};

// "text.maxLines" when it is 1 or more; none otherwise.
std::optional<int> lineLimit(const Element& element) {
  // A missing value, one that does not convert, 0 and negative numbers all mean no limit.
  const std::optional<std::int32_t> limit = element.getProp(kProp<"text.maxLines">).tryConvert<std::int32_t>();
  return limit && *limit >= 1 ? std::optional<int>(*limit) : std::nullopt;
}

// A code point that belongs to the character before it: a combining mark, a variation
// selector, a skin-tone modifier or the zero-width joiner.
bool extendsPrevious(char32_t c) {
  using unicode::GeneralCategory;
  const GeneralCategory category = unicode::generalCategory(c);
  return category == GeneralCategory::kMn || category == GeneralCategory::kMc || category == GeneralCategory::kMe ||
         c == U'\u200D' || (c >= U'\uFE00' && c <= U'\uFE0F') || (c >= U'\U0001F3FB' && c <= U'\U0001F3FF');
}

// Takes the last character off: a code point and every code point that extends it.
void dropCharacter(std::u32string& text) {
  // The text must not be empty, since back() is read at once. For "e" followed by U+0301 the mark
  // goes first and, as it extends the "e", the loop runs again and takes the "e" too. For two
  // emoji joined by U+200D the second goes, then the joiner, then the first, so no half of a
  // joined sequence stays behind.
  char32_t dropped = 0;
  do {
    dropped = text.back();
    text.pop_back();
  } while (!text.empty() && (extendsPrevious(dropped) || text.back() == U'\u200D'));
}

// Replaces the layout's whole text and returns how many lines it then takes.
std::size_t showText(gfx::TextLayout& layout, const std::string& text) {
  gfx::TextRange all{0, layout.text().size()};
  layout.replace(text, all);
  return layout.lines().size();
}

// `source` when it takes at most `limit` lines at `width`; otherwise its start up to the end of
// line `limit`, shortened by whole characters until it fits with "…" after it.
std::string fitLines(gfx::TextLayout& layout, const std::string& source, float width, int limit) {
  // The width is changed just for the trial layouts and put back at the end, so a cut made while
  // measuring does not alter the width that resize set. The text is not put back: the layout may
  // be left holding another trial than the returned string, which applyLineLimit corrects.
  const float before = layout.maxWidth();
  layout.setMaxWidth(width);
  std::string shown = source;
  if (showText(layout, source) > static_cast<std::size_t>(limit)) {
    // The last permitted line exists because the layout has more than `limit` lines. Its end is
    // used as a byte offset into the UTF-8 source.
    const std::size_t end = layout.lines()[static_cast<std::size_t>(limit - 1)].range.end;
    std::u32string kept = unicode::utf8ToUtf32(std::string_view(source).substr(0, end));
    // A line may end inside a character (before its combining marks): that one goes too.
    if (end < source.size() && !kept.empty() &&
        extendsPrevious(unicode::decodeUtf8CodePoint(source.data() + end, source.data() + source.size()).codePoint)) {
      dropCharacter(kept);
    }
    // Each pass trims trailing white space, adds the ellipsis and lays the result out again,
    // because the ellipsis itself can push the text onto another line. With limit 1 and a first
    // line "Hello ", it tries "Hello…", then "Hell…" and so on. Every failed pass removes a
    // character, so the loop ends at the latest with the ellipsis alone, which is accepted without
    // a trial.
    for (;;) {
      while (!kept.empty() && unicode::isWhiteSpace(kept.back())) {
        kept.pop_back();
      }
      shown = unicode::utf32ToUtf8(kept) + std::string(kEllipsis);
      if (kept.empty() || showText(layout, shown) <= static_cast<std::size_t>(limit)) {
        break;
      }
      dropCharacter(kept);
    }
  }
  layout.setMaxWidth(before);
  return shown;
}

// Gives a text with a line limit what it shows at `width`; nothing for a text without one.
void applyLineLimit(const Element& element, gfx::TextLayout& layout, float width) {
  const std::optional<int> limit = lineLimit(element);
  if (!limit) {
    // Once the limit is gone, the stored strings are released. The full text is already back in
    // the layout through applyLayoutProps.
    if (auto* cut = ElementImpl::getState<TextLineLimit>(element); cut != nullptr && cut->width >= 0.0F) {
      *cut = TextLineLimit{};
    }
    return;
  }
  if (width <= 0.0F) {
    return;
  }
  // Rounds to tenths as resize does, so 100.04 and 100.0 share one cut instead of each repeating
  // the trial layouts.
  width = std::round(width * 10.0F) / 10.0F;
  const std::string source = detail::propOrDefault(element, kProp<"text">).tryConvert<std::string>().value_or("");
  TextLineLimit& cut = ElementImpl::getOrCreateState<TextLineLimit>(element);
  // The key holds neither the limit nor the font settings. Changes to those count because
  // applyLayoutProps sets the stored width to -1.
  if (cut.width != width || cut.source != source) {
    cut = TextLineLimit{width, source, fitLines(layout, source, width, *limit)};
  }
  // Compared first so that a layout already showing the right text is not laid out again.
  if (layout.text() != cut.shown) {
    (void)showText(layout, cut.shown);
  }
}

// The enum of a prop's value or registered default; the first enumerator when neither converts.
template <typename Enum>
Enum enumProp(const Element& element, PropId id) {
  return detail::propOrDefault(element, id).tryConvert<Enum>().value_or(Enum{});
}

// "textHasOverflow" is not among kLayoutProps, so writing it does not mark the layout as changed
// again.
void setOverflowProp(Element element, const gfx::TextLayout& layout) {
  element.setProp(kProp<"textHasOverflow">, Any(TextElement::hasOverflow(layout)));
}

// The order matters: the whole text goes in first, then the typography, and the cut comes last
// because its line counts depend on both.
void applyLayoutProps(Element element, gfx::TextLayout& layout, gfx::RenderContext& context) {
  const std::string text = detail::propOrDefault(element, kProp<"text">).tryConvert<std::string>().value_or("");
  gfx::TextRange all{0, layout.text().size()};
  layout.replace(text, all);
  TextElement::applyTypography(element, layout, context);
  if (lineLimit(element)) {
    // Cut again at the next measure or resize.
    if (auto* cut = ElementImpl::getState<TextLineLimit>(element)) {
      cut->width = -1.0F;
    }
    applyLineLimit(element, layout, layout.maxWidth());
  }
  element.invalidateLayout();
}

gfx::TextLayout* layoutOf(const Element& element) { return ElementImpl::getState<gfx::TextLayout>(element); }

}  // namespace

// Family, weight and line height are read without propOrDefault; when absent they fall back here
// to an empty FontRef or to nullopt.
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
  // Points are an absolute height, while a percentage becomes a factor: 150 gives 1.5. Any other
  // unit, or no value, passes nullopt.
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

// For example 0.5 gives 127 and 1.1 gives 280, whose low 8 bits are 24: values outside 0 to 1 wrap
// and are not clamped. Going through long long keeps the conversion defined for them, which a
// direct cast to unsigned char would not.
gfx::Color4<unsigned char> TextElement::layoutColor(gfx::Color4<float> color) {
  const auto channel = [](float value) {
    return static_cast<unsigned char>(static_cast<long long>(std::trunc(value * 255.0F)) & 0xFF);
  };
  return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

// A width equal to the maximum is no overflow: at a maximum of 100, text 100 wide fits and text
// 120 wide does not.
bool TextElement::hasOverflow(const gfx::TextLayout& layout) {
  return layout.maxWidth() > 0.0F && layout.maxWidth() < layout.lastBounds().wh.x;
}

void TextElement::registerProps() { registerPropType<std::int32_t>(g_maxLines, "text.maxLines"); }

void TextElement::create(const ElementPrototype& prototype, detail::GuiEntity) {
  prototype.setDefaultSlot(Element{});
  ElementPrototype::Renderer renderer;
  renderer.create = &TextElement::attach;
  renderer.updateState = &TextElement::updateState;
  renderer.resize = &TextElement::resize;
  renderer.draw = &TextElement::draw;
  prototype.setRenderer(renderer);
  ElementPrototype::Layouter layouter;
  layouter.measure = &TextElement::measure;
  layouter.baseline = &TextElement::baseline;
  layouter.overflowRect = &TextElement::contentBounds;
  // No children are placed here; the callback serves to refresh "textHasOverflow" after a layout.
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
    // Disconnecting first keeps a repeated attach from connecting the same handler twice.
    handlers.disconnect<&onLayoutPropChanged>();
    handlers.connect<&onLayoutPropChanged>();
  }
  auto color = prototype.propChangedHandlers(kProp<"textColor">);
  color.disconnect<&onColorChanged>();
  color.connect<&onColorChanged>();
  ElementImpl::invalidateRenderer(element, kLayoutChanged, false);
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
  // The maximum width must be set before the overflow check, which compares against it.
  layout->setMaxWidth(std::round(size.x * 10.0F) / 10.0F);
  applyLineLimit(element, *layout, size.x);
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
  // Moves the origin to the right edge or the middle: in a box 200 wide, by 200 or 100. Other
  // alignments draw from the left edge.
  if (layout->align() == gfx::HorizontalAlign::kRight) {
    context->translateSnapped({size.x, 0.0F});
  } else if (layout->align() == gfx::HorizontalAlign::kCenter) {
    context->translateSnapped({size.x * 0.5F, 0.0F});
  }
  (void)layout->drawVisible(visible);
  // A text first laid out by its drawing (no measure before its size arrived) reports its
  // overflow here, once; later layouts report through resize and layoutChanged.
  const bool overflow = TextElement::hasOverflow(*layout);
  // An unset prop compares unequal to either result, so the first draw writes it; after that an
  // unchanged result writes nothing.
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
  // Cutting before measuring makes the returned height that of the shortened text. Without a width
  // nothing is cut, and the layout's current text is measured.
  if (width) {
    applyLineLimit(element, *layout, *width);
  }
  return layout->measure(width, widthExact, height, heightExact);
}

// Gives 0 when there is no layout or the layout has no font variation.
float TextElement::baseline(Element element, float, float) {
  gfx::TextLayout* layout = layoutOf(element);
  const gfx::detail::FontVariation* variation = layout != nullptr ? layout->fontVariation() : nullptr;
  return variation != nullptr ? variation->ascender() : 0.0F;
}

// Text that fits reports the element's own box, even if the text is smaller; overflowing text
// reports the layout's bounds.
gfx::Rect<float> TextElement::contentBounds(Element element, gfx::Vector2<float> size) {
  gfx::TextLayout* layout = layoutOf(element);
  if (layout != nullptr && hasOverflow(*layout)) {
    return layout->bounds();
  }
  return {{0.0F, 0.0F}, size};
}

}  // namespace fyrne::gui
