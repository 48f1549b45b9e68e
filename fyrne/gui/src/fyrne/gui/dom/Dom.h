#pragma once

#include <fyrne/SystemContext.h>
#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/detail/GuiEntity.h>
#include "dom/InputState.h"

#include <yoga/Yoga.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace fyrne {
class Storage;
}

namespace fyrne::gfx {
class RenderContext;
}

namespace spdlog {
class logger;
}

namespace fyrne::gui::events {
struct KeyDownEvent;
struct MouseDownEvent;
struct MouseUpEvent;
struct PasteClipboardDataEvent;
}  // namespace fyrne::gui::events

namespace fyrne::gui::detail {

struct TrackingPositioner;

// No walk of a view left it empty yet (see Dom's tag passes).
inline constexpr std::uint64_t kViewNotWalked = ~std::uint64_t{0};

// A window's DOM: it owns the GUI registry that all the window's elements live in, and puts
// into the registry's context the entity storage, the window's document, the globals table,
// the element id index and the style index, whose target sets it keeps in step with the
// StyleTargetState components, and the window's system context. It creates the document root
// element with its layer "#body" (the tags "#root" and "#modal" must be registered). The
// storage, the context's services and the render context must outlive the DOM.
//
// Other code only marks elements with tags; `update` consumes the marks once per frame in a
// fixed order of bounded passes, each walking its set from the last element to the first so
// that listeners may change components meanwhile.
class Dom {
public:
  // A DOM of a window of the System that `context` describes, drawing through `gfx` (not null).
  Dom(const SystemContext& context, gfx::RenderContext* gfx);
  // A DOM with a no-op render context of its own (windows without drawing yet, tests).
  explicit Dom(const SystemContext& context);
  // A DOM without a System (tests): only the storage.
  explicit Dom(Storage* storage) : Dom(SystemContext{.storage = storage}) {}
  Dom(const Dom&) = delete;
  Dom& operator=(const Dom&) = delete;
  ~Dom();

  const Element& root() const noexcept { return m_root; }
  GuiRegistry& registry() noexcept { return *m_registry; }
  gfx::RenderContext& renderContext() const noexcept { return *m_renderContext; }
  // The window's system context; its services are null for a DOM without a System.
  static const SystemContext& systemContext(const GuiRegistry& registry);

  // The style element of the name, created empty and indexed when missing; its "id" is set to
  // the name when it has none.
  Element getStyle(std::string_view name);
  // The style element of a state variant ("name:state"); the base style for an empty state.
  Element getStyle(std::string_view name, std::string_view state);

  // One frame: the storage changes that reached element attachments off the main thread,
  // render-state signals, state changes, animations, child order, renderer states,
  // layout, scroll requests and scrolling, then state, renderer and layout once more, layers,
  // renderer sizes, local transforms, tracking positioners and the collection of removed
  // elements.
  void update();

  // A window resize or content-scale change (pixels per point); lays the root out again when
  // either differs.
  void setViewport(gfx::Vector2<float> size, float contentScale);
  gfx::Vector2<float> viewportSize() const noexcept { return m_viewportSize; }
  float contentScale() const noexcept { return m_contentScale; }

  // The platform's double-click interval in seconds and wheel lines per notch, read once.
  double doubleClickTime() const noexcept { return m_doubleClickTime; }
  double wheelScrollLines() const noexcept { return m_wheelScrollLines; }
  void setDoubleClickTime(double seconds) noexcept { m_doubleClickTime = seconds; }
  void setWheelScrollLines(double lines) noexcept { m_wheelScrollLines = lines; }

  // Set by scrolling: hover must be tested again although the pointer did not move. The
  // pointer refresh of the next update takes it.
  bool hoverInvalidated() const noexcept { return m_hoverInvalidated; }

  // Pointer, keys and drags (DomInput.cpp); positions in window points, negative outside the
  // window. Listeners run inside these calls and may change the tree.
  // Hit tests at the position, sends leave, enter, drag-over, move and drag-move events.
  void updateMousePosition(gfx::Vector2<float> position, gfx::Vector2<float> delta);
  // Starts a drag once the pressed pointer moved a point or more from the press.
  void updateDragStart();
  void handleMouseDown(const events::MouseDownEvent& event);
  void handleMouseUp(const events::MouseUpEvent& event);
  // Ends a running drag, dropped or cancelled; false when none ran.
  bool endDrag(bool dropped);
  // The key to the focused element (or the root); Tab moves the focus, Escape cancels a drag,
  // unless a listener handled the key.
  void handleKeyDown(const events::KeyDownEvent& event);
  void dispatchToFocus(const events::PasteClipboardDataEvent& event);
  gfx::Vector2<float> mousePosition() const noexcept { return m_input.mousePos; }
  // The pointer, press, click and drag state, for the window's enter and leave handling.
  InputState& input() noexcept { return m_input; }

  // Draws `first` and its following siblings with their subtrees (DomRender.cpp), in the
  // coordinates of their parent's content scrolled by `parentScroll`, within `clip` (left, top,
  // right, bottom) in those coordinates; tags what it draws Tags::Rendered.
  void render(GuiEntity first, gfx::Vector2<float> parentScroll, const std::array<float, 4>& clip);

  // Documents hold this to learn when the DOM is gone.
  std::weak_ptr<Dom> weakSelf() const noexcept { return m_self; }

private:
  Dom(const SystemContext& context, gfx::RenderContext* gfx, std::unique_ptr<gfx::RenderContext> own);
  void connectReactions();
  // Draws one element with its subtree (DomRender.cpp), as `render` does each sibling.
  void renderOne(GuiEntity entity, gfx::Vector2<float> parentScroll, const std::array<float, 4>& clip);
  void onYogaNodeMade(GuiRegistry& registry, GuiEntity entity);

  // The passes of `update`.
  void updateRenderStates();
  void updateElementStates();
  void updateAnimations(float dt);
  void updateSortOrder();
  void updateRendererStates();
  void updateLayers();
  void updateRendererSizes();
  void updateLocalTransforms();
  void collectRemoved();
  void destroyElement(GuiEntity entity);

  // Layout (DomLayout.cpp).
  void updateLayout();
  void layoutElement(GuiEntity entity);
  void calculateLayoutRoot(GuiEntity entity);
  void updateFlexChildren(GuiEntity entity);
  void applyLayoutChange(GuiEntity entity);
  float snapToPixels(float value) const;

  // Scrolling (DomScrolling.cpp).
  void serveScrollRequests();
  // The nearest scrollable ancestor of the element, with the origin of the element's box in
  // that ancestor's content coordinates; kNullEntity when there is none.
  std::pair<GuiEntity, gfx::Vector2<float>> scrollContainerOf(GuiEntity entity) const;
  void scrollIntoView(GuiEntity entity);
  void updateScrolling(float dt);

  // Input (DomInput.cpp).
  bool hitTest(std::vector<GuiEntity>& chain, GuiEntity start, gfx::Vector2<float> point, bool siblings);
  GuiEntity focusOrRoot() const;

  // Tracking positioners (DomPositioners.cpp).
  void applyTrackingSize(GuiEntity entity, const TrackingPositioner& positioner);
  void updateTrackingPositioners();
  float placeVertically(GuiEntity entity, GuiEntity content, float top, float targetHeight, float contentHeight);
  void placePositioner(GuiEntity entity);

  Element m_root;
  std::unique_ptr<GuiRegistry> m_registry;
  YGConfigRef m_yogaConfig = nullptr;
  std::unique_ptr<gfx::RenderContext> m_ownRenderContext;  // when none was given
  gfx::RenderContext* m_renderContext = nullptr;
  SystemContext m_context;
  std::shared_ptr<spdlog::logger> m_logger;  // "gui.document"
  gfx::Vector2<float> m_viewportSize{};
  float m_contentScale = 1.0f;
  bool m_hoverInvalidated = false;
  // The changes of the pools of the tag passes' views (SparseView::changes) after a pass left
  // them empty (kViewNotWalked: none did): while they stay the same, the pass has nothing to do.
  // The tagged entities that wait without passing (invisible, without a renderer or listener,
  // removed but held) are then not looked at on every update, however many there are.
  std::uint64_t m_statesWalked = kViewNotWalked;
  std::uint64_t m_sizesWalked = kViewNotWalked;
  std::uint64_t m_transformsWalked = kViewNotWalked;
  InputState m_input;
  double m_doubleClickTime = 0.5;
  double m_wheelScrollLines = 3.0;
  std::shared_ptr<Dom> m_self;  // owns nothing
};

}  // namespace fyrne::gui::detail
