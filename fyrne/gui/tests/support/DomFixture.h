#pragma once

#include <fyrne/Logger.h>
#include <fyrne/StringId.h>
#include <fyrne/gfx/DummyRenderContext.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/RecordRegistration.h>

#include "dom/Dom.h"
#include "registry/Tags.h"
#include <fyrne/gui/TransformState.h>
#include "registry/YogaNodeState.h"
#include "support/ElementTreeFixture.h"
#include "support/TestRenderContext.h"

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <yoga/Yoga.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fyrne::gui::testing {

// The warnings of the logger "gui.document" while it lives.
class DocumentLogCapture {
public:
  DocumentLogCapture() : m_logger(getLogger("gui.document")), m_sink(std::make_shared<spdlog::sinks::ostream_sink_mt>(m_text)) {
    m_sink->set_pattern("%l|%v");
    m_logger->sinks().push_back(m_sink);
  }
  ~DocumentLogCapture() { std::erase(m_logger->sinks(), m_sink); }
  std::string text() const { return m_text.str(); }

private:
  std::ostringstream m_text;
  std::shared_ptr<spdlog::logger> m_logger;
  std::shared_ptr<spdlog::sinks::ostream_sink_mt> m_sink;
};

// Element types of the DOM tests, beside those of ElementTreeFixture.h:
//   "flex"   a flex container with a layouter and nothing else;
//   "leaf"   a layouter without callbacks;
//   "own"    a layouter that lays its children out itself and places them (recording calls);
//   "drawn"  a leaf whose renderer records its calls.
inline constexpr auto kFlexTag = static_cast<TagId>(StringId{"flex"}.value);
inline constexpr auto kLeafTag = static_cast<TagId>(StringId{"leaf"}.value);
inline constexpr auto kOwnTag = static_cast<TagId>(StringId{"own"}.value);
inline constexpr auto kDrawnTag = static_cast<TagId>(StringId{"drawn"}.value);

// The calls of the recording prototypes, "call element" a line (the element's id).
inline std::vector<std::string>& domLog() {
  static std::vector<std::string> log;
  return log;
}

// What the "own" layouter's placeChild hands out.
inline ElementPrototype::Layouter::ChildPlacement& ownPlacement() {
  static ElementPrototype::Layouter::ChildPlacement placement;
  return placement;
}

// Whether the "own" layouter's layoutChildren marks its children for layout (it does unless
// a test says otherwise).
inline bool& ownMarksChildren() {
  static bool mark = true;
  return mark;
}

// When set, the "own" layouter's childLayoutChanged marks the child for layout again.
inline bool& ownRemarksChild() {
  static bool remark = false;
  return remark;
}

namespace dom_detail {

inline void log(const std::string& call, const Element& element) { domLog().push_back(call + " " + element.id()); }

inline void setUpFlex(const ElementPrototype& prototype, gui::detail::GuiEntity) {
  prototype.setLayouter(ElementPrototype::Layouter{.isFlexContainer = true});
}

inline void setUpLeaf(const ElementPrototype& prototype, gui::detail::GuiEntity) {
  prototype.setLayouter(ElementPrototype::Layouter{});
}

inline void ownLayout(Element element, std::uint32_t) {
  log("layout", element);
  if (ownMarksChildren()) {
    for (const Element& child : element.children()) {
      gui::detail::ensureTag<gui::detail::Tags::LayoutInvalidated>(*child.registry(), child.entity());
    }
  }
}
inline ElementPrototype::Layouter::ChildPlacement ownPlace(Element, Element child) {
  log("placeChild", child);
  return ownPlacement();
}
inline void ownChildChanged(Element, Element child, std::uint32_t) {
  log("childLayoutChanged", child);
  if (ownRemarksChild()) {
    child.registry()->emplace_or_replace<gui::detail::Tags::LayoutInvalidated>(child.entity());
  }
}

inline void setUpOwn(const ElementPrototype& prototype, gui::detail::GuiEntity) {
  ElementPrototype::Layouter layouter;
  layouter.layoutChildren = &ownLayout;
  layouter.placeChild = &ownPlace;
  layouter.childLayoutChanged = &ownChildChanged;
  prototype.setLayouter(layouter);
}

inline void drawnCreate(const ElementPrototype& prototype, gfx::RenderContext* context) {
  domLog().push_back(std::string("create") + (context != nullptr ? "" : " without context"));
  static_cast<void>(prototype);
}
inline void drawnDestroy(Element element, gfx::RenderContext*) { log("destroy", element); }
inline void drawnUpdate(Element element, std::uint32_t flags, gfx::RenderContext*, ResourceManager*) {
  log("updateState " + std::to_string(flags), element);
}
inline void drawnResize(Element element, gfx::Vector2<float> size, gfx::RenderContext*) {
  log("resize " + std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y)), element);
}

inline void setUpDrawn(const ElementPrototype& prototype, gui::detail::GuiEntity) {
  using namespace gui::detail;
  ElementPrototype::Renderer renderer;
  renderer.create = &drawnCreate;
  renderer.destroy = &drawnDestroy;
  renderer.updateState = &drawnUpdate;
  renderer.resize = &drawnResize;
  prototype.setRenderer(renderer);
  prototype.setLayouter(ElementPrototype::Layouter{});
}

inline void bindDomTestModule(TypeDb& typeDb) {
  bindGuiTestModule(typeDb);
  static ElementType flex;
  static ElementType leaf;
  static ElementType own;
  static ElementType drawn;
  registerElementType(flex, "flex", {.setUp = &setUpFlex});
  registerElementType(leaf, "leaf", {.setUp = &setUpLeaf});
  registerElementType(own, "own", {.setUp = &setUpOwn});
  registerElementType(drawn, "drawn", {.setUp = &setUpDrawn});
}

}  // namespace dom_detail

// The element tree fixture over a DOM drawing into a TestRenderContext.
class DomTest : public ElementTreeTest {
protected:
  void SetUp() override {
    fyrne::testing::TypeDbTest::SetUp();
    fyrne::testing::reportAssertionsToStderr();
    bindCore();
    db().bindModule<GuiModuleTag>("gui", &dom_detail::bindDomTestModule);
    hierarchyLog().clear();
    domLog().clear();
    ownPlacement() = {};
    ownRemarksChild() = false;
    ownMarksChildren() = true;
    dom = std::make_unique<gui::detail::Dom>(SystemContext{}, &gfx);
  }

  void TearDown() override {
    dom.reset();
    ElementTreeTest::TearDown();
  }

  // The "#body" layer, where the tests build.
  Element body() { return root().children().target(); }

  // A new child marked for layout, so that the next update lays it out whatever else changed.
  Element addRoot(const Element& parent, TagId tag, const std::string& name) {
    Element element = addChild(parent, tag, name);
    gui::detail::ensureTag<gui::detail::Tags::LayoutInvalidated>(registry(), element.entity());
    return element;
  }

  // Fixed-size Yoga styles, set directly on the element's node.
  static void setSize(const Element& element, float width, float height) {
    const YGNodeRef node = element.registry()->get<gui::detail::YogaNodeState>(element.entity()).node();
    YGNodeStyleSetWidth(node, width);
    YGNodeStyleSetHeight(node, height);
  }
  static YGNodeRef nodeOf(const Element& element) {
    return element.registry()->get<gui::detail::YogaNodeState>(element.entity()).node();
  }
  gui::detail::TransformState& transform(const Element& element) {
    return registry().get<gui::detail::TransformState>(element.entity());
  }

  TestRenderContext gfx;
};

}  // namespace fyrne::gui::testing
