#include <fyrne/Assert.h>
#include <fyrne/gui/Angle.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/detail/ElementImpl.h>

#include "registry/DomNodeState.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"
#include "registry/Tags.h"
#include "fyrne/gui/TransformState.h"

#include <cmath>

namespace fyrne::gui {

using detail::DomNodeState;
using detail::ElementImpl;
using detail::GuiEntity;
using detail::kProp;
using detail::TransformState;
using gfx::Matrix3;
namespace Tags = detail::Tags;

namespace {

Matrix3 translation(float x, float y) noexcept { return Matrix3{{1, 0, 0, 0, 1, 0, x, y, 1}}; }
Matrix3 scaling(float x, float y) noexcept { return Matrix3{{x, 0, 0, 0, y, 0, 0, 0, 1}}; }
Matrix3 rotation(float radians) noexcept {
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  return Matrix3{{c, s, 0, -s, c, 0, 0, 0, 1}};
}

// A length prop in points (`reference` is 100%), or `fallback` when it does not convert.
float lengthProp(const Element& element, PropId id, float reference, float fallback) {
  const auto length = detail::propOrDefault(element, id).tryConvert<Length>();
  return length.has_value() ? length->toPoints(reference).value : fallback;
}

gfx::Vector2<float> apply(const Matrix3& m, gfx::Vector2<float> p) noexcept {
  const auto& e = m.elements;
  return {e[0] * p.x + e[3] * p.y + e[6], e[1] * p.x + e[4] * p.y + e[7]};
}

gfx::Rect<float> mapRect(const Matrix3& m, const gfx::Rect<float>& rect) noexcept {
  const auto box = Matrix3::mapRect({rect.xy.x, rect.xy.y, rect.xy.x + rect.wh.x, rect.xy.y + rect.wh.y}, m);
  return {{box[0], box[1]}, {box[2] - box[0], box[3] - box[1]}};
}

// The stored geometry, or zeros when the element has none yet; reads create nothing.
const TransformState& storedTransform(const Element& element) {
  static const TransformState none;
  const auto* state = element.registry()->try_get<TransformState>(element.entity());
  return state != nullptr ? *state : none;
}

// The world transform of a displayed element: its own placement, then each DOM ancestor's
// placement less that ancestor's scroll offset, up to the top.
Matrix3 composeWorld(const Element& element) {
  auto& registry = *element.registry();
  const TransformState& own = element.getTransform();
  Matrix3 world = Matrix3::multiply(translation(own.position.x, own.position.y), own.localTransform);
  for (GuiEntity at = registry.get<DomNodeState>(element.entity()).parent; at != detail::kNullEntity;
       at = registry.get<DomNodeState>(at).parent) {
    const TransformState& ancestor = Element{&registry, at}.getTransform();
    const Matrix3 place =
        translation(ancestor.position.x - ancestor.scrollOffset.x, ancestor.position.y - ancestor.scrollOffset.y);
    world = Matrix3::multiply(Matrix3::multiply(place, ancestor.localTransform), world);
  }
  return world;
}

}  // namespace

TransformState& Element::getTransform() const {
  FYRNE_ASSERT(isValid());
  auto& state = m_registry->get_or_emplace<TransformState>(m_entity);
  if (m_registry->any_of<Tags::LocalTransformInvalidated>(m_entity)) {
    ElementImpl::updateLocalTransform(*this, state);
    m_registry->remove<Tags::LocalTransformInvalidated>(m_entity);
  }
  return state;
}

void ElementImpl::updateLocalTransform(const Element& element, TransformState& state) {
  const float width = state.size.x;
  const float height = state.size.y;
  const float anchorX = std::round(lengthProp(element, kProp<"anchorX">, width, 0));
  const float anchorY = std::round(lengthProp(element, kProp<"anchorY">, height, 0));
  const float translateX = std::round(lengthProp(element, kProp<"translateX">, width, 0));
  const float translateY = std::round(lengthProp(element, kProp<"translateY">, height, 0));
  const float scaleX = lengthProp(element, kProp<"scaleX">, width, 1);
  const float scaleY = lengthProp(element, kProp<"scaleY">, height, 1);
  const auto angle = detail::propOrDefault(element, kProp<"rotateZ">).tryConvert<Angle>();
  const float radians = angle.has_value() ? angle->toRad().value : 0;

  Matrix3 m = translation(anchorX, anchorY);
  m = Matrix3::multiply(m, rotation(radians));
  m = Matrix3::multiply(m, scaling(scaleX, scaleY));
  m = Matrix3::multiply(m, translation(-anchorX, -anchorY));
  state.localTransform = Matrix3::multiply(m, translation(translateX, translateY));
}

Matrix3 Element::getWorldTransform() const { return displayed() ? composeWorld(*this) : Matrix3::identity(); }

gfx::Vector2<float> Element::toScreen(gfx::Vector2<float> point) const {
  return displayed() ? apply(composeWorld(*this), point) : gfx::Vector2<float>{};
}

gfx::Rect<float> Element::toScreen(const gfx::Rect<float>& rect) const {
  return displayed() ? mapRect(composeWorld(*this), rect) : gfx::Rect<float>{};
}

gfx::Vector2<float> Element::toLocal(gfx::Vector2<float> point) const {
  return displayed() ? apply(Matrix3::inverted(composeWorld(*this)), point) : gfx::Vector2<float>{};
}

gfx::Rect<float> Element::toLocal(const gfx::Rect<float>& rect) const {
  return displayed() ? mapRect(Matrix3::inverted(composeWorld(*this)), rect) : gfx::Rect<float>{};
}

gfx::Rect<float> Element::getRect(BoxKind kind) const {
  if (!isValid()) {
    return {};
  }
  const TransformState& state = storedTransform(*this);
  switch (kind) {
    case BoxKind::kPadding:
      return state.paddingRect;
    case BoxKind::kContent:
      return state.contentRect;
    case BoxKind::kBorder:
      break;
  }
  return {{0, 0}, state.size};
}

gfx::Rect<float> Element::getOverflowRect() const {
  return isValid() ? storedTransform(*this).overflowRect : gfx::Rect<float>{};
}

gfx::Rect<float> Element::getLayoutRect() const {
  if (!isValid()) {
    return {};
  }
  const TransformState& state = storedTransform(*this);
  return {state.position, state.size};
}

}  // namespace fyrne::gui
