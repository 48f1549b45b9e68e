/*
 * Keeps the last 128 samples of an element as bars in a ring and draws them as one mesh. Setting
 * the sample prop runs onSampleSet, which converts the value and passes it to State::addSample;
 * that overwrites one slot, updates the running maximum and moves that slot's four vertices.
 * Drawing only scales the finished mesh to the element, so its cost does not depend on how samples
 * arrive. The state belongs to the element and is shared by the renderer, the two prop handlers
 * and the bars query.
 */
#include "app/gui/HistoryGraphElement.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "fyrne/Any.h"
#include "fyrne/Logger.h"
#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/Mesh.h"
#include "fyrne/gfx/RenderContext.h"
#include "fyrne/gfx/TextureRef.h"
#include "fyrne/gui/GuiEnums.h"
#include "fyrne/gui/Length.h"
#include "fyrne/gui/NativeElementKind.h"

namespace qeth::app::gui {

namespace {

using fyrne::Any;
using fyrne::gui::Element;
using fyrne::gui::PropId;
using fyrne::gui::detail::kProp;
using Vec2 = fyrne::gfx::Vector2<float>;
using Color = fyrne::gfx::Color4<float>;

constexpr PropId kSampleProp = kProp<"qeth.historySample">;
constexpr PropId kColorProp = kProp<"color">;

// Draws the graph through one mesh of 128 bars that a new value reshapes in place.
struct BarGraphRenderer {
  static constexpr int kBarCount = 128;

  struct State {
    State() {
      // Every slot gets its quad up front, flat and white, so addSample can rewrite the vertices
      // from slot * 4 on without adding any. The visible colour is set at draw time, so a colour
      // change leaves the mesh alone.
      samples.fill(0.0f);
      for (int bar = 0; bar < kBarCount; ++bar) {
        mesh.addQuad({{0, 0}, {0, 0}, {255, 255, 255, 255}}, {{0, 0}, {0, 0}, {255, 255, 255, 255}});
      }
    }

    fyrne::gfx::Mesh2D mesh;
    std::array<float, kBarCount> samples{};
    Color colour{1, 1, 1, 1};
    int barWidth = 1;
    int barGap = 0;
    // The slot the next sample goes to; once all 128 have been filled, it holds the oldest sample.
    int writePosition = 0;
    float maximum = 0;

    void addSample(float value) {
      const float old = samples[static_cast<std::size_t>(writePosition)];
      samples[static_cast<std::size_t>(writePosition)] = value;
      // The full scan is needed only when the largest sample is overwritten by one that does not
      // exceed it: if 9 gives way to 4 and the next largest is 6, the maximum falls to 6. Starting
      // from 0 keeps it from going negative when all samples are below 0.
      if (value > maximum) {
        maximum = value;
      } else if (old >= maximum) {
        // The value that dropped out may have been the maximum.
        maximum = std::max(0.0f, *std::max_element(samples.begin(), samples.end()));
      }
      // Bars grow towards negative y, because draw moves the origin to the bottom edge. With width
      // 1 and gap 0, a value of 7 in slot 3 covers x from 3 to 4 and y from -7 to 0.
      const auto x0 = static_cast<float>(writePosition * (barWidth + barGap));
      const float x1 = x0 + static_cast<float>(barWidth);
      auto* corners = &mesh.vertices[static_cast<std::size_t>(writePosition) * 4];
      corners[0].position = {x0, -value};
      corners[1].position = {x1, -value};
      corners[2].position = {x1, 0};
      corners[3].position = {x0, 0};
      writePosition = (writePosition + 1) % kBarCount;
    }
  };

  static State& stateOf(const Element& element) {
    return fyrne::gui::detail::ElementImpl::getOrCreateState<State>(element);
  }

  static void init(const fyrne::gui::ElementPrototype& prototype, fyrne::gfx::RenderContext*) {
    static_cast<void>(stateOf(prototype.element()));
  }

  static void draw(Element element, Vec2 size, fyrne::gfx::Rect<float>, fyrne::gfx::RenderContext* context) {
    const State& state = stateOf(element);
    // With no value above 0 there is nothing to scale to: the factor would be infinite.
    if (!(state.maximum > 0.0f)) {
      return;
    }
    // The unscaled graph: 128 bars without the gap after the last one, as high as the maximum. For
    // an element of 256 x 50 and a maximum of 10 this is 128 x 10, so filling scales x by 2 and y
    // by 5.
    const Vec2 content{static_cast<float>(state.barWidth + state.barGap) * static_cast<float>(kBarCount) -
                           static_cast<float>(state.barGap),
                       state.maximum};
    const fyrne::gui::Length origin{0.0f, fyrne::gui::Length::Unit::kPoints};
    const auto fit = fyrne::gui::detail::calcImageFit(fyrne::gui::ObjectFit::kFill, origin, origin, size, content);
    // Must come before the scale, as the offset is in the element's units and not in graph units.
    context->translateSnapped({0, size.y});
    context->scale(fit.scale);
    context->setColor(state.colour);
    static_cast<void>(context->drawMesh(state.mesh, fyrne::gfx::TextureRef{}));
  }

  static void onColorChanged(Element element, PropId) {
    // A colour that is unset or does not convert falls back to opaque white.
    stateOf(element).colour =
        fyrne::gui::detail::propOrDefault(element, kColorProp).tryConvert<Color>().value_or(Color{1, 1, 1, 1});
  }

  // A sample comes from documents, styles and scripts: one that is no number is reported and
  // left out rather than ending the program.
  static void onSampleSet(Element element, PropId, const Any& value) {
    const std::optional<float> sample = value.tryConvert<float>();
    if (!sample) {
      const std::string text = value.tryConvert<std::string>().value_or("a " + std::string(value.type().name));
      fyrne::getLogger("app.gui")->warn("history graph \"{}\": the sample {} is not a number; it is left out",
                                        element.id(), text);
      return;
    }
    stateOf(element).addSample(*sample);
  }
};

fyrne::gui::ElementPrototype::Renderer barGraphRenderer() {
  fyrne::gui::ElementPrototype::Renderer renderer;
  renderer.create = &BarGraphRenderer::init;
  renderer.draw = &BarGraphRenderer::draw;
  return renderer;
}

}  // namespace

void HistoryGraphElement::create(const fyrne::gui::ElementPrototype& prototype, fyrne::gui::detail::GuiEntity) {
  prototype.setRenderer(barGraphRenderer());
  fyrne::gui::detail::connectPropChanged<&BarGraphRenderer::onColorChanged>(prototype, kColorProp);
  // The set handler is given the value itself, where the colour handler reads its prop back.
  // Disconnecting first keeps a repeated run at one connection, so that a value fills one bar.
  auto set = prototype.propSetHandlers(kSampleProp);
  set.disconnect<&BarGraphRenderer::onSampleSet>();
  set.connect<&BarGraphRenderer::onSampleSet>();
}

std::optional<HistoryGraphElement::Bars> HistoryGraphElement::bars(const Element& element) {
  // Looks the state up without creating it, unlike stateOf, so a query leaves the element as it
  // was.
  const auto* state = fyrne::gui::detail::ElementImpl::getState<BarGraphRenderer::State>(element);
  if (state == nullptr) {
    return std::nullopt;
  }
  Bars bars;
  bars.maximum = state->maximum;
  for (std::size_t bar = 0; bar < static_cast<std::size_t>(BarGraphRenderer::kBarCount); ++bar) {
    // The first vertex of a quad is its top left corner at y = -value, so negating it gives the
    // sample back.
    bars.heights.push_back(-state->mesh.vertices[bar * 4].position.y);
  }
  return bars;
}

}  // namespace qeth::app::gui
