#include "elements/TextEditorElement.h"

#include <fyrne/Assert.h>
#include <fyrne/Logger.h>
#include <fyrne/gfx/RenderContext.h>
#include <fyrne/gfx/TextLayout.h>
#include <fyrne/gfx/detail/FontVariation.h>
#include <fyrne/gui/GuiClock.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/gui/events/BlurEvent.h>
#include <fyrne/gui/events/ChangeEvent.h>
#include <fyrne/gui/events/DropTextEvent.h>
#include <fyrne/gui/events/FocusEvent.h>
#include <fyrne/gui/events/KeyDownEvent.h>
#include <fyrne/gui/events/MouseDownEvent.h>
#include <fyrne/gui/events/MouseDragMoveEvent.h>
#include <fyrne/gui/events/MouseDragStartEvent.h>
#include <fyrne/gui/events/PasteClipboardDataEvent.h>
#include <fyrne/gui/events/ShowKeyboardEvent.h>
#include <fyrne/gui/events/StoreClipboardDataEvent.h>
#include <fyrne/gui/events/TextCompositionCancelEvent.h>
#include <fyrne/gui/events/TextCompositionEvent.h>
#include <fyrne/gui/events/TextInputEvent.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "fyrne/gui/EventSignals.h"
#include "registry/FrameRequest.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"
#include "fyrne/gui/ElementPrototype.h"
#include "registry/ScrollTags.h"
#include "elements/TextEditorState.h"
#include "elements/TextElement.h"

namespace fyrne::gui {

namespace {

using detail::ElementImpl;
using detail::kProp;
using detail::TextEditor;

constexpr std::array<PropId, 10> kLayoutProps{kProp<"text">,       kProp<"lineHeight">,   kProp<"textWrap">,
                                              kProp<"fontFamily">, kProp<"fontSize">,     kProp<"fontWeight">,
                                              kProp<"fontFeatures">, kProp<"textAlign">, kProp<"textOverflow">,
                                              kProp<"multiline">};
constexpr std::array<PropId, 4> kColorProps{kProp<"textColor">, kProp<"caretColor">, kProp<"selectionColor">,
                                            kProp<"selectedTextColor">};

TextEditorState* stateOf(const Element& element) { return ElementImpl::getState<TextEditorState>(element); }

void markHandled(const events::GuiEvent& event) {
  if (event.handledFlag != nullptr) {
    *event.handledFlag = true;
  }
}

template <typename E>
void raise(const Element& element, E event) {
  if (element.isValid()) {
    element.dispatchEvent(std::move(event));
  }
}

// Connects `handler` to the list, once.
template <auto Handler, typename SinkT>
void connectOnce(SinkT sink) {
  sink.template disconnect<Handler>();
  sink.template connect<Handler>();
}

void restartBlink(TextEditorState& state) { state.blinkTimer = TextEditorState::kBlinkPeriod; }

// A byte offset from a signed one: a negative offset or one past the end is the text's end
// (callers limit the start of a range before the text to 0 themselves).
std::size_t offsetFromProp(const TextEditor& editor, long long value) {
  const auto size = static_cast<long long>(editor.text().size());
  return static_cast<std::size_t>(value < 0 ? size : std::min(value, size));
}

// The caret's x in element coordinates, where the layout's alignment puts it.
float caretX(TextEditor& editor) {
  return editor.layout().caretRect(editor.caret(), editor.m_caretWidth).xy.x + editor.alignShift();
}

// Recording off without a budget while unfocused; an empty history of kHistoryBudget bytes
// while focused.
void setHistory(TextEditor& editor, std::int32_t budget) {
  if (editor.m_history.m_byteBudget != budget) {
    editor.m_history.m_byteBudget = budget;
    editor.m_history.clear();
  }
  editor.m_history.m_recording = budget > 0;
  editor.m_history.clear();
}

// ---- Reactions of the editing model ---------------------------------------------------------

void onTextChanged(Element element) {
  TextEditorState* state = stateOf(element);
  if (state == nullptr) {
    return;
  }
  element.invalidateLayout();
  if (!state->syncingProps) {
    state->syncingProps = true;
    element.setProp(kProp<"text">, Any(state->editor.text()));
    state->syncingProps = false;
  }
  raise(element, events::ChangeEvent{});
}

// Asks the scroll container to show the caret with a margin of one font size around it now,
// and again each time the container's size changes (the DOM's KeepInView).
void revealCaret(const Element& element, TextEditor& editor) {
  if (!element.isValid()) {
    return;
  }
  gfx::Rect<float> r = editor.layout().caretRect(editor.caret(), editor.m_caretWidth);
  r.xy.x += editor.alignShift();
  // The font size the last update gave the layout.
  const float s = detail::propOrDefault(element, kProp<"fontSize">).tryConvert<float>().value_or(14.0F);
  r = {{r.xy.x - s, r.xy.y - s}, {r.wh.x + 2.0F * s, r.wh.y + 2.0F * s}};
  detail::GuiRegistry& registry = *element.registry();
  registry.emplace_or_replace<detail::Tags::ScrollIntoView>(element.entity(), r, true);
  registry.get_or_emplace<detail::Tags::KeepInView>(element.entity()).rect = r;
}

// Writes the selection back and shows the caret.
void onSelectionChanged(Element element) {
  TextEditorState* state = stateOf(element);
  if (state == nullptr) {
    return;
  }
  TextEditor& editor = state->editor;
  if (!state->syncingProps) {
    state->syncingProps = true;
    element.setProp(kProp<"selectionStart">, Any(static_cast<std::int32_t>(editor.selection().first)));
    element.setProp(kProp<"selectionEnd">, Any(static_cast<std::int32_t>(editor.selection().second)));
    state->syncingProps = false;
  }
  revealCaret(element, editor);
}

// ---- Prop handlers ----------------------------------------------------------------------------

void onLayoutPropChanged(Element element, PropId) {
  ElementImpl::invalidateRenderer(element, TextEditorElement::kLayoutChanged, false);
}
void onColorPropChanged(Element element, PropId) {
  ElementImpl::invalidateRenderer(element, TextEditorElement::kColorChanged, false);
}

void onTextPropChanged(Element element, PropId) {
  TextEditorState* state = stateOf(element);
  if (state != nullptr && !state->syncingProps) {
    state->editor.setText(detail::propOrDefault(element, kProp<"text">).tryConvert<std::string>().value_or(""));
  }
}

void onMaxLengthChanged(Element element, PropId) {
  TextEditorState* state = stateOf(element);
  if (state != nullptr && !state->syncingProps) {
    state->editor.setMaxLength(
        detail::propOrDefault(element, kProp<"maxLength">).tryConvert<std::int32_t>().value_or(TextEditorElement::kMaxLength));
  }
}

// The integer a script or document gave an offset prop; none, with a warning, for another value.
std::optional<long long> offsetValue(PropId id, const Any& value) {
  if (const auto* optional = value.tryGet<std::optional<std::int32_t>>(); optional != nullptr && optional->has_value()) {
    return **optional;
  }
  if (std::optional<std::int32_t> converted = value.tryConvert<std::int32_t>()) {
    return *converted;
  }
  getLogger("gui.elements.textedit")
      ->warn("Ignored a value of \"{}\" that is no integer", GuiDb::instance().getPropType(id).name);
  return std::nullopt;
}

template <bool Anchor>
void onSelectionEndSet(Element element, PropId id, const Any& value) {
  TextEditorState* state = stateOf(element);
  if (state == nullptr || state->syncingProps) {
    return;
  }
  if (const std::optional<long long> v = offsetValue(id, value)) {
    TextEditor& editor = state->editor;
    TextEditor::Range selection = editor.selection();
    (Anchor ? selection.first : selection.second) = offsetFromProp(editor, *v);
    editor.setSelection(selection);
  }
}

void onCaretPositionSet(Element element, PropId id, const Any& value) {
  TextEditorState* state = stateOf(element);
  if (state == nullptr || state->syncingProps) {
    return;
  }
  if (const std::optional<long long> v = offsetValue(id, value)) {
    state->editor.setCaret(offsetFromProp(state->editor, *v));
  }
}

// ---- Listeners --------------------------------------------------------------------------------

void onFocus(const Element& element, const events::FocusEvent&) {
  TextEditorState* state = stateOf(element);
  if (state == nullptr) {
    return;
  }
  setHistory(state->editor, TextEditorElement::kHistoryBudget);
  state->caretBlinking = true;
  restartBlink(*state);
  detail::damageElement(*element.registry(), element.entity());  // the caret shows
  events::ShowKeyboardEvent show;
  show.show = true;
  show.inputArea = element.toScreen(element.getRect());
  show.cursor = caretX(state->editor);
  raise(element, show);
}

void onBlur(const Element& element, const events::BlurEvent&) {
  TextEditorState* state = stateOf(element);
  if (state == nullptr) {
    return;
  }
  setHistory(state->editor, 0);
  state->editor.collapseSelection();
  state->caretBlinking = false;
  state->caretAlpha = 0.0F;
  detail::damageElement(*element.registry(), element.entity());  // the caret goes
  events::ShowKeyboardEvent hide;
  hide.show = false;
  raise(element, hide);
}

void onKeyDown(const Element& listening, const events::KeyDownEvent& event) {
  const Element element = listening;  // the listener may go with the element meanwhile
  TextEditorState* state = stateOf(element);
  if (state == nullptr) {
    return;
  }
  TextEditor& editor = state->editor;
  const bool ctrlOnly = event.mods.bits == static_cast<std::uint32_t>(KeyModifier::kCtrl);
  if (ctrlOnly && (event.keyCode == KeyCode::kC || event.keyCode == KeyCode::kX)) {
    markHandled(event);
    const auto [anchor, active] = editor.selection();
    if (anchor == active) {
      return;
    }
    const std::size_t begin = std::min(anchor, active);
    events::StoreClipboardDataEvent store;
    store.data = Any(editor.text().substr(begin, std::max(anchor, active) - begin));
    raise(element, std::move(store));
    if (event.keyCode == KeyCode::kX && (state = stateOf(element)) != nullptr) {
      state->editor.handleKey(KeyCode::kDelete, {});
      restartBlink(*state);
    }
    return;
  }
  if (editor.handleKey(event.keyCode, event.mods)) {
    // A key that leaves the selection as it was (End at the end) still brings the caret back
    // into view.
    if ((state = stateOf(element)) != nullptr) {
      restartBlink(*state);
      revealCaret(element, state->editor);
    }
    markHandled(event);
  }
}

void onComposition(const Element& element, const events::TextCompositionEvent& event) {
  if (TextEditorState* state = stateOf(element)) {
    TextEditor& editor = state->editor;
    const auto caret = static_cast<long long>(editor.caret());
    editor.setCompositionRange({static_cast<std::size_t>(std::max(caret + event.length, 0LL)), editor.caret()});
  }
  markHandled(event);
}

void onTextInput(const Element& listening, const events::TextInputEvent& event) {
  const Element element = listening;  // the listener may go with the element meanwhile
  TextEditorState* state = stateOf(element);
  if (state == nullptr) {
    return;
  }
  TextEditor& editor = state->editor;
  if (event.replaceLength != 0) {
    // The platform may reach before the start or past the end: both ends stay within the text.
    const auto caret = static_cast<long long>(editor.caret());
    const auto size = static_cast<long long>(editor.text().size());
    const long long start = std::clamp(caret + event.replaceLength, 0LL, size);
    editor.setSelection({static_cast<std::size_t>(start), editor.caret()});
  }
  editor.insertText(event.text);
  if ((state = stateOf(element)) != nullptr) {
    restartBlink(*state);
  }
  markHandled(event);
}

void onMouseDown(const Element& listening, const events::MouseDownEvent& event) {
  const Element element = listening;  // the listener may go with the element meanwhile
  raise(element, events::TextCompositionCancelEvent{});
  TextEditorState* state = stateOf(element);
  if (state == nullptr || (event.button != MouseButton::kLeft && event.button != MouseButton::kRight)) {
    return;
  }
  TextEditor& editor = state->editor;
  const gfx::Vector2<float> point = element.toLocal(event.pos);
  if (event.button == MouseButton::kLeft) {
    editor.mouseDown(point, MouseButton::kLeft, event.clickCount, event.mods);
  } else {
    // A right press places the caret for the context menu; Shift extends the selection.
    editor.setCaret(std::min(editor.layout().indexAtPosition(editor.toLayout(point)), editor.text().size()));
    if ((event.mods.bits & static_cast<std::uint32_t>(KeyModifier::kShift)) != 0) {
      editor.setSelection({editor.selection().first, editor.caret()});
    } else {
      editor.collapseSelection();
    }
  }
  if ((state = stateOf(element)) != nullptr) {
    restartBlink(*state);
  }
  markHandled(event);
}

void onDragStart(const Element& element, const events::MouseDragStartEvent& event) {
  TextEditorState* state = stateOf(element);
  if (state == nullptr || event.button != MouseButton::kLeft) {
    return;
  }
  state->editor.mouseDrag(element.toLocal(event.pos));
  restartBlink(*state);
  markHandled(event);
}

void onDragMove(const Element& element, const events::MouseDragMoveEvent& event) {
  if (TextEditorState* state = stateOf(element)) {
    state->editor.mouseDrag(element.toLocal(event.pos));
    restartBlink(*state);
  }
}

// Dropped text goes in at a caret placed at the drop point, replacing nothing: a press there
// with click count 1 would select the word under the point and the text would replace it.
void onDrop(const Element& listening, const events::DropTextEvent& event) {
  const Element element = listening;  // the listener may go with the element meanwhile
  TextEditorState* state = stateOf(element);
  if (state == nullptr) {
    return;
  }
  state->editor.mouseDown(element.toLocal(event.pos), MouseButton::kLeft, 0, {});
  state->editor.insertText(event.text);
  if ((state = stateOf(element)) != nullptr) {
    restartBlink(*state);
  }
  raise(element, events::TextCompositionCancelEvent{});
}

void onPaste(const Element& listening, const events::PasteClipboardDataEvent& event) {
  const Element element = listening;  // the listener may go with the element meanwhile
  markHandled(event);
  TextEditorState* state = stateOf(element);
  const std::optional<std::string> text = event.data.tryConvert<std::string>();
  if (state == nullptr || !text) {
    return;
  }
  state->editor.insertText(*text);
  if ((state = stateOf(element)) != nullptr) {
    restartBlink(*state);
  }
  raise(element, events::TextCompositionCancelEvent{});
}

}  // namespace

void TextEditorElement::create(const ElementPrototype& prototype, detail::GuiEntity) {
  FYRNE_ASSERT(prototype.isValid(), "Element prototype is invalid!");
  prototype.setDefaultSlot(Element{});
  ElementPrototype::Renderer renderer;
  renderer.create = &TextEditorElement::attach;
  renderer.updateState = &TextEditorElement::updateState;
  renderer.resize = &TextEditorElement::resize;
  renderer.draw = &TextEditorElement::draw;
  prototype.setRenderer(renderer);
  ElementPrototype::Layouter layouter;
  layouter.measure = &TextEditorElement::measure;
  layouter.baseline = &TextEditorElement::baseline;
  prototype.setLayouter(layouter);

  Element element = prototype.element();
  element.setProp(kProp<"tabIndex">, Any(std::int32_t{0}));
  element.setProp(kProp<"dragMode">, Any(MouseDragMode::kAbsolute));
  if (TextEditorState* state = stateOf(element)) {
    TextEditor& editor = state->editor;
    editor.setMaxLength(kMaxLength);
    setHistory(editor, kHistoryBudget);
    editor.setOnTextChanged([element] { onTextChanged(element); });
    editor.setOnSelectionChanged([element] { onSelectionChanged(element); });
  }
  connectOnce<&onTextPropChanged>(prototype.propChangedHandlers(kProp<"text">));
  connectOnce<&onMaxLengthChanged>(prototype.propChangedHandlers(kProp<"maxLength">));
  connectOnce<&onSelectionEndSet<true>>(prototype.propSetHandlers(kProp<"selectionStart">));
  connectOnce<&onSelectionEndSet<false>>(prototype.propSetHandlers(kProp<"selectionEnd">));
  connectOnce<&onCaretPositionSet>(prototype.propSetHandlers(kProp<"caretPosition">));

  using detail::EventSignals;
  EventSignals::connectHandler<events::FocusEvent>(element, &onFocus);
  EventSignals::connectHandler<events::BlurEvent>(element, &onBlur);
  EventSignals::connectHandler<events::KeyDownEvent>(element, &onKeyDown);
  EventSignals::connectHandler<events::TextCompositionEvent>(element, &onComposition);
  EventSignals::connectHandler<events::TextInputEvent>(element, &onTextInput);
  EventSignals::connectHandler<events::MouseDownEvent>(element, &onMouseDown);
  EventSignals::connectHandler<events::MouseDragStartEvent>(element, &onDragStart);
  EventSignals::connectHandler<events::MouseDragMoveEvent>(element, &onDragMove);
  EventSignals::connectHandler<events::DropTextEvent>(element, &onDrop);
  EventSignals::connectHandler<events::PasteClipboardDataEvent>(element, &onPaste);
}

void TextEditorElement::attach(const ElementPrototype& prototype, gfx::RenderContext* context) {
  // A tree without a render context (headless) keeps its fields without an editor.
  const Element& element = prototype.element();
  if (context != nullptr) {
    ElementImpl::createState<TextEditorState>(element, context);
  }
  for (PropId id : kLayoutProps) {
    connectOnce<&onLayoutPropChanged>(prototype.propChangedHandlers(id));
  }
  for (PropId id : kColorProps) {
    connectOnce<&onColorPropChanged>(prototype.propChangedHandlers(id));
  }
  ElementImpl::invalidateRenderer(element, kLayoutChanged, false);
}

void TextEditorElement::updateState(Element element, std::uint32_t flags, gfx::RenderContext* context, ResourceManager*) {
  TextEditorState* state = stateOf(element);
  if (state == nullptr || context == nullptr) {
    return;
  }
  TextEditor& editor = state->editor;
  gfx::TextLayout& layout = editor.layout();
  if ((flags & kLayoutChanged) != 0) {
    TextElement::applyTypography(element, layout, *context);
    editor.setMultiline(element.getProp(kProp<"multiline">).tryConvert<bool>().value_or(false));
    element.invalidateLayout();
  }
  if ((flags & kColorChanged) != 0) {
    const gfx::Color4<float> text = TextElement::textColor(element);
    const auto colorOr = [&](PropId id, gfx::Color4<float> fallback) {
      return element.getProp(id).tryConvert<gfx::Color4<float>>().value_or(fallback);
    };
    layout.setTextColor(TextElement::layoutColor(text));
    state->caretBaseColor = colorOr(kProp<"caretColor">, text);
    layout.setSelectionColor(TextElement::layoutColor(colorOr(kProp<"selectionColor">, {text.r, text.g, text.b, text.a * 0.33F})));
    layout.setSelectedTextColor(TextElement::layoutColor(colorOr(kProp<"selectedTextColor">, text)));
  }
}

void TextEditorElement::resize(Element element, gfx::Vector2<float> size, gfx::RenderContext*) {
  TextEditorState* state = stateOf(element);
  if (state == nullptr) {
    return;
  }
  TextEditor& editor = state->editor;
  if (size.x == editor.m_viewSize.x && size.y == editor.m_viewSize.y && editor.m_caretWidth == 1.0F) {
    return;
  }
  editor.m_viewSize = size;
  editor.layout().setMaxWidth(std::round(size.x * 10.0F) / 10.0F);
  editor.m_caretWidth = 1.0F;
}

void TextEditorElement::draw(Element element, gfx::Vector2<float>, gfx::Rect<float> visible, gfx::RenderContext* context) {
  TextEditorState* state = stateOf(element);
  if (state == nullptr) {
    return;
  }
  TextEditor& editor = state->editor;
  const float drawnAlpha = editor.m_caretColor.a;
  if (state->caretBlinking) {
    // The caret shows while more than half of the period is left; the window draws again
    // when it turns on or off, and not in between.
    const auto dt = static_cast<float>(context->frameTime());
    state->blinkTimer -= dt;
    if (state->blinkTimer <= 0.0F) {
      state->blinkTimer = TextEditorState::kBlinkPeriod + std::fmod(state->blinkTimer, TextEditorState::kBlinkPeriod);
    }
    constexpr float kHalf = TextEditorState::kBlinkPeriod * 0.5F;
    const bool shown = state->blinkTimer > kHalf;
    state->caretAlpha = shown ? 1.0F : 0.0F;
    const float untilToggle = shown ? state->blinkTimer - kHalf : state->blinkTimer;
    detail::requestFrameAt(*element.registry(), guiClockNow() + static_cast<double>(untilToggle));
    const gfx::Color4<float> base = state->caretBaseColor;
    editor.m_caretColor = {base.r, base.g, base.b, state->caretAlpha};
  } else {
    editor.m_caretColor = {0.0F, 0.0F, 0.0F, 0.0F};
  }
  if (editor.m_caretColor.a != drawnAlpha) {
    detail::damageElement(*element.registry(), element.entity());  // the caret turned on or off
  }
  editor.render(visible);
}

std::optional<gfx::Vector2<float>> TextEditorElement::measure(Element element, std::optional<float> width, bool widthExact,
                                                              std::optional<float> height, bool heightExact) {
  TextEditorState* state = stateOf(element);
  if (state == nullptr) {
    return std::nullopt;
  }
  gfx::Vector2<float> size = state->editor.layout().measure(width, widthExact, height, heightExact);
  size.x += state->editor.m_caretWidth;
  return size;
}

float TextEditorElement::baseline(Element element, float, float) {
  TextEditorState* state = stateOf(element);
  const gfx::detail::FontVariation* variation = state != nullptr ? state->editor.layout().fontVariation() : nullptr;
  return variation != nullptr ? variation->ascender() : 0.0F;
}

}  // namespace fyrne::gui
