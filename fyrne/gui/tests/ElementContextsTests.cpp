#include <fyrne/Identifiers.h>
#include <fyrne/gui/Element.h>

#include "fyrne/gui/detail/ContextSignals.h"
#include "fyrne/gui/detail/DependencyState.h"
#include "fyrne/gui/detail/ElementContexts.h"
#include "support/ElementTreeFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fyrne::gui {
namespace {

using detail::GuiEntity;
using testing::ElementTreeTest;
using testing::kBoxTag;

const TypeId kWindowContext = makeTypeId("test", "WindowContext");

// Provider changes a listener heard, a line "listener<-provider" each.
struct ProviderLog {
  std::vector<std::string> lines;
  void onProvider(Element element, Element provider) { lines.push_back(element.id() + "<-" + provider.id()); }
};

class ContextTest : public ElementTreeTest {
protected:
  // A new element listening for the window context, appended to `parent`.
  Element addListener(const Element& parent, const std::string& name) {
    Element listener = make(kBoxTag, name);
    detail::contextSink(listener, kWindowContext).connect<&ProviderLog::onProvider>(log);
    parent.children().append(listener);
    return listener;
  }
  // The ids of the entries' dependents of the element for the window context; "-" without entry.
  std::string dependentsOf(const Element& element) {
    const auto* signals = registry().try_get<detail::ContextSignals>(element.entity());
    const auto* entry = signals != nullptr ? signals->find(kWindowContext) : nullptr;
    if (entry == nullptr) {
      return "-";
    }
    std::string ids;
    for (GuiEntity dependent : entry->dependents) {
      ids += (ids.empty() ? "" : " ") + Element{&registry(), dependent}.id();
    }
    return ids;
  }

  ProviderLog log;
};

TEST_F(ContextTest, SetRunsHandlersOnlyOnChangeAndPublishAlways) {
  Element p = addChild(root(), kBoxTag, "P");
  Element l = addListener(p, "L");
  EXPECT_TRUE(log.lines.empty()) << "nothing provides the context yet";
  p.setContextSource(p.entity(), kWindowContext);
  p.setContextSource(p.entity(), kWindowContext);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"L<-P"}));
  p.publishContextSource(p.entity(), kWindowContext);
  p.publishContextSource(p.entity(), kWindowContext);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"L<-P", "L<-P", "L<-P"}));
  l.setContextSource(l.entity(), kWindowContext);
  EXPECT_EQ(log.lines.back(), "L<-L");
}

TEST_F(ContextTest, PathIsRegisteredWithoutProviderAndReleasedOnDetach) {
  Element a = addChild(root(), kBoxTag, "A");
  Element b = addChild(a, kBoxTag, "B");
  Element l = addListener(b, "L");
  EXPECT_EQ(dependentsOf(b), "L");
  EXPECT_EQ(dependentsOf(a), "B");
  const Element body = root().domChildren().front();
  EXPECT_EQ(dependentsOf(body), "A");
  EXPECT_EQ(dependentsOf(root()), "#body") << "the path follows the DOM parents";

  detail::provideContext(a, kWindowContext, 42);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"L<-A"}));
  const auto* entry = registry().get<detail::ContextSignals>(l.entity()).find(kWindowContext);
  ASSERT_NE(detail::contextValue<int>(Element{&registry(), entry->source}), nullptr);
  EXPECT_EQ(*detail::contextValue<int>(Element{&registry(), entry->source}), 42);

  // A second listener keeps the shared part of the path when the first leaves.
  Element other = addListener(a, "other");
  EXPECT_EQ(log.lines.back(), "other<-A");
  EXPECT_EQ(dependentsOf(a), "B other");
  b.children().remove(l);
  EXPECT_EQ(dependentsOf(b), "");
  EXPECT_EQ(dependentsOf(a), "other");
  EXPECT_EQ(dependentsOf(body), "A") << "the walk stops where dependents remain";
  EXPECT_EQ(dependentsOf(root()), "#body");
  a.children().remove(other);
  EXPECT_EQ(dependentsOf(a), "");
  EXPECT_EQ(dependentsOf(root()), "");
}

TEST_F(ContextTest, OverlayRootResolvesThroughItsAnchor) {
  Element anchor = addChild(root(), kBoxTag, "anchor");
  Element overlay = addChild(root(), kBoxTag, "overlay");
  detail::provideContext(root(), kWindowContext, 1);
  detail::provideContext(anchor, kWindowContext, 2);
  registry().emplace<detail::DependencyState>(overlay.entity()).anchor = anchor.entity();
  addListener(overlay, "L");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"L<-anchor"}));
  EXPECT_EQ(dependentsOf(anchor), "overlay");
  EXPECT_EQ(dependentsOf(root()), "-") << "the document root is not on the path";
}

}  // namespace
}  // namespace fyrne::gui
