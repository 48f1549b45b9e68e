#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fyrne/Attributes.h"
#include "fyrne/EventDispatcher.h"
#include "fyrne/EventListener.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/ModuleInfo.h"
#include "fyrne/StringId.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/gui/DragData.h"
#include "fyrne/gui/GuiEventInfo.h"
#include "fyrne/gui/GuiEventRegistration.h"
#include "fyrne/gui/events/AppQuitEvent.h"
#include "fyrne/gui/events/ErrorEvent.h"
#include "fyrne/gui/events/FocusEvent.h"
#include "fyrne/gui/events/KeyDownEvent.h"
#include "fyrne/gui/events/KeyUpEvent.h"
#include "fyrne/gui/events/MouseClickEvent.h"
#include "fyrne/gui/events/MouseDownEvent.h"
#include "fyrne/gui/events/MouseDragMoveEvent.h"
#include "fyrne/gui/events/MouseDragStartEvent.h"
#include "fyrne/gui/events/MouseMoveEvent.h"
#include "fyrne/gui/events/MouseUpEvent.h"
#include "fyrne/gui/events/ShowKeyboardEvent.h"
#include "fyrne/gui/events/WindowResizeEvent.h"
#include "fyrne/gui/EventSignals.h"
#include "support/ElementTreeFixture.h"
#include "support/GuiTypesFixture.h"
#include "support/TypeDbFixture.h"

namespace fyrne::gui {
namespace {

using namespace events;  // NOLINT(google-build-using-namespace)
using testing::ElementTreeTest;
using testing::GuiModuleTag;
using testing::GuiTypesTest;
using testing::kBoxTag;
using testing::registerGuiTypes;

template <typename E>
E defaultOf() {
  const Any made = typeInfo<E>().functions->factory();
  const E* event = Any::tryGet<E>(&made);
  EXPECT_NE(event, nullptr);
  return event != nullptr ? *event : E{};
}

TEST_F(GuiTypesTest, EventDefaultsComeFromTheFactories) {
  const MouseDownEvent down = defaultOf<MouseDownEvent>();
  EXPECT_EQ(down.button, MouseButton::kNone);
  EXPECT_EQ(down.pos, (gfx::Vector2<float>{0, 0}));
  EXPECT_EQ(down.clickCount, 0);
  EXPECT_EQ(down.phase, EventPhase::kNone);
  EXPECT_EQ(down.current.entity(), detail::kNullEntity);
  EXPECT_EQ(down.target.entity(), detail::kNullEntity);
  EXPECT_EQ(down.handledFlag, nullptr);
  EXPECT_EQ(defaultOf<ErrorEvent>().error.message(), "Unknown error");
  EXPECT_TRUE(defaultOf<ShowKeyboardEvent>().show);
  const WindowResizeEvent resize = defaultOf<WindowResizeEvent>();
  EXPECT_EQ(resize.displayScale, 1.0F);
  EXPECT_EQ(resize.scale, 1.0F);
}

using ::fyrne::testing::fieldNames;

TEST_F(GuiTypesTest, EventFieldsOwnFirstThenTheReadOnlyBase) {
  const TypeInfo& down = typeInfo<MouseDownEvent>();
  EXPECT_EQ(fieldNames(down), (std::vector<std::string_view>{"button", "pos", "mods", "clickCount", "current",
                                                             "target", "phase"}));
  for (std::uint32_t i = 0; i < down.fields.size(); ++i) {
    EXPECT_EQ(down.fields[i]->index, i);
  }
  EXPECT_EQ(down.getField("button").fullName, "gui.events.MouseDownEvent.button");
  EXPECT_EQ(fieldNames(db().findType("gui.events.DocumentLoadEvent")),
            (std::vector<std::string_view>{"current", "target", "phase"}));

  const TypeInfo& drag = typeInfo<MouseDragMoveEvent>();
  EXPECT_EQ(drag.name, "MouseDragEvent");
  EXPECT_EQ(drag.fullName, "gui.events.MouseDragEvent");
  EXPECT_FALSE(db().findType("gui.events.MouseDragMoveEvent").isValid());

  // The base fields: read-only, no comparison, the invalid Any for another event.
  const FieldInfo& target = down.getField("target");
  EXPECT_TRUE(target.isReadOnly);
  EXPECT_EQ(target.functions->setter, nullptr);
  EXPECT_EQ(target.functions->equals, nullptr);
  EXPECT_TRUE(target.functions->getter(Any{MouseUpEvent{}}).empty());
  EXPECT_TRUE(target.functions->getter(Any{}).empty());
  EXPECT_TRUE(target.functions->getter(Any{std::optional<MouseDownEvent>{}}).empty());
  EXPECT_TRUE(target.functions->hasValue(Any{}));

  // Events compare field by field; two differing only in their target are equal.
  detail::GuiRegistry registry;
  MouseDownEvent a;
  a.pos = {3, 4};
  MouseDownEvent b = a;
  b.target = Element(&registry, static_cast<detail::GuiEntity>(5));
  const Any heldA{a};
  const Any heldB{b};
  for (const FieldInfo* field : down.fields) {
    SCOPED_TRACE(field->name);
    if (field->functions->equals != nullptr) {
      EXPECT_TRUE(field->functions->equals(heldA, heldB));
    }
  }
  EXPECT_EQ(down.functions->equals, nullptr);

  // The drag payload travels in an anonymous record.
  const Any data = typeInfo<MouseDragStartEvent>().getField("data").functions->getter(Any{MouseDragStartEvent{}});
  ASSERT_NE(Any::tryGet<DragData>(&data), nullptr);
  EXPECT_TRUE(typeInfo<DragData>().isAnonymous());
}

struct FlagsCase {
  const char* name;
  bool bubbles;
  bool cancelable;
};

TEST_F(GuiTypesTest, EveryEventCarriesItsRecord) {
  const FlagsCase cases[] = {
      {"AppQuitEvent", true, true},
      {"DocumentLoadEvent", false, false},
      {"ChangeEvent", true, true},
      {"ErrorEvent", true, true},
      {"WindowCloseEvent", true, true},
      {"WindowResizeEvent", false, false},
      {"MouseEnterEvent", true, false},
      {"MouseLeaveEvent", true, false},
      {"MouseMoveEvent", true, false},
      {"MouseDownEvent", true, true},
      {"MouseScrollEvent", true, true},
      {"MouseUpEvent", true, true},
      {"MouseClickEvent", true, true},
      {"MouseDoubleClickEvent", true, true},
      {"WarpMouseEvent", true, true},
      {"MouseDragEvent", false, true},
      {"MouseDragStartEvent", true, true},
      {"MouseDragEndEvent", false, false},
      {"MouseDragEnterEvent", true, true},
      {"MouseDragLeaveEvent", true, true},
      {"MouseDragOverEvent", true, true},
      {"MouseDragDropEvent", true, true},
      {"DropEnterEvent", true, true},
      {"DropMoveEvent", true, true},
      {"DropLeaveEvent", true, true},
      {"DropTextEvent", true, true},
      {"DropFileEvent", true, true},
      {"TouchesBeganEvent", true, false},
      {"TouchesMovedEvent", true, false},
      {"TouchesCancelledEvent", true, false},
      {"TouchesEndedEvent", true, false},
      {"KeyDownEvent", true, true},
      {"KeyUpEvent", true, true},
      {"TextInputEvent", true, true},
      {"TextCompositionEvent", true, false},
      {"TextCompositionCancelEvent", true, false},
      {"ShowKeyboardEvent", true, false},
      {"PasteClipboardDataEvent", true, true},
      {"StoreClipboardDataEvent", true, false},
      {"ElementResizeEvent", false, false},
      {"ElementScrollEvent", false, false},
      {"ElementStateChangeEvent", false, false},
      {"ModalElementAppendedEvent", false, false},
      {"ModalElementRemovedEvent", false, false},
      {"FocusEvent", false, false},
      {"BlurEvent", false, false},
      {"FocusInEvent", false, false},
      {"FocusOutEvent", false, false},
      {"ResourceLoadedEvent", true, true},
      {"ResourceUnloadedEvent", true, true},
      {"ResourceLoadErrorEvent", true, true},
      {"TableHeaderChangeEvent", false, false},
      {"ValueChangeEvent", true, true},
  };
  ASSERT_EQ(std::size(cases), 53U);
  for (const FlagsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TypeInfo& type = db().findType(std::string("gui.events.") + c.name);
    ASSERT_TRUE(type.isValid());
    EXPECT_EQ(type.category, TypeCategory::kEvent);
    const std::uint32_t expectedFlags =
        std::string_view(c.name) == "ShowKeyboardEvent" ? 0x3U : static_cast<std::uint32_t>(TypeFlags::kStruct);
    EXPECT_EQ(static_cast<std::uint32_t>(type.flags), expectedFlags);
    const GuiEventInfo& info = findGuiEventInfo(type.functions->factory());
    EXPECT_EQ(info.type, &type);
    EXPECT_EQ(info.bubbles, c.bubbles);
    EXPECT_EQ(info.cancelable, c.cancelable);
    EXPECT_NE(info.dispatch, nullptr);
    EXPECT_NE(info.connect, nullptr);
    EXPECT_NE(info.castErasedToBase, nullptr);
    EXPECT_EQ(info.owner, &ElementType::invalid());
    EXPECT_EQ(type.meta->get(detail::kGuiEventBaseKey.value)->tryConvert<std::string>(), "GuiEvent");
  }
  const Attributes& index =
      typeInfo<MouseDownEvent>().module->meta->findChild(detail::kRegisteredGuiEventsKey.value);
  EXPECT_EQ(index.children().size(), 53U);
  EXPECT_EQ(&findGuiEventInfo(Any{Length{}}), &GuiEventInfo::invalid());
}

using GuiEventRegistrationTest = fyrne::testing::TypeDbTest;

TEST_F(GuiEventRegistrationTest, RegisteringAgainChangesNothing) {
  bindCore();
  db().bindModule<GuiModuleTag>("gui", [](TypeDb& typeDb) {
    registerGuiTypes(typeDb);
    EXPECT_TRUE(GuiDb::registerEvent<MouseDownEvent>("MouseDownEvent", {.bubbles = false, .cancelable = false}));
  });
  const TypeInfo& down = typeInfo<MouseDownEvent>();
  EXPECT_EQ(down.fields.size(), 7U);
  const GuiEventInfo& info = findGuiEventInfo(Any{MouseDownEvent{}});
  EXPECT_EQ(info.type, &down);
  EXPECT_TRUE(info.bubbles);
  EXPECT_TRUE(info.cancelable);
  EXPECT_EQ(down.module->meta->findChild(detail::kRegisteredGuiEventsKey.value).children().size(), 53U);
}

// Logs "<name>:<phase>" for each event it hears and marks the event handled when asked to.
class LoggingListener final : public EventListener<Any> {
public:
  LoggingListener(std::vector<std::string>& log, std::string name, bool handles = false)
      : m_log(log), m_name(std::move(name)), m_handles(handles) {}

  void handle(const Any& event) override {
    const GuiEventInfo& info = findGuiEventInfo(event);
    GuiEvent* base = info.castErasedToBase(&event);
    ASSERT_NE(base, nullptr);
    static const char* const kPhases[] = {"none", "capture", "target", "bubble"};
    m_log.push_back(m_name + ":" + kPhases[static_cast<int>(base->phase)]);
    if (m_handles && base->handledFlag != nullptr) {
      *base->handledFlag = true;
    }
  }

private:
  std::vector<std::string>& m_log;
  std::string m_name;
  bool m_handles;
};

class GuiEventDispatchTest : public ElementTreeTest {
protected:
  void SetUp() override {
    ElementTreeTest::SetUp();
    parent = addChild(root(), kBoxTag, "P");
    child = addChild(parent, kBoxTag, "C");
  }

  // Capture and target/bubble listeners on the root, the parent and the child.
  template <typename E>
  void listenEverywhere(const char* handlingName = nullptr) {
    const TypeInfo& type = typeInfo<E>();
    const std::pair<const char*, Element> elements[] = {{"R", root()}, {"P", parent}, {"C", child}};
    for (const auto& [name, element] : elements) {
      const bool handles = handlingName != nullptr && std::string_view(name) == handlingName;
      listeners.push_back(std::make_unique<LoggingListener>(log, name, handles));
      element.connectCaptureListener(type, listeners.back().get());
      listeners.push_back(std::make_unique<LoggingListener>(log, name, handles));
      findGuiEventInfo(Any{E{}}).connect(element, listeners.back().get());
    }
  }

  Element parent;
  Element child;
  std::vector<std::string> log;
  std::vector<std::unique_ptr<LoggingListener>> listeners;
};

TEST_F(GuiEventDispatchTest, BubblingEventsRunCaptureTargetAndBubble) {
  listenEverywhere<MouseClickEvent>();
  const GuiEventInfo& info = findGuiEventInfo(Any{MouseClickEvent{}});
  EXPECT_EQ(info.dispatch(child, Any{MouseClickEvent{}}), Element());
  EXPECT_EQ(log, (std::vector<std::string>{"R:capture", "P:capture", "C:target", "C:target", "P:bubble", "R:bubble"}));
}

TEST_F(GuiEventDispatchTest, AListenerThatStopsTheEventIsReturned) {
  struct Case {
    const char* stopper;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"P", {"R:capture", "P:capture"}},
      {"C", {"R:capture", "P:capture", "C:target"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stopper);
    log.clear();
    listeners.clear();
    listenEverywhere<MouseClickEvent>(c.stopper);
    const Element stoppedAt = findGuiEventInfo(Any{MouseClickEvent{}}).dispatch(child, Any{MouseClickEvent{}});
    EXPECT_EQ(stoppedAt, std::string_view(c.stopper) == "P" ? parent : child);
    EXPECT_EQ(log, c.log);
  }
}

TEST_F(GuiEventDispatchTest, TargetOnlyAndNotCancelableEvents) {
  listenEverywhere<FocusEvent>("C");
  // Not cancelable: the child's listener cannot stop it; its capture and bubble lists both run.
  EXPECT_EQ(child.dispatchEvent(FocusEvent{}), Element());
  EXPECT_EQ(log, (std::vector<std::string>{"C:target", "C:target"}));

  log.clear();
  listenEverywhere<MouseMoveEvent>("R");
  EXPECT_EQ(child.dispatchEvent(MouseMoveEvent{}), Element());
  EXPECT_EQ(log, (std::vector<std::string>{"R:capture", "P:capture", "C:target", "C:target", "P:bubble", "R:bubble"}));
}

TEST_F(GuiEventDispatchTest, HeldOptionalsAndOtherValues) {
  listenEverywhere<KeyDownEvent>();
  const GuiEventInfo& info = findGuiEventInfo(Any{KeyDownEvent{}});
  info.dispatch(child, Any{std::optional<KeyDownEvent>(KeyDownEvent{})});
  EXPECT_EQ(log, (std::vector<std::string>{"R:capture", "P:capture", "C:target", "C:target", "P:bubble", "R:bubble"}));

  log.clear();
  EXPECT_EQ(info.dispatch(child, Any{std::optional<KeyDownEvent>()}), Element());
  EXPECT_EQ(info.dispatch(child, Any{KeyUpEvent{}}), Element());
  EXPECT_TRUE(log.empty());

  const GuiEventInfo& up = findGuiEventInfo(Any{KeyUpEvent{}});
  const Any down{KeyDownEvent{}};
  EXPECT_EQ(up.castErasedToBase(&down), nullptr);
  EXPECT_NE(info.castErasedToBase(&down), nullptr);
  EXPECT_EQ(info.castErasedToBase(nullptr), nullptr);
}

TEST_F(GuiEventDispatchTest, ConnectNeedsALiveElementAndCreatesTheSignals) {
  const GuiEventInfo& info = findGuiEventInfo(Any{MouseClickEvent{}});
  Element gone = make(kBoxTag, "G");
  registry().destroy(gone.entity());
  LoggingListener unused(log, "G");
  info.connect(gone, &unused);
  EXPECT_FALSE(unused.isConnected());

  Element fresh = addChild(root(), kBoxTag, "F");
  registry().remove<detail::EventSignals>(fresh.entity());
  LoggingListener listener(log, "F");
  info.connect(fresh, &listener);
  EXPECT_TRUE(listener.isConnected());
  EXPECT_TRUE(registry().any_of<detail::EventSignals>(fresh.entity()));

  // Connected through the record, it hears its own element's events, not those of children.
  Element below = addChild(fresh, kBoxTag, "B");
  below.dispatchEvent(MouseClickEvent{});
  EXPECT_EQ(log, (std::vector<std::string>{"F:bubble"}));
}

// Deeper than the path's inline entries: the ancestors spill to the heap.
TEST_F(GuiEventDispatchTest, ADeepChainDispatchesNormally) {
  Element tip = root();
  for (int depth = 0; depth < 200; ++depth) {
    tip = addChild(tip, kBoxTag, "N" + std::to_string(depth));
  }
  LoggingListener top(log, "R");
  root().connectCaptureListener(typeInfo<MouseClickEvent>(), &top);
  LoggingListener bottom(log, "T", true);
  findGuiEventInfo(Any{MouseClickEvent{}}).connect(tip, &bottom);
  EXPECT_EQ(tip.dispatchEvent(MouseClickEvent{}), tip);
  EXPECT_EQ(log, (std::vector<std::string>{"R:capture", "T:target"}));
}

// The GUI module hears quit requests through a handler on the system's event manager.
TEST_F(GuiTypesTest, TheQuitHandlerIsConnectedOnceAndEitherSideMayGoFirst) {
  int calls = 0;
  {
    EventDispatcher manager;
    EventHandler<AppQuitEvent> handler([&calls](const AppQuitEvent&) { ++calls; });
    manager.connect<AppQuitEvent>(&handler);
    manager.connect<AppQuitEvent>(&handler);
    manager.dispatch(Any{AppQuitEvent{}});
    EXPECT_EQ(calls, 1);
  }
  {
    auto manager = std::make_unique<EventDispatcher>();
    EventHandler<AppQuitEvent> handler([&calls](const AppQuitEvent&) { ++calls; });
    manager->connect<AppQuitEvent>(&handler);
    manager.reset();
    EXPECT_FALSE(handler.isConnected());
  }
  {
    EventDispatcher manager;
    auto handler = std::make_unique<EventHandler<AppQuitEvent>>([&calls](const AppQuitEvent&) { ++calls; });
    manager.connect<AppQuitEvent>(handler.get());
    handler.reset();
    manager.dispatch(Any{AppQuitEvent{}});
  }
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace fyrne::gui
