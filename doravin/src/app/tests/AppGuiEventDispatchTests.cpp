// The application's GUI events on their way through an element tree: the framework's dispatch
// carries them, and its mends (deep routes, listeners that change the tree, erased events of
// the wrong kind) hold for them too.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/DoravinEvents.h"
#include "fyrne/Any.h"
#include "fyrne/EventDispatcher.h"
#include "fyrne/gui/Element.h"
#include "fyrne/gui/GuiEventInfo.h"
#include "dom/Dom.h"
#include "fyrne/gui/NativeElementKind.h"
#include "support/AppTypesFixture.h"
#include "support/ElementTreeFixture.h"
#include "support/ListenerCalls.h"

namespace qeth::app::gui {
namespace {

using fyrne::Any;
using fyrne::gui::Element;
using fyrne::gui::EventPhase;
using fyrne::gui::events::GuiEvent;
using fyrne::gui::testing::Call;
using fyrne::gui::testing::Recorder;
using namespace DoravinEvents;  // NOLINT(google-build-using-namespace)

// ASSERT_NE returns from this function alone, which is enough to keep a null flag from being
// written through. The flag is reached by pointer, so a listener can mark the dispatch as handled
// although the event it is given is a copy.
void markHandled(GuiEvent& event) {
  ASSERT_NE(event.handledFlag, nullptr) << "the application's events can be handled";
  *event.handledFlag = true;
}

// The application's types on a window-less DOM: root > view > list > button.
class AppGuiEventDispatchTest : public testing::AppTypesTest {
protected:
  // The order matters: the base fixture comes first, the test element types are registered before
  // the DOM is made, and root() needs m_dom. Each add() then hangs one level deeper, which gives
  // the path button, list, view, root that a bubbling event climbs.
  void SetUp() override {
    AppTypesTest::SetUp();
    fyrne::gui::testing::registerTestElementTypes();
    m_dom = std::make_unique<fyrne::gui::detail::Dom>(nullptr);
    view = add(root(), "view");
    list = add(view, "list");
    button = add(list, "button");
  }
  // The recorders go first, while the elements they are connected to still exist. The DOM follows,
  // and the base fixture, which was set up first, is torn down last.
  void TearDown() override {
    recorders.clear();
    m_dom.reset();
    AppTypesTest::TearDown();
  }

  Element root() { return m_dom->root(); }
  fyrne::gui::detail::GuiRegistry& registry() { return m_dom->registry(); }

  // Creates the element in the DOM's registry, stores the name as its "id" prop and then appends
  // it after the parent's present children. The returned Element is a handle; the registry holds
  // the entity itself.
  Element add(const Element& parent, const std::string& name) {
    Element element = Element::create(&registry(), fyrne::gui::testing::kBoxTag);
    element.registry()->get_or_emplace<fyrne::gui::detail::PropDict>(element.entity())
        .set(static_cast<fyrne::gui::PropId>(fyrne::StringId{"id"}.value), Any(name));
    parent.children().append(element);
    return element;
  }

  // Connects a new recorder for E to the element's capture list or target-and-bubble list.
  template <typename E>
  Recorder& listen(const Element& element, bool capture, std::string name, std::function<void(GuiEvent&)> then = {}) {
    // The listener lists are given a raw pointer. Each recorder has its own allocation, so that
    // pointer stays good when the vector grows and moves its unique_ptrs.
    recorders.push_back(std::make_unique<Recorder>(calls, std::move(name), std::move(then)));
    if (capture) {
      fyrne::gui::detail::ElementImpl::ensureListenerList(element, true)->connect<E>(recorders.back().get());
    } else {
      fyrne::gui::detail::guiEventInfo<E>().connect(element, recorders.back().get());
    }
    return *recorders.back();
  }

  Element view;
  Element list;
  Element button;
  // One log shared by the recorders, so its order is the order in which listeners ran across the
  // whole tree, not per element.
  std::vector<Call> calls;
  // Owns the listeners. Destroying an entry also ends its connection: the cases below clear this
  // vector between dispatches and expect no call from an earlier case.
  std::vector<std::unique_ptr<Recorder>> recorders;

private:
  std::unique_ptr<fyrne::gui::detail::Dom> m_dom;
};

TEST_F(AppGuiEventDispatchTest, RequestsTravelToTheirListeners) {
  using Calls = std::vector<Call>;
  // The members are functions, not values, because the table is built before any listener is
  // connected: connect must run after the previous case has been cleared away, and expected and
  // result are asked for after the dispatch.
  struct Case {
    const char* label;
    std::function<void()> connect;  // the listeners of the case, for the event type E
    std::function<Calls()> expected;
    std::function<Element()> result;
  };
  // A template lambda, since the listeners have to be connected for the very event type that is
  // sent. The whole table therefore runs once for each event passed in below.
  const auto run = [&]<typename E>(E event) {
    SCOPED_TRACE(fyrne::typeInfo<E>().name);
    const Case cases[] = {
        {"no listeners", [] {}, [] { return Calls{}; }, [] { return Element(); }},
        {"parent and root; the parent handles",
         [&] {
           listen<E>(root(), false, "root");
           listen<E>(list, false, "list", &markHandled);
         },
         [&] { return Calls{{"list", EventPhase::kBubble, list, button}}; }, [&] { return list; }},
        {"parent and root; none handles",
         [&] {
           listen<E>(root(), false, "root");
           listen<E>(list, false, "list");
         },
         [&] {
           return Calls{{"list", EventPhase::kBubble, list, button}, {"root", EventPhase::kBubble, root(), button}};
         },
         [] { return Element(); }},
        {"two on one element: the later runs first, the other still runs",
         [&] {
           listen<E>(root(), false, "root");
           listen<E>(view, false, "earlier");
           listen<E>(view, false, "later", &markHandled);
         },
         [&] {
           return Calls{{"later", EventPhase::kBubble, view, button}, {"earlier", EventPhase::kBubble, view, button}};
         },
         [&] { return view; }},
        {"the root's capture listener runs before the target's",
         [&] {
           listen<E>(button, false, "button");
           listen<E>(root(), true, "root capture");
         },
         [&] {
           return Calls{{"root capture", EventPhase::kCapture, root(), button},
                        {"button", EventPhase::kTarget, button, button}};
         },
         [] { return Element(); }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label);
      // Listeners of the previous case go before the log is emptied and the new ones are
      // connected; otherwise they would add calls to this case.
      recorders.clear();
      calls.clear();
      c.connect();
      const E before = event;
      // dispatchEvent returns the element whose listener handled the event, or a null Element if
      // none did. In the second case list handles it, so the result is list and root is never
      // called.
      EXPECT_EQ(button.dispatchEvent(event), c.result());
      EXPECT_EQ(calls, c.expected());
      // The caller's event is unchanged; the listeners saw a copy.
      EXPECT_EQ(event.current, before.current);
      EXPECT_EQ(event.target, before.target);
      EXPECT_EQ(event.phase, EventPhase::kNone);
      EXPECT_EQ(event.handledFlag, nullptr);
    }
  };
  DownloadProductEvent download;
  download.version.emplace().version.versionStr = "2.1.0";
  run(download);
  OpenAssetBrowserEvent browse;
  browse.versionId = 7;
  run(browse);
  run(RequestLogoutEvent{});
  EXPECT_EQ(download.version->version.versionStr, "2.1.0");
}

TEST_F(AppGuiEventDispatchTest, AChainOfTwoHundredListenersHearsOneDispatch) {
  // The chain hangs below button, outermost element first. The dispatch starts at chain[199], so
  // calls[0] must come from chain[199] and calls[199] from chain[0]; the four elements above have
  // no listeners and add no calls.
  std::vector<Element> chain;
  Element tip = button;
  for (int level = 0; level < 200; ++level) {
    tip = add(tip, "n" + std::to_string(level));
    chain.push_back(tip);
    listen<DownloadProductEvent>(tip, false, "n" + std::to_string(level));
  }
  EXPECT_EQ(chain.back().dispatchEvent(DownloadProductEvent{}), Element());
  ASSERT_EQ(calls.size(), 200U);
  // The first call is in the target phase because the dispatch starts at the tip, which has a
  // listener of its own.
  EXPECT_EQ(calls.front().phase, EventPhase::kTarget);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].current, chain[chain.size() - 1 - i]) << i;
  }
}

// The address sanitizer build runs this one too: nothing freed may be reached.
TEST_F(AppGuiEventDispatchTest, AListenerRemovingTheNextAndDestroyingAnAncestor) {
  listen<AssetSelectEvent>(root(), false, "root");
  listen<AssetSelectEvent>(view, false, "view");
  listen<AssetSelectEvent>(list, false, "next");
  Recorder* next = recorders.back().get();
  // Connected after "next" on the same element, so it runs before it. That order is what lets it
  // remove a listener the dispatch has yet to reach.
  listen<AssetSelectEvent>(list, false, "remover", [&](GuiEvent&) {
    for (auto& recorder : recorders) {
      if (recorder.get() == next) {
        // Resetting the slot, instead of erasing it, keeps the vector's size and so the running
        // loop valid. A null entry stays behind.
        recorder.reset();
      }
    }
    // view lies between list and root on the event's way. Its listener must stay silent once the
    // entity is gone, yet the dispatch has to go on to root.
    registry().destroy(view.entity());
  });
  EXPECT_EQ(button.dispatchEvent(AssetSelectEvent{}), Element());
  EXPECT_EQ(calls, (std::vector<Call>{{"remover", EventPhase::kBubble, list, button},
                                     {"root", EventPhase::kBubble, root(), button}}));
}

TEST_F(AppGuiEventDispatchTest, ErasedDispatchOfNoEventReachesNoListener) {
  listen<UpdateProductEvent>(list, false, "list", &markHandled);
  const fyrne::gui::GuiEventInfo& info = fyrne::gui::detail::guiEventInfo<UpdateProductEvent>();
  // Starts as a real element, so the null Element expected below has to come from the dispatch and
  // not from the initial value.
  Element result = root();
  EXPECT_NO_THROW(result = info.dispatch(button, Any(std::optional<UpdateProductEvent>{})));
  EXPECT_EQ(result, Element());
  // A different event type than the one info stands for. It is turned away with a null Element,
  // without an exception and without a cast to the wrong type.
  EXPECT_NO_THROW(result = info.dispatch(button, Any(RequestLogoutEvent{})));
  EXPECT_EQ(result, Element());
  EXPECT_TRUE(calls.empty());

  // An engaged optional is dispatched as its event.
  EXPECT_EQ(info.dispatch(button, Any(std::optional<UpdateProductEvent>(UpdateProductEvent{}))), list);
  EXPECT_EQ(calls.size(), 1U);

  // An element no longer in its registry runs nothing.
  calls.clear();
  // A copy of the handle, which outlives the entity destroyed next. list and its handling listener
  // are still there, so the empty log shows that the stale start element alone stops the dispatch.
  const Element gone = button;
  registry().destroy(button.entity());
  EXPECT_EQ(info.dispatch(gone, Any(UpdateProductEvent{})), Element());
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace qeth::app::gui
