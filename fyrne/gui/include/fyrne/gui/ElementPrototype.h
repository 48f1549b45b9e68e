#pragma once

#include <fyrne/Any.h>
#include <fyrne/Signal.h>
#include <fyrne/gfx/Rect.h>
#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/PropId.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace fyrne {
class ResourceManager;
}

namespace fyrne::gfx {
class RenderContext;
}

namespace fyrne::gui {

struct ElementType;

// A new element as its tag's set-up function sees it: the element and its type record. It
// chooses the slot that receives the element's children, installs the renderer and the
// layouter (once each) and hands out the element's hierarchy and prop handler lists (made on
// first use); the lists run newest first and their handlers may change the tree again.
class ElementPrototype {
public:
  // The render callbacks of an element type, in the order the DOM knows them; every callback
  // may be empty. The render context is the window's (the DOM's).
  struct Renderer {
    // When the Renderer is emplaced on an element (during its set-up).
    void (*create)(const ElementPrototype& prototype, gfx::RenderContext* context) = nullptr;
    // When the Renderer is removed, as when the element is destroyed.
    void (*destroy)(Element element, gfx::RenderContext* context) = nullptr;
    // Refreshes the renderer's state with the changes marked since the last update.
    void (*updateState)(Element element, std::uint32_t flags, gfx::RenderContext* context,
                        ResourceManager* resources) = nullptr;
    // Refreshes the renderer's size-dependent state.
    void (*resize)(Element element, gfx::Vector2<float> size, gfx::RenderContext* context) = nullptr;
    // Draws the element: its size and the visible part of its box, in its own coordinates.
    void (*draw)(Element element, gfx::Vector2<float> size, gfx::Rect<float> clip,
                 gfx::RenderContext* context) = nullptr;
    // Sets the clip of a clipping element's children in place of its box.
    void (*clipChildren)(Element element, gfx::RenderContext* context) = nullptr;
    // Whether a point in the element's coordinates hits it, for hit testing.
    bool (*hitTest)(Element element, gfx::Vector2<float> point) = nullptr;
    // Each change of a prop of the element (a write that changed its value, or its removal): a
    // renderer that follows a few props reads them here, with no prop handlers on each element.
    void (*propChanged)(Element element, PropId id) = nullptr;

    friend bool operator==(const Renderer&, const Renderer&) = default;
  };

  // The layout callbacks of an element type. Every callback may be empty.
  struct Layouter {
    // The element's children are flex items of its layout node.
    bool isFlexContainer = false;
    std::uint8_t flags = 0;
    // The content size under an optional width and height constraint, each exact or an upper
    // bound; no result counts as 0 by 0.
    std::optional<gfx::Vector2<float>> (*measure)(Element element, std::optional<float> width, bool widthExact,
                                                  std::optional<float> height, bool heightExact) = nullptr;
    // The first line's baseline for the laid-out width and height; makes the node a text node.
    float (*baseline)(Element element, float width, float height) = nullptr;
    // Where the DOM places a child that is no flex item, with its available width and height
    // (unconstrained when absent).
    struct ChildPlacement {
      gfx::Vector2<float> position{};
      std::optional<float> width;
      std::optional<float> height;
    };
    // The callbacks of the layout pass. The change flags are TransformState's bits.
    // The content bounds for the laid-out size, in the element's coordinates.
    gfx::Rect<float> (*overflowRect)(Element element, gfx::Vector2<float> size) = nullptr;
    // Lays the element's children out itself; without it every child is laid out again.
    void (*layoutChildren)(Element element, std::uint32_t changes) = nullptr;
    ChildPlacement (*placeChild)(Element parent, Element child) = nullptr;
    // A child that is no flex item changed its layout; it must not ask for a layout again.
    void (*childLayoutChanged)(Element parent, Element child, std::uint32_t changes) = nullptr;
    // The child under a point of the element, for hit testing.
    Element (*childAt)(Element element, gfx::Vector2<float> point) = nullptr;
    // The children to draw, in drawing order, for an element that displays few of many
    // children (the others have "display" none); without it the drawing pass walks them all.
    void (*drawnChildren)(Element element, std::vector<detail::GuiEntity>& children) = nullptr;

    friend bool operator==(const Layouter&, const Layouter&) = default;
  };

  // The element must be valid.
  ElementPrototype(const Element& element, const ElementType& type);

  bool isValid() const { return m_element.isValid(); }
  const Element& element() const noexcept { return m_element; }
  const ElementType& type() const noexcept { return *m_type; }

  // Makes `slot` the element that receives the children: the element itself, an element not
  // yet placed, or a descendant (anything else is a programming error). The invalid element
  // leaves the element without a slot target.
  void setDefaultSlot(const Element& slot) const;
  // Installs the renderer or the layouter; installing one again is accepted only when it is
  // the same.
  void setRenderer(const Renderer& renderer) const;
  void setLayouter(const Layouter& layouter) const;

  // The prop's handlers run after every write (set) or after a change or removal (changed).
  Sink<void(Element, PropId, const Any&)> propSetHandlers(PropId id) const;
  Sink<void(Element, PropId)> propChangedHandlers(PropId id) const;

  // (parent, child, index) after a child was appended to or removed from the element.
  Sink<void(Element, Element, int)> onChildAppended() const;
  Sink<void(Element, Element, int)> onChildRemoved() const;
  // (element) after the element was appended or removed.
  Sink<void(Element)> onAppended() const;
  Sink<void(Element)> onRemoved() const;

private:
  Element m_element;
  const ElementType* m_type;
};

}  // namespace fyrne::gui
