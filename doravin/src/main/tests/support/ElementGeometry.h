#pragma once

#include <gtest/gtest.h>

#include <SDL3/SDL_video.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fyrne/gfx/Rect.h"
#include "fyrne/gui/Element.h"
#include "fyrne/gui/GuiEnums.h"
#include <fyrne/gui/PropNames.h>
#include <fyrne/gui/TransformState.h>
#include "support/ProgramDriver.h"

namespace qeth::program::testing {

// What of the displayed elements shows where: their boxes in window coordinates cut by every
// ancestor that clips its children, and the check that sibling boxes never cross.
class ElementGeometry {
public:
  using Rect = fyrne::gfx::Rect<float>;
  using Element = fyrne::gui::Element;

  // The part of a box inside `clip`; empty (zero size) when they do not meet.
  static Rect intersect(const Rect& a, const Rect& b) {
    const float left = std::max(a.xy.x, b.xy.x);
    const float top = std::max(a.xy.y, b.xy.y);
    const float right = std::min(a.xy.x + a.wh.x, b.xy.x + b.wh.x);
    const float bottom = std::min(a.xy.y + a.wh.y, b.xy.y + b.wh.y);
    return {{left, top}, {std::max(right - left, 0.0f), std::max(bottom - top, 0.0f)}};
  }
  // Whether `inner` lies inside `outer`, allowing half a pixel of rounding.
  static bool inside(const Rect& inner, const Rect& outer) {
    constexpr float kSlack = 0.5f;
    return inner.xy.x >= outer.xy.x - kSlack && inner.xy.y >= outer.xy.y - kSlack &&
           inner.xy.x + inner.wh.x <= outer.xy.x + outer.wh.x + kSlack &&
           inner.xy.y + inner.wh.y <= outer.xy.y + outer.wh.y + kSlack;
  }
  static bool empty(const Rect& r) { return r.wh.x < 1.0f || r.wh.y < 1.0f; }
  static std::string describe(const Rect& r) {
    return "(" + std::to_string(static_cast<int>(r.xy.x)) + ", " + std::to_string(static_cast<int>(r.xy.y)) + ", " +
           std::to_string(static_cast<int>(r.wh.x)) + " x " + std::to_string(static_cast<int>(r.wh.y)) + ")";
  }
  static std::string describe(const Element& element) {
    std::string name = std::string(element.tag());
    if (element.hasId()) {
      name += "#" + element.id();
    }
    if (const std::string text = ProgramDriver::text(element); !text.empty()) {
      name += " \"" + text.substr(0, 40) + "\"";
    }
    return name;
  }

  // Calls `visit(element, visible)` for `from` and every displayed element below it, `visible`
  // being its box cut by the clipping ancestors (and by `clip`).
  static void visitVisible(const Element& from, const Rect& clip,
                           const std::function<void(const Element&, const Rect&)>& visit) {
    if (!from.isValid() || !from.displayed()) {
      return;
    }
    const Rect visible = intersect(ProgramDriver::rect(from), clip);
    visit(from, visible);
    const Rect inner = from.getTransform().clipsChildren ? visible : clip;
    for (const Element child : from.domChildren()) {
      visitVisible(child, inner, visit);
    }
  }

  // The element's visible box inside the window of `windowSize`; none when it does not show.
  static std::optional<Rect> visibleRect(const ProgramDriver& driver, const Element& element, const Rect& window) {
    std::optional<Rect> found;
    visitVisible(driver.root(), window, [&](const Element& at, const Rect& visible) {
      if (at == element) {
        found = visible;
      }
    });
    return found;
  }

  // Every pair of displayed siblings in the flow (absolutely placed elements lie over others on
  // purpose) whose visible boxes cross by more than a pixel each way, one line a pair.
  static std::vector<std::string> crossingSiblings(const ProgramDriver& driver, const Rect& window) {
    using fyrne::gui::detail::kProp;
    std::unordered_map<std::uint64_t, Rect> visibleOf;
    visitVisible(driver.root(), window, [&](const Element& at, const Rect& visible) { visibleOf[at.hash()] = visible; });
    std::vector<std::string> found;
    ProgramDriver::visitDisplayed(driver.root(), [&](const Element& parent) {
      std::vector<std::pair<Element, Rect>> boxes;
      for (const Element child : parent.domChildren()) {
        const auto visible = visibleOf.find(child.hash());
        if (visible == visibleOf.end() || empty(visible->second) ||
            ProgramDriver::prop<fyrne::gui::Position>(child, kProp<"position">) == fyrne::gui::Position::kAbsolute) {
          continue;
        }
        boxes.emplace_back(child, visible->second);
      }
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
          const Rect common = intersect(boxes[i].second, boxes[j].second);
          if (common.wh.x > 1.0f && common.wh.y > 1.0f) {
            found.push_back(describe(boxes[i].first) + " " + describe(boxes[i].second) + " crosses " +
                            describe(boxes[j].first) + " " + describe(boxes[j].second) + " in " + describe(parent));
          }
        }
      }
    });
    return found;
  }

  // The nearest scroll box around the element (what the wheel over it scrolls); invalid when none.
  static Element scrollBoxAround(const Element& element) {
    Element at = element;
    while (at.isValid() && at.tag() != "scrollbox") {
      at = at.parent();
    }
    return at;
  }

  // The main window's own rectangle as SDL reports its size.
  static Rect windowRect(const ProgramDriver& driver) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(driver.sdlWindow(), &width, &height);
    return {{0, 0}, {static_cast<float>(width), static_cast<float>(height)}};
  }

  // The open settings panel's height in the window: its own 272 points, or what the window leaves
  // it between the top bar (48) and the status bar (30) above the content's minimum (204).
  static float openSettingsHeight(const ProgramDriver& driver) {
    return std::min(272.0f, windowRect(driver).wh.y - 48.0f - 30.0f - 204.0f);
  }

  // No displayed element's visible box crosses a sibling's: a failure names the first crossings.
  static void expectNoCrossing(const ProgramDriver& driver) {
    const std::vector<std::string> crossing = crossingSiblings(driver, windowRect(driver));
    EXPECT_TRUE(crossing.empty()) << crossing.size() << " crossings, the first:\n"
                                  << ::testing::PrintToString(std::vector<std::string>(
                                         crossing.begin(), crossing.begin() + std::min<std::size_t>(crossing.size(), 8)));
  }
};

}  // namespace qeth::program::testing
