/*
 * Checks how a listener finds the nearest provider of a context above it and when it hears of a
 * change. Attaching a listener writes an entry on the elements between it and the provider, or up
 * to the root if there is none; an entry holds the source found and the dependents directly below.
 * Detaching takes the dependents off again from the bottom up. The tests read the entries through
 * the registry and the notifications through one shared log, which they clear to set a step apart
 * from its set-up.
 */
#include <fyrne/Identifiers.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/Window.h>
#include <fyrne/gui/detail/ElementImpl.h>

#include "registry/ContextSignals.h"
#include "registry/DependencyState.h"
#include "registry/ElementContexts.h"
#include "support/ElementTreeFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fyrne::gui {
namespace {

using detail::GuiEntity;
using testing::ElementTreeTest;
using testing::kBoxTag;

// No C++ type named WindowContext is needed: the tests store plain ints under this id.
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
    // The handler is connected while the element is still loose, so it is the append that looks
    // for a provider and reports one that already exists.
    Element listener = make(kBoxTag, name);
    detail::contextSink(listener, kWindowContext).connect<&ProviderLog::onProvider>(log);
    parent.children().append(listener);
    return listener;
  }
  // The ids of the entries' dependents of the element for the window context; "-" without entry.
  std::string dependentsOf(const Element& element) {
    // An empty result differs from "-": the entry is there but nothing depends on it, as on a path
    // that has been released.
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
  // The first call changes the source from none to P and logs a line; the second finds P already
  // there and logs nothing. The two publish calls below add a line each regardless, which makes
  // three.
  detail::ElementImpl::setContextSource(p, p.entity(), kWindowContext);
  detail::ElementImpl::setContextSource(p, p.entity(), kWindowContext);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"L<-P"}));
  p.publishContextSource(p.entity(), kWindowContext);
  p.publishContextSource(p.entity(), kWindowContext);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"L<-P", "L<-P", "L<-P"}));
  detail::ElementImpl::setContextSource(l, l.entity(), kWindowContext);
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

  // A now answers for what is below it, so it leaves the body's list and the body leaves the
  // root's. Their entries stay behind, empty.
  detail::provideContext(a, kWindowContext, 42);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"L<-A"}));
  EXPECT_EQ(dependentsOf(body), "") << "a provider depends on nothing above it";
  EXPECT_EQ(dependentsOf(root()), "");
  // The entry names the providing element, not the value, so the value is fetched from that
  // element.
  const auto* entry = registry().get<detail::ContextSignals>(l.entity()).find(kWindowContext);
  ASSERT_NE(detail::contextValue<int>(Element{&registry(), entry->source}), nullptr);
  EXPECT_EQ(*detail::contextValue<int>(Element{&registry(), entry->source}), 42);

  // A second listener keeps the shared part of the path when the first leaves.
  Element other = addListener(a, "other");
  EXPECT_EQ(log.lines.back(), "other<-A");
  EXPECT_EQ(dependentsOf(a), "B other");
  // B loses its last dependent and is itself taken off A's list, where the second listener
  // remains.
  b.children().remove(l);
  EXPECT_EQ(dependentsOf(b), "");
  EXPECT_EQ(dependentsOf(a), "other") << "the walk stops where dependents remain";
  a.children().remove(other);
  EXPECT_EQ(dependentsOf(a), "");
  EXPECT_EQ(dependentsOf(root()), "");
}

TEST_F(ContextTest, OverlayRootResolvesThroughItsAnchor) {
  Element anchor = addChild(root(), kBoxTag, "anchor");
  Element overlay = addChild(root(), kBoxTag, "overlay");
  detail::provideContext(root(), kWindowContext, 1);
  detail::provideContext(anchor, kWindowContext, 2);
  // The anchor has to be set before the listener is added, since attaching walks the path. With 1
  // on the root and 2 on the anchor, a walk along the DOM parents would log the root as provider
  // instead.
  registry().emplace<detail::DependencyState>(overlay.entity()).anchor = anchor.entity();
  addListener(overlay, "L");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"L<-anchor"}));
  EXPECT_EQ(dependentsOf(anchor), "overlay");
  EXPECT_EQ(dependentsOf(root()), "-") << "the document root is not on the path";
}

TEST_F(ContextTest, AProviderBelowTakesItsSubtreeOffTheProviderAbove) {
  Element top = addChild(root(), kBoxTag, "top");
  detail::provideContext(top, kWindowContext, 1);
  Element middle = addListener(top, "middle");
  addListener(middle, "L");
  EXPECT_EQ(dependentsOf(top), "middle");
  log.lines.clear();

  detail::provideContext(middle, kWindowContext, 2);
  EXPECT_EQ(dependentsOf(top), "") << "middle no longer depends on top";
  EXPECT_EQ(log.lines, (std::vector<std::string>{"middle<-middle", "L<-middle"}));
}

TEST_F(ContextTest, ProvidingAgainRepublishesTheWholeTree) {
  Element p = addChild(root(), kBoxTag, "P");
  Element mid = addChild(p, kBoxTag, "M");
  addListener(mid, "L1");
  addListener(p, "L2");
  detail::provideContext(p, kWindowContext, 1);
  log.lines.clear();
  detail::provideContext(p, kWindowContext, 1);
  EXPECT_EQ(log.lines.size(), 2u) << "every listener, although nothing changed";
}

TEST_F(ContextTest, ReattachingPublishesOnlyWhereTheProviderChanged) {
  Element first = addChild(root(), kBoxTag, "first");
  Element second = addChild(root(), kBoxTag, "second");
  detail::provideContext(first, kWindowContext, 1);
  detail::provideContext(second, kWindowContext, 2);
  Element subtree = addChild(first, kBoxTag, "sub");
  addListener(subtree, "L1");
  addListener(subtree, "L2");
  log.lines.clear();

  subtree.removeFromParent();
  first.children().append(subtree);
  EXPECT_TRUE(log.lines.empty()) << "the same provider";

  subtree.removeFromParent();
  second.children().append(subtree);
  // L1 and L2 each hear of the new provider; their parent has no handler, and the detach adds no
  // line of its own.
  EXPECT_EQ(log.lines.size(), 2u) << "once per changed entry";
}

TEST_F(ContextTest, AnOwnProviderIsSkippedOnAttachAndDetach) {
  Element outer = addChild(root(), kBoxTag, "outer");
  detail::provideContext(outer, kWindowContext, 1);
  Element self = addListener(root(), "self");
  self.removeFromParent();
  // Provided while loose, so that the attach below meets an element that is already its own
  // source. The log is cleared after this step, so what it holds later can come from attaching
  // alone.
  detail::provideContext(self, kWindowContext, 2);
  log.lines.clear();
  outer.children().append(self);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(dependentsOf(outer), "-") << "not on any path above";
  self.removeFromParent();
  EXPECT_EQ(registry().get<detail::ContextSignals>(self.entity()).find(kWindowContext)->source, self.entity());
}

TEST_F(ContextTest, SetContextStoresTheRegisteredTypesValue) {
  EXPECT_EQ(Element{}.setContext(Window{}).error().message(), "Element is invalid!");
  Element provider = addChild(root(), kBoxTag, "provider");
  Element listener = make(kBoxTag, "L");
  // setContext files the value under the id of its C++ type, so the handler must be connected with
  // that same id.
  detail::contextSink(listener, typeInfo<Window>().id).connect<&ProviderLog::onProvider>(log);
  addChild(provider, kBoxTag, "between").children().append(listener);
  Result<ElementContextWrapper<Window>*> stored = provider.setContext(Window{});
  ASSERT_TRUE(stored.hasValue());
  EXPECT_EQ(*stored, &registry().get<ElementContextWrapper<Window>>(provider.entity()));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"L<-provider"}));
  EXPECT_EQ(listener.findContextElement<Window>(), provider);
  EXPECT_EQ(listener.findContext<Window>(), &(*stored)->value);
  EXPECT_EQ(root().findContext<Window>(), nullptr);

  int changes = 0;
  // The function leaves the Window as it was and the listener hears anyway: modifying republishes
  // without comparing.
  listener.modifyContext<Window>([&](Window&) { ++changes; });
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(log.lines.size(), 2u) << "republished";
}

}  // namespace
}  // namespace fyrne::gui
