#include "dom/Dom.h"

#include <fyrne/Assert.h>
#include <fyrne/Logger.h>
#include <fyrne/StringId.h>
#include <fyrne/gfx/DummyRenderContext.h>
#include <fyrne/gfx/RenderContext.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/GuiClock.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/gui/events/ElementStateChangeEvent.h>

#include "registry/AnimationRunner.h"
#include "backend/SDLPlatformQueries.h"
#include "registry/DependencyState.h"
#include "registry/RegistrySystem.h"
#include "dom/DocumentLayers.h"
#include "registry/DomLifetime.h"
#include "registry/DomNodeState.h"
#include "registry/ElementIdIndex.h"
#include "registry/ElementState.h"
#include "fyrne/gui/EventSignals.h"
#include "registry/FrameRequest.h"
#include "registry/GlobalTable.h"
#include "dom/LayerState.h"
#include "fyrne/gui/MultiAttachment.h"
#include "registry/PendingAttachmentChanges.h"
#include "registry/PropForwarderState.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"
#include "registry/PropRedirecterState.h"
#include "registry/PropTargetState.h"
#include "registry/ReferenceCountState.h"
#include "registry/RenderStateSignals.h"
#include "dom/RendererLifetime.h"
#include "registry/RootNodeState.h"
#include "registry/ScrollTags.h"
#include "registry/ScrollUpdaterState.h"
#include "registry/StyleIndex.h"
#include "script/ScriptErrorLog.h"
#include "registry/Tags.h"
#include "fyrne/gui/TransformState.h"
#include "registry/YogaNodeState.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace fyrne::gui::detail {

namespace {

constexpr int kMaxStatePasses = 16;
constexpr int kMaxCollectionPasses = 128;
constexpr double kDefaultDoubleClickSeconds = 0.5;

// The platform's hint when set, else the common default.
double readDoubleClickTime() { return sdlDoubleClickSeconds().value_or(kDefaultDoubleClickSeconds); }

// Raised while an element's storages are emptied; the state tags' removal reactions must not
// run then (destruction removes those tags before it raises the guard).
bool detectComponentAssignmentDuringDestroy = false;

void markStateChanged(GuiRegistry& registry, GuiEntity entity) { Element{&registry, entity}.invalidateState(); }

void markStateChangedOnRemoval(GuiRegistry& registry, GuiEntity entity) {
  FYRNE_ASSERT(!detectComponentAssignmentDuringDestroy);
  markStateChanged(registry, entity);
}

void blur(GuiRegistry& registry, GuiEntity entity) { Element{&registry, entity}.blur(); }

void onDisabledAdded(GuiRegistry& registry, GuiEntity entity) {
  markStateChanged(registry, entity);
  blur(registry, entity);
}

void onFocusableRemoved(GuiRegistry& registry, GuiEntity entity) {
  FYRNE_ASSERT(!detectComponentAssignmentDuringDestroy);
  blur(registry, entity);
}

// Calls `visit` for each live dependent (overlay) of `entity`, over a copy of the list: the
// reactions `visit` sets off may change it.
template <typename Visit>
void forEachLiveDependent(GuiRegistry& registry, GuiEntity entity, Visit visit) {
  const auto* dependencies = registry.try_get<DependencyState>(entity);
  if (dependencies == nullptr) {
    return;
  }
  const std::vector<GuiEntity> dependents = dependencies->dependents;
  for (const GuiEntity dependent : dependents) {
    if (registry.valid(dependent)) {
      visit(dependent);
    }
  }
}

// An undisplayed element takes its overlays with it: each live dependent is blurred and marked
// in turn, which runs this reaction for it when it was not marked yet.
void onUndisplayedAdded(GuiRegistry& registry, GuiEntity entity) {
  blur(registry, entity);
  forEachLiveDependent(registry, entity, [&registry](GuiEntity dependent) {
    blur(registry, dependent);
    ensureTag<Tags::Undisplayed>(registry, dependent);
  });
}

void onUndisplayedRemoved(GuiRegistry& registry, GuiEntity entity) {
  forEachLiveDependent(registry, entity,
                       [&registry](GuiEntity dependent) { registry.remove<Tags::Undisplayed>(dependent); });
}

void onScrollableRemoved(GuiRegistry& reg, GuiEntity ent) {
  FYRNE_ASSERT(reg.valid(ent));
  if (auto* state = reg.try_get<TransformState>(ent)) {
    state->scrollOffset = {};
    reg.remove<ScrollUpdaterState>(ent);
  }
}

// The element no longer receives props: its sources forget it.
void onPropTargetRemoved(GuiRegistry& registry, GuiEntity entity) {
  for (const auto& [prop, source] : registry.get<PropTargetState>(entity).props) {
    if (!registry.valid(source.entity)) {
      continue;
    }
    if (source.redirected) {
      if (auto* redirecter = registry.try_get<PropRedirecterState>(source.entity)) {
        redirecter->props.erase(prop);
      }
    } else if (auto* forwarder = registry.try_get<PropForwarderState>(source.entity)) {
      if (auto it = forwarder->props.find(prop); it != forwarder->props.end()) {
        std::erase(it->second, entity);
      }
    }
  }
}

// Marks that change what an element shows, or where: each damages it.
template <typename... Tag>
void damageOnChange(GuiRegistry& registry) {
  (registry.on_construct<Tag>().template connect<&damageElement>(), ...);
}

template <typename... Tag>
void damageOnAddOrRemove(GuiRegistry& registry) {
  damageOnChange<Tag...>(registry);
  (registry.on_destroy<Tag>().template connect<&damageElement>(), ...);
}

// The seconds an update steps animations and scrolling by. Frames may be far apart: with the
// GUI clock a step covers the time since the last update only while something moved then, and
// never more than a few frames' worth, so an animation that starts after a quiet spell begins
// at its start.
float stepTime(GuiRegistry& registry, const gfx::RenderContext& gfx) {
  auto& timing = registry.ctx().get<FrameTiming>();
  if (!timing.useGuiClock) {
    return static_cast<float>(gfx.frameTime());
  }
  constexpr double kLongestStep = 0.1;
  const double now = guiClockNow();
  const double step = timing.moving && timing.lastUpdate > 0 ? std::clamp(now - timing.lastUpdate, 0.0, kLongestStep) : 0.0;
  timing.lastUpdate = now;
  return static_cast<float>(step);
}

template <typename Tag>
void markStateOnChange(GuiRegistry& registry) {
  registry.on_construct<Tag>().template connect<&markStateChanged>();
  registry.on_destroy<Tag>().template connect<&markStateChangedOnRemoval>();
}

}  // namespace

Dom::Dom(const SystemContext& context) : Dom(context, nullptr, std::make_unique<gfx::DummyRenderContext>()) {}

Dom::Dom(const SystemContext& context, gfx::RenderContext* gfx) : Dom(context, gfx, nullptr) {}

Dom::Dom(const SystemContext& systemContext, gfx::RenderContext* gfx, std::unique_ptr<gfx::RenderContext> own)
    : m_registry(std::make_unique<GuiRegistry>()),
      m_yogaConfig(YGConfigNew()),
      m_ownRenderContext(std::move(own)),
      m_renderContext(m_ownRenderContext != nullptr ? m_ownRenderContext.get() : gfx),
      m_context(systemContext),
      m_logger(getLogger("gui.document")),
      m_doubleClickTime(readDoubleClickTime()),
      m_self(this, [](Dom*) {}) {
  gfx = m_renderContext;
  FYRNE_ASSERT(gfx != nullptr);
  m_context.logger = &m_logger;
  connectReactions();

  auto& context = m_registry->ctx();
  context.emplace<SystemContext>(m_context);
  context.emplace<Storage*>(m_context.storage);
  context.emplace<gfx::RenderContext*>(m_renderContext);
  context.emplace<Document>(*this);
  context.emplace<DomLifetime>(DomLifetime{m_self});
  context.emplace<GlobalTable>();
  context.emplace<ElementIdIndex>();
  context.emplace<StyleIndex>();
  context.emplace<std::shared_ptr<PendingAttachmentChanges>>(std::make_shared<PendingAttachmentChanges>());
  context.emplace<FrameRequest>();
  context.emplace<FrameTiming>();

  const GuiEntity root = m_registry->create();
  m_registry->emplace<Tags::Removed>(root);
  m_registry->emplace<DomNodeState>(root);
  m_registry->emplace<ElementState>(root, static_cast<TagId>(StringId{"#root"}.value), kNullEntity, root);
  m_root = createRootElement(Element{m_registry.get(), root});
  FYRNE_ASSERT(m_root.isValid(), "Tried to construct invalid ElementPrototype!");
}

// Documents see the DOM gone before its elements go. The registry goes without reactions (no
// renderer's destroy, no focus moves); the layout nodes are freed before their configuration.
Dom::~Dom() {
  m_self.reset();
  m_registry->view<YogaNodeState>().each([&](GuiEntity entity) { m_registry->get<YogaNodeState>(entity).release(); });
  YGConfigFree(m_yogaConfig);
  m_registry.reset();
}

void Dom::connectReactions() {
  GuiRegistry& registry = *m_registry;
  connectRendererLifetime(registry);
  registry.on_construct<YogaNodeState>().connect<&Dom::onYogaNodeMade>(*this);
  StyleIndex::trackTargets(registry);
  registry.on_destroy<PropTargetState>().connect<&onPropTargetRemoved>();
  registry.on_construct<Tags::Undisplayed>().connect<&onUndisplayedAdded>();
  registry.on_destroy<Tags::Undisplayed>().connect<&onUndisplayedRemoved>();
  registry.on_construct<Tags::Invisible>().connect<&blur>();
  markStateOnChange<Tags::Activated>(registry);
  markStateOnChange<Tags::Hovered>(registry);
  markStateOnChange<Tags::Focused>(registry);
  markStateOnChange<Tags::FocusVisible>(registry);
  markStateOnChange<Tags::Dragged>(registry);
  registry.on_construct<Tags::Disabled>().connect<&onDisabledAdded>();
  registry.on_destroy<Tags::Disabled>().connect<&markStateChangedOnRemoval>();
  registry.on_destroy<Tags::Focusable>().connect<&onFocusableRemoved>();
  registry.on_destroy<Tags::Scrollable>().connect<&onScrollableRemoved>();
  // The state tags (hover, focus, ...) change no drawing: the state-change listeners and styles
  // they set off change props, which damage the elements they change. Layout marks damage
  // where the layout moves or resizes an element (TransformChanged).
  damageOnChange<Tags::Removed, Tags::NewlyAppended, Tags::LayerStateInvalidated, Tags::LocalTransformInvalidated,
                 Tags::RendererStateInvalidated, Tags::RendererSizeInvalidated, Tags::TransformChanged>(registry);
  damageOnAddOrRemove<Tags::Undisplayed, Tags::Invisible>(registry);
}

void Dom::onYogaNodeMade(GuiRegistry& registry, GuiEntity entity) {
  YGNodeSetConfig(registry.get<YogaNodeState>(entity).node(), m_yogaConfig);
}

const SystemContext& Dom::systemContext(const GuiRegistry& registry) { return registrySystem(registry); }

Element Dom::getStyle(std::string_view name) {
  return Element{m_registry.get(), StyleIndex::getNamed(*m_registry, textId(name), name)};
}

Element Dom::getStyle(std::string_view name, std::string_view state) {
  if (state.empty()) {
    return getStyle(name);
  }
  const std::string variant = std::string(name) + ":" + std::string(state);
  return Element{m_registry.get(), StyleIndex::getNamed(*m_registry, StyleIndex::variantId(textId(name), state), variant)};
}

void Dom::update() {
  beginScriptErrorFrame();
  const float dt = stepTime(*m_registry, *m_renderContext);
  MultiAttachment::applyPendingChanges(*m_registry);
  updateRenderStates();
  updateElementStates();
  updateAnimations(dt);
  updateSortOrder();
  updateRendererStates();
  updateLayout();
  serveScrollRequests();
  updateScrolling(dt);
  m_registry->ctx().get<FrameTiming>().moving |= m_hoverInvalidated;
  // Hover follows content that moved under a still pointer.
  updateMousePosition(m_input.mousePos, {});
  updateElementStates();
  updateRendererStates();
  updateLayout();
  updateLayers();
  updateRendererSizes();
  updateLocalTransforms();
  updateTrackingPositioners();
  collectRemoved();
}

namespace {

// The listeners run the last added first, from a copy: they may add or remove listeners.
void tellRenderState(GuiRegistry& registry, GuiEntity entity, bool rendered) {
  const auto listeners = registry.get<RenderStateSignals>(entity).listeners;
  for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
    (*it)(Element{&registry, entity}, rendered);
  }
}

}  // namespace

void Dom::updateRenderStates() {
  GuiRegistry& registry = *m_registry;
  registry.view<Tags::WasRendered, RenderStateSignals>(sparseExclude<Tags::Rendered>).each([&](GuiEntity entity) {
    tellRenderState(registry, entity, false);
    registry.remove<Tags::WasRendered>(entity);
  });
  registry.view<Tags::Rendered, RenderStateSignals>(sparseExclude<Tags::WasRendered, Tags::Removed, Tags::Undisplayed>)
      .each([&](GuiEntity entity) {
        tellRenderState(registry, entity, true);
        ensureTag<Tags::WasRendered>(registry, entity);
      });
}

void Dom::updateElementStates() {
  GuiRegistry& registry = *m_registry;
  const auto marked = registry.view<Tags::ElementStateInvalidated, EventSignals>(sparseExclude<Tags::Removed>);
  if (marked.changes() != m_statesWalked) {
    m_statesWalked = kViewNotWalked;
    for (int pass = 1;; ++pass) {
      if (marked.empty()) {
        m_statesWalked = marked.changes();
        break;
      }
      marked.each([&](GuiEntity entity) {
        events::ElementStateChangeEvent event;
        event.changeMask = registry.get<Tags::ElementStateInvalidated>(entity).changeMask;
        registry.remove<Tags::ElementStateInvalidated>(entity);
        Element{&registry, entity}.dispatchEvent(event);
      });
      if (pass == kMaxStatePasses) {
        m_logger->warn("Element state change event pass limit reached, potential infinite loop detected");
        break;
      }
    }
  }
  registry.clear<Tags::NewlyAppended>();
}

void Dom::updateAnimations(float dt) {
  GuiRegistry& registry = *m_registry;
  // A shown running sequence moves props (which damage what they change) or waits for its next
  // step: either needs the next pass at the display's pace. Hidden ones (a spinner out of sight)
  // ask for nothing: they go on when something else moves, or when they show again.
  bool& moving = registry.ctx().get<FrameTiming>().moving;
  moving = false;
  registry.view<AnimationRunner>(sparseExclude<Tags::Removed>).each([&](GuiEntity entity) {
    if (inDrawnTree(registry, entity)) {
      moving = true;
    }
    if (!registry.get<AnimationRunner>(entity).advance(Element{&registry, entity}, dt)) {
      registry.remove<AnimationRunner>(entity);
    }
  });
}

void Dom::updateSortOrder() {
  GuiRegistry& registry = *m_registry;
  registry.view<Tags::SortOrderInvalidated>().each([&](GuiEntity entity) {
    damageElement(registry, entity);
    Element{&registry, entity}.children().sort();
  });
  registry.clear<Tags::SortOrderInvalidated>();
}

void Dom::updateRendererStates() {
  GuiRegistry& registry = *m_registry;
  auto* resources = m_context.resources;
  const auto invalidated =
      registry.view<ElementPrototype::Renderer, Tags::RendererStateInvalidated>(sparseExclude<Tags::Removed>);
  invalidated.each([&](GuiEntity entity) {
    const auto update = registry.get<ElementPrototype::Renderer>(entity).updateState;
    if (update != nullptr) {
      const std::uint32_t flags = registry.get<Tags::RendererStateInvalidated>(entity).flags;
      update(Element{&registry, entity}, flags, m_renderContext, resources);
    }
  });
  invalidated.each([&](GuiEntity entity) { registry.remove<Tags::RendererStateInvalidated>(entity); });
}

void Dom::updateLayers() {
  constexpr float kInvisibleBelow = 0.001f;
  constexpr float kOpaqueAbove = 0.999f;
  GuiRegistry& registry = *m_registry;
  registry.view<Tags::LayerStateInvalidated>(sparseExclude<Tags::Removed, Tags::Undisplayed>).each([&](GuiEntity entity) {
    const float opacity = propOrDefault(Element{&registry, entity}, kProp<"opacity">).tryConvert<float>().value_or(1.0f);
    if (opacity < kInvisibleBelow) {
      ensureTag<Tags::Invisible>(registry, entity);
      registry.remove<LayerState>(entity);
    } else {
      registry.remove<Tags::Invisible>(entity);
      if (opacity > kOpaqueAbove) {
        registry.remove<LayerState>(entity);
      } else {
        registry.get_or_emplace<LayerState>(entity).opacity = opacity;
      }
    }
    registry.remove<Tags::LayerStateInvalidated>(entity);
  });
}

namespace {

// Walks a view each of whose visits takes the visited entity out of exactly one of its pools
// (the tag that put it there), unless no pool of the view changed since a walk that left it
// empty (`walked`, kViewNotWalked when none did). A walk whose visits changed more than that
// is done again at the next call.
template <typename View, typename Visit>
void walkTagged(const View& view, std::uint64_t& walked, Visit&& visit) {
  const std::uint64_t before = view.changes();
  if (before == walked) {
    return;
  }
  std::uint64_t visits = 0;
  view.each([&](GuiEntity entity) {
    ++visits;
    visit(entity);
  });
  const std::uint64_t after = view.changes();
  walked = after == before + visits ? after : kViewNotWalked;
}

}  // namespace

// Hidden elements lose the marks of these two passes (showing one marks it again, see
// updateDisplayTags), so the passes do not walk the hidden rows of a long view every frame.
void Dom::updateRendererSizes() {
  GuiRegistry& registry = *m_registry;
  walkTagged(
      registry.view<ElementPrototype::Renderer, TransformState, Tags::RendererSizeInvalidated>(
          sparseExclude<Tags::Removed>),
      m_sizesWalked, [&](GuiEntity entity) {
        if (registry.any_of<Tags::Undisplayed>(entity)) {
          registry.remove<Tags::RendererSizeInvalidated>(entity);
          return;
        }
        const auto resize = registry.get<ElementPrototype::Renderer>(entity).resize;
        if (resize != nullptr) {
          resize(Element{&registry, entity}, registry.get<TransformState>(entity).size, m_renderContext);
        }
        registry.remove<Tags::RendererSizeInvalidated>(entity);
      });
}

void Dom::updateLocalTransforms() {
  GuiRegistry& registry = *m_registry;
  walkTagged(registry.view<Tags::LocalTransformInvalidated, TransformState>(sparseExclude<Tags::Removed, Tags::Invisible>),
             m_transformsWalked, [&](GuiEntity entity) {
               if (!registry.any_of<Tags::Undisplayed>(entity)) {
                 ElementImpl::updateLocalTransform(Element{&registry, entity}, registry.get<TransformState>(entity));
               }
               registry.remove<Tags::LocalTransformInvalidated>(entity);
             });
}

// Each pass destroys the removed elements no handle holds and detaches their children, which
// the next pass destroys: a subtree goes one level per pass.
void Dom::collectRemoved() {
  GuiRegistry& registry = *m_registry;
  const auto removed = registry.view<Tags::Removed>(sparseExclude<ReferenceCountState, RootNodeState>);
  for (int pass = 0; pass < kMaxCollectionPasses && !removed.empty(); ++pass) {
    removed.each([&](GuiEntity entity) { destroyElement(entity); });
  }
}

void Dom::destroyElement(GuiEntity entity) {
  GuiRegistry& registry = *m_registry;
  if (auto* node = registry.try_get<DomNodeState>(entity)) {
    FYRNE_ASSERT(node->parent == kNullEntity);
    if (node->prev != kNullEntity) {
      registry.get<DomNodeState>(node->prev).next = node->next;
    }
    if (node->next != kNullEntity) {
      registry.get<DomNodeState>(node->next).prev = node->prev;
    }
    for (GuiEntity child = node->firstChild; child != kNullEntity;) {
      auto& childNode = registry.get<DomNodeState>(child);
      FYRNE_ASSERT(childNode.parent == entity);
      childNode.parent = kNullEntity;
      const GuiEntity next = childNode.next;
      ensureTag<Tags::Removed>(registry, child);
      child = next;
    }
  }
  registry.remove<ElementPrototype::Renderer>(entity);
  registry.remove<Tags::Disabled, Tags::Focusable, Tags::Dragged, Tags::FocusVisible, Tags::Focused, Tags::Hovered,
                  Tags::Activated>(entity);
  detectComponentAssignmentDuringDestroy = true;
  registry.destroy(entity);
  detectComponentAssignmentDuringDestroy = false;
}

}  // namespace fyrne::gui::detail
