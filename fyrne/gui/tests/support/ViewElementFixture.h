#pragma once

#include <fyrne/StringId.h>
#include <fyrne/System.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/Length.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "dom/Dom.h"
#include "support/GuiActionFixture.h"
#include "support/RecordingGuiBackend.h"

namespace fyrne::gui::testing {

template <StringId Name>
constexpr auto kViewProp = static_cast<PropId>(Name.value);
template <StringId Name>
constexpr auto kViewTag = static_cast<TagId>(Name.value);

// A DOM over the no-op render context on the started GUI module (the framework's element
// kinds), with the System's main storage; `bindModels` registers the test's model types
// before the System starts.
class ViewElementTest : public GuiModuleTest {
protected:
  void startGui(const std::function<void()>& bindModels = {}) {
    if (bindModels) {
      bindModels();
    }
    ASSERT_NE(loadGui(backend), nullptr);
    ASSERT_TRUE(host().system().start());
    dom = std::make_unique<detail::Dom>(host().system().context());
    dom->setViewport({400, 300}, 1.0f);
  }
  void TearDown() override {
    dom.reset();
    GuiModuleTest::TearDown();
  }

  Element body() const { return dom->root().children().target(); }

  // An element of `tag` appended under `parent`.
  Element add(const Element& parent, TagId tag) {
    Element element = Element::create(&dom->registry(), tag);
    parent.children().append(element);
    return element;
  }
  // A plain element of the given height (and width when not 0) under `parent`.
  Element addItem(const Element& parent, float height, float width = 0) {
    Element item = add(parent, kViewTag<"element">);
    item.setHeight(Length{height, Length::Unit::kPoints});
    if (width != 0) {
      item.setWidth(Length{width, Length::Unit::kPoints});
    }
    return item;
  }

  static bool displayed(const Element& element) {
    return element.getProp(kViewProp<"display">).tryConvert<Display>().value_or(Display::kFlex) == Display::kFlex;
  }
  // The indices of the displayed children of `parent`.
  static std::vector<int> displayedIndices(const Element& parent) {
    std::vector<int> shown;
    int index = 0;
    for (const Element& child : parent.children()) {
      if (displayed(child)) {
        shown.push_back(index);
      }
      ++index;
    }
    return shown;
  }

  RecordingGuiBackend backend;
  std::unique_ptr<detail::Dom> dom;
};

}  // namespace fyrne::gui::testing
