/*
 * Checks the type database records that binding the GUI module creates for its events: ids, names,
 * flags, fields, factories and accessors, and the array types that go with them. The main fixture
 * binds the core types and then the module into a fresh database, and the tests read the records
 * through typeInfo, the database lookups or the raw function tables. Other tests register events
 * by hand to see how ids depend on the module and what a repeated registration does. The last ones
 * send AppQuitEvent through the system's event manager. Several tests compare addresses, because a
 * record must be the same object however it is found.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "fyrne/Array.h"
#include "fyrne/EventListener.h"
#include "fyrne/EventManager.h"
#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/ModuleInfo.h"
#include "fyrne/Path.h"
#include "fyrne/System.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/detail/ConversionIndex.h"
#include "fyrne/gui/Element.h"
#include "fyrne/gui/GuiDb.h"
#include "fyrne/gui/GuiEnums.h"
#include "fyrne/gui/GuiEventInfo.h"
#include "fyrne/gui/GuiEventRegistration.h"
#include "fyrne/gui/GuiModule.h"
#include "fyrne/gui/TouchPoint.h"
#include "fyrne/gui/events/AppQuitEvent.h"
#include "fyrne/gui/events/AppStartEvent.h"
#include "fyrne/gui/events/ChangeEvent.h"
#include "fyrne/gui/events/DropTextEvent.h"
#include "fyrne/gui/events/ErrorEvent.h"
#include "fyrne/gui/events/MouseDownEvent.h"
#include "fyrne/gui/events/MouseDragMoveEvent.h"
#include "fyrne/gui/events/MouseUpEvent.h"
#include "fyrne/gui/events/PasteClipboardDataEvent.h"
#include "fyrne/gui/events/ResourceLoadErrorEvent.h"
#include "fyrne/gui/events/ShowKeyboardEvent.h"
#include "fyrne/gui/events/StoreClipboardDataEvent.h"
#include "fyrne/gui/events/TouchesBeganEvent.h"
#include "fyrne/gui/events/TouchesCancelledEvent.h"
#include "fyrne/gui/events/TouchesEndedEvent.h"
#include "fyrne/gui/events/TouchesMovedEvent.h"
#include "fyrne/gui/events/WindowResizeEvent.h"
#include "support/TestHost.h"
#include "support/TypeDbFixture.h"

namespace fyrne::gui {
namespace {

using namespace events;  // NOLINT(google-build-using-namespace)

// Whether a table of function pointers holds exactly the entries of `kept` and nothing else.
template <typename Table>
bool holdsOnly(const Table& table, const Table& kept) {
  // memcmp also compares padding bytes, whose content is unspecified. The assertion rules out
  // padding, so equal bytes mean equal entries.
  static_assert(std::has_unique_object_representations_v<Table>, "a table of function pointers only");
  return std::memcmp(&table, &kept, sizeof(Table)) == 0;
}

// Starts from a default table, copies in the two permitted entries and compares the whole. Any
// further entry that is set in f makes the bytes differ. The null checks come on top, because a
// missing factory would be copied as null and still match.
bool typeHoldsOnlyFactoryAndHasValue(const TypeFunctions& f) {
  TypeFunctions kept;
  kept.factory = f.factory;
  kept.hasValue = f.hasValue;
  return f.factory != nullptr && f.hasValue != nullptr && holdsOnly(f, kept);
}

// Works as for types, with the getter as the permitted entry. A field whose table held a setter
// would fail here.
bool fieldHoldsOnlyGetterAndHasValue(const FieldFunctions& f) {
  FieldFunctions kept;
  kept.getter = f.getter;
  kept.hasValue = f.hasValue;
  return f.getter != nullptr && f.hasValue != nullptr && holdsOnly(f, kept);
}

// Checks both that the Any is empty and that its type is the one invalid record, compared by
// address.
bool isInvalidAny(const Any& value) { return value.empty() && &value.type() == &TypeInfo::invalid(); }

// A fresh type database with the core types and the real GUI module's bind step.
class GuiEventRecordsTest : public fyrne::testing::TypeDbTest {
protected:
  void SetUp() override {
    TypeDbTest::SetUp();
    bindCore();
    System::bindModule<GuiModule>();
  }

  // The 53 GUI events in registration order (the module lists AppStartEvent first).
  static std::vector<const TypeInfo*> guiEvents() {
    // The first listed event is AppStartEvent, which is checked and then left out. Index 0 of the
    // result is therefore AppQuitEvent, and an event's index is its number in kEventListing minus
    // one.
    const std::vector<const TypeInfo*>& listed = db().getModule(GuiModule::kId)->events;
    EXPECT_EQ(listed.front(), &typeInfo<AppStartEvent>());
    return {listed.begin() + 1, listed.end()};
  }
};

// A line holds position, name, id, full name and flags, followed by the field names in order. The
// text starts right after the opening parenthesis and ends with a line break, because the test
// builds it that way; a blank first line or a missing last break would fail the comparison.
constexpr std::string_view kEventListing =
    R"( 1 AppQuitEvent 0xe446c9cf gui.events.AppQuitEvent 0x2 current target phase
 2 DocumentLoadEvent 0x9e4a432a gui.events.DocumentLoadEvent 0x2 current target phase
 3 ChangeEvent 0xe4d0ebdd gui.events.ChangeEvent 0x2 current target phase
 4 ErrorEvent 0x687b52d1 gui.events.ErrorEvent 0x2 current target phase
 5 MouseEnterEvent 0xcd67bbf0 gui.events.MouseEnterEvent 0x2 pos mods current target phase
 6 MouseLeaveEvent 0x542d4857 gui.events.MouseLeaveEvent 0x2 pos mods current target phase
 7 MouseMoveEvent 0x6dd19a99 gui.events.MouseMoveEvent 0x2 pos delta current target phase
 8 MouseDownEvent 0x162c17d2 gui.events.MouseDownEvent 0x2 button pos mods clickCount current target phase
 9 MouseScrollEvent 0xdd2a8bdd gui.events.MouseScrollEvent 0x2 pos delta mods current target phase
10 MouseUpEvent 0xe5c27fa1 gui.events.MouseUpEvent 0x2 button pos mods current target phase
11 MouseClickEvent 0xaeae1bfa gui.events.MouseClickEvent 0x2 button pos mods current target phase
12 MouseDoubleClickEvent 0xe1824f2f gui.events.MouseDoubleClickEvent 0x2 button pos mods current target phase
13 DropEnterEvent 0xe4a2408c gui.events.DropEnterEvent 0x2 current target phase
14 DropMoveEvent 0xfc55b91d gui.events.DropMoveEvent 0x2 current target phase
15 DropLeaveEvent 0x6d4ac053 gui.events.DropLeaveEvent 0x2 current target phase
16 DropTextEvent 0x8b9671e3 gui.events.DropTextEvent 0x2 current target phase
17 DropFileEvent 0x42118b9c gui.events.DropFileEvent 0x2 current target phase
18 TouchesBeganEvent 0x4051f2ad gui.events.TouchesBeganEvent 0x2 current target phase
19 TouchesMovedEvent 0xd1d7f44b gui.events.TouchesMovedEvent 0x2 current target phase
20 TouchesCancelledEvent 0x1943c0ef gui.events.TouchesCancelledEvent 0x2 current target phase
21 TouchesEndedEvent 0x626bf1ea gui.events.TouchesEndedEvent 0x2 current target phase
22 MouseDragEvent 0xaa773ec0 gui.events.MouseDragEvent 0x2 pos delta offset mods mode data current target phase
23 MouseDragStartEvent 0xd3de9c5c gui.events.MouseDragStartEvent 0x2 pos button mods data current target phase
24 MouseDragEndEvent 0xbafd99f7 gui.events.MouseDragEndEvent 0x2 pos offset mods mode data wasCanceled current target phase
25 MouseDragEnterEvent 0x549cdf8a gui.events.MouseDragEnterEvent 0x2 pos mods data current target phase
26 MouseDragLeaveEvent 0x00424915 gui.events.MouseDragLeaveEvent 0x2 pos mods data current target phase
27 MouseDragOverEvent 0x3dc15bce gui.events.MouseDragOverEvent 0x2 pos mods data current target phase
28 MouseDragDropEvent 0x4dbdaeef gui.events.MouseDragDropEvent 0x2 pos mods data current target phase
29 WarpMouseEvent 0x3c467d1c gui.events.WarpMouseEvent 0x2 current target phase
30 KeyDownEvent 0xb95bf3d6 gui.events.KeyDownEvent 0x2 keyCode mods current target phase
31 KeyUpEvent 0x0b25705d gui.events.KeyUpEvent 0x2 keyCode mods current target phase
32 TextInputEvent 0xb10fc608 gui.events.TextInputEvent 0x2 current target phase
33 TextCompositionEvent 0xfa773772 gui.events.TextCompositionEvent 0x2 current target phase
34 TextCompositionCancelEvent 0x9b08ed34 gui.events.TextCompositionCancelEvent 0x2 current target phase
35 WindowResizeEvent 0x24f64889 gui.events.WindowResizeEvent 0x2 current target phase
36 ElementResizeEvent 0xedc61243 gui.events.ElementResizeEvent 0x2 size overflow current target phase
37 ElementScrollEvent 0x9277515c gui.events.ElementScrollEvent 0x2 childOffset current target phase
38 ElementStateChangeEvent 0x613f4a16 gui.events.ElementStateChangeEvent 0x2 current target phase
39 ModalElementAppendedEvent 0xc745b98f gui.events.ModalElementAppendedEvent 0x2 modalElement current target phase
40 ModalElementRemovedEvent 0x7ce570f8 gui.events.ModalElementRemovedEvent 0x2 modalElement current target phase
41 FocusEvent 0xd5c4e4f7 gui.events.FocusEvent 0x2 current target phase
42 BlurEvent 0xf1ee8b22 gui.events.BlurEvent 0x2 current target phase
43 FocusInEvent 0xe1e2fb22 gui.events.FocusInEvent 0x2 current target phase
44 FocusOutEvent 0x50739575 gui.events.FocusOutEvent 0x2 current target phase
45 WindowCloseEvent 0x68957453 gui.events.WindowCloseEvent 0x2 current target phase
46 ResourceLoadedEvent 0x8522fcba gui.events.ResourceLoadedEvent 0x2 current target phase
47 ResourceUnloadedEvent 0x5c7900df gui.events.ResourceUnloadedEvent 0x2 current target phase
48 ResourceLoadErrorEvent 0x32b4d2dd gui.events.ResourceLoadErrorEvent 0x2 error current target phase
49 TableHeaderChangeEvent 0x3d385fe8 gui.events.TableHeaderChangeEvent 0x2 current target phase
50 ValueChangeEvent 0xdff132d8 gui.events.ValueChangeEvent 0x2 current target phase
51 PasteClipboardDataEvent 0x486d67d0 gui.events.PasteClipboardDataEvent 0x2 data mousePos keyMods current target phase
52 StoreClipboardDataEvent 0xeb7eb33e gui.events.StoreClipboardDataEvent 0x2 data current target phase
53 ShowKeyboardEvent 0x086f89c9 gui.events.ShowKeyboardEvent 0x3 current target phase
)";

// The listing is compared as text, so a changed id, name, flag or field order shows in the diff.
TEST_F(GuiEventRecordsTest, TheEventRecordsInRegistrationOrder) {
  const std::vector<const TypeInfo*> events = guiEvents();
  std::string listing;
  int position = 0;
  for (const TypeInfo* type : events) {
    // Position is padded to two columns and the id to eight hex digits with its prefix, which is
    // why an id such as 0x00424915 keeps its leading zeros. Flags are printed without padding.
    listing += fmt::format("{:2} {} {:#010x} {} {:#x}", ++position, type->name, static_cast<std::uint32_t>(type->id),
                           type->fullName, type->flags);
    for (const FieldInfo* field : type->fields) {
      listing += " " + std::string(field->name);
    }
    listing += "\n";

    SCOPED_TRACE(type->fullName);
    EXPECT_EQ(type->category, TypeCategory::kEvent);
    EXPECT_EQ(type->generation, 0u);
    EXPECT_EQ(type->parentType, &typeInfo<void>());
    EXPECT_EQ(type->resultType, &TypeInfo::invalid());
    ASSERT_NE(type->module, nullptr);
    EXPECT_EQ(type->module->name, "gui");
    // Looking up by id and by full name must lead to this very record, not to an equal one.
    EXPECT_EQ(&db().getType(type->id), type);
    EXPECT_EQ(&db().findType(type->fullName), type);
    EXPECT_TRUE(typeHoldsOnlyFactoryAndHasValue(*type->functions));
    // The stored index of a field has to agree with its place in the list.
    for (std::uint32_t i = 0; i < type->fields.size(); ++i) {
      EXPECT_EQ(type->fields[i]->index, i);
    }
  }
  EXPECT_EQ(listing, kEventListing);
  ASSERT_EQ(events.size(), 53u);

  // Registered under "MouseDragEvent" only.
  EXPECT_EQ(events[21], &typeInfo<MouseDragMoveEvent>());
  // The C++ class name is not registered, so neither the full name nor the id made from it finds a
  // record. Code that looks this event up has to use "MouseDragEvent".
  EXPECT_FALSE(db().findType("gui.events.MouseDragMoveEvent").isValid());
  EXPECT_FALSE(db().getType(makeTypeId("gui", "MouseDragMoveEvent")).isValid());

  // The base fields close every field list, each with records of its own.
  struct Base {
    // What the three shared fields must look like in every event. The ids are the same for all
    // owners, so a field id alone does not tell which event it belongs to.
    const char* name;
    std::uint32_t id;
    const TypeInfo& type;
    const char* typeName;
  };
  const Base bases[] = {{"current", 0xd965bbda, typeInfo<Element>(), "GuiElement"},
                        {"target", 0x32608848, typeInfo<Element>(), "GuiElement"},
                        {"phase", 0xd98031f8, typeInfo<EventPhase>(), "EventPhase"}};
  // Sets of addresses: two fields sharing an attribute object or a function table would collapse
  // into one entry and lower the counts checked after the loop.
  std::set<const Attributes*> metas;
  std::set<const FieldFunctions*> accessors;
  for (const TypeInfo* type : events) {
    // Guards the subtraction below, which is unsigned and would wrap around for a shorter list.
    ASSERT_GE(type->fields.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      // Picks the last three fields. MouseDownEvent has seven, button, pos, mods, clickCount and
      // the base fields, so i = 0, 1, 2 reads the indexes 4, 5 and 6.
      const FieldInfo& field = *type->fields[type->fields.size() - 3 + i];
      SCOPED_TRACE(field.fullName);
      EXPECT_EQ(field.name, bases[i].name);
      EXPECT_EQ(static_cast<std::uint32_t>(field.id), bases[i].id);
      // The type is compared by address as well as by name, so a second record with the same name
      // would not pass.
      EXPECT_EQ(field.type, &bases[i].type);
      EXPECT_EQ(field.type->name, bases[i].typeName);
      EXPECT_EQ(field.ownerType, type);
      EXPECT_TRUE(field.isReadOnly);
      EXPECT_FALSE(field.isTransient);
      EXPECT_FALSE(field.isOptional);
      EXPECT_EQ(field.fullName, fmt::format("{}.{}", type->fullName, field.name));
      EXPECT_EQ(&db().getField(field.fullName), &field);
      // The read-only flag and the function table have to agree: there is a getter and nothing
      // that could write.
      EXPECT_TRUE(fieldHoldsOnlyGetterAndHasValue(*field.functions));
      // For these fields hasValue is true even when given an empty Any, so it says nothing about
      // whether an event is present. The getter's result has to be examined for that.
      EXPECT_TRUE(field.functions->hasValue(Any{}));
      metas.insert(field.meta);
      accessors.insert(field.functions);
    }
  }
  // 53 events with three base fields each make 159 distinct objects. Sharing just one between two
  // events would give 158.
  EXPECT_EQ(metas.size(), 159u);
  EXPECT_EQ(accessors.size(), 159u);
  // The owner is reached through the registered name, although its C++ type is called
  // MouseDragMoveEvent.
  EXPECT_EQ(db().getField("gui.events.MouseDragEvent.phase").ownerType, &typeInfo<MouseDragMoveEvent>());
}

// Ids hash the module's name and the registered name from 0, every byte widened with its sign.
using GuiEventIdTest = fyrne::testing::TypeDbTest;

// A plain struct without the GUI base part; registering directly with the database does not need
// one.
struct AccentedEvent {
  int unused = 0;
};

TEST_F(GuiEventIdTest, WithoutAModuleTheNameAloneIsHashed) {
  // Registers outside a module's bind step, so no module name enters the hash. AppQuitEvent gets
  // 0x753d853c here, against 0xe446c9cf when the GUI module registers it.
  ASSERT_TRUE(db().registerEvent<AppQuitEvent>("AppQuitEvent"));
  // Both bytes are above 0x7F, which makes the sign matter: 0xC3 widens to 0xFFFFFFC3 and not to
  // 0x000000C3. Names in plain ASCII would give the same id either way.
  ASSERT_TRUE(db().registerEvent<AccentedEvent>("\xC3\xA9"));
  struct Case {
    const TypeInfo& type;
    std::uint32_t id;
    std::string_view name;
  };
  const Case cases[] = {{typeInfo<AppQuitEvent>(), 0x753d853c, "AppQuitEvent"},
                        {typeInfo<AccentedEvent>(), 0x57979df0, "\xC3\xA9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<std::uint32_t>(c.type.id), c.id);
    // Without a module the full name is just the registered name, with no prefix in front.
    EXPECT_EQ(c.type.module, nullptr);
    EXPECT_EQ(c.type.fullName, c.name);
    EXPECT_EQ(&db().getType(c.type.id), &c.type);
  }
  EXPECT_TRUE(db().modules().empty());
}

// A snapshot of what a registration writes for one event.
struct EventRecordState {
  // Record and function table are copied by value, so later writes to the originals can be
  // detected. The two lookups below keep addresses instead, to notice a record being replaced.
  TypeInfo record;
  TypeFunctions functions;
  const TypeInfo* byId;
  const TypeInfo* byName;
  std::vector<const FieldInfo*> fieldsByFullName;
  // The number of events in the module's list, which would grow if a repeated registration
  // appended the event again.
  std::size_t moduleEvents;
  bool bubbles;
  bool cancelable;

  template <typename E>
  static EventRecordState of() {
    // The event must already be bound inside a module, since type.module is dereferenced without a
    // check. The initializer follows the order in which the members are declared.
    const TypeInfo& type = typeInfo<E>();
    EventRecordState state{type, *type.functions, &TypeDb::instance().getType(type.id),
                           &TypeDb::instance().findType(type.fullName), {}, type.module->events.size(),
                           detail::guiEventInfo<E>().bubbles, detail::guiEventInfo<E>().cancelable};
    // Looks each field up by full name instead of storing the pointers from the type, so a lookup
    // table that was redirected would be noticed too.
    for (const FieldInfo* field : type.fields) {
      state.fieldsByFullName.push_back(&TypeDb::instance().getField(field->fullName));
    }
    return state;
  }

  void expectSame(const EventRecordState& other) const {
    EXPECT_EQ(record.id, other.record.id);
    EXPECT_EQ(record.flags, other.record.flags);
    // Compares the addresses of the characters, not the text. A second registration that stored
    // the name anew would fail even with identical spelling.
    EXPECT_EQ(record.name.data(), other.record.name.data());
    EXPECT_EQ(record.fullName.data(), other.record.fullName.data());
    EXPECT_EQ(record.functions, other.record.functions);
    EXPECT_EQ(record.meta, other.record.meta);
    EXPECT_EQ(record.fields, other.record.fields);
    EXPECT_TRUE(holdsOnly(functions, other.functions));
    EXPECT_EQ(byId, other.byId);
    EXPECT_EQ(byName, other.byName);
    EXPECT_EQ(fieldsByFullName, other.fieldsByFullName);
    EXPECT_EQ(moduleEvents, other.moduleEvents);
    EXPECT_EQ(bubbles, other.bubbles);
    EXPECT_EQ(cancelable, other.cancelable);
  }
};

using GuiEventRegistrationAgainTest = fyrne::testing::TypeDbTest;

// Registers ChangeEvent a second time under the same name. The call reports success but leaves the
// record, its fields, the lookups and the module's event list as they were.
TEST_F(GuiEventRegistrationAgainTest, TheSameNameChangesNothing) {
  bindCore();
  std::optional<EventRecordState> before;
  bool again = false;
  // Both registrations take place in one bind step, so the repeated call runs under the same
  // module as the first. The snapshot has to be taken between the two.
  db().bindModule<GuiModule>(GuiModule::kName, [&](TypeDb& typeDb) {
    GuiModule::bindTypes(typeDb);
    before = EventRecordState::of<ChangeEvent>();
    // The options passed here must not replace the ones given at the first registration;
    // expectSame compares bubbles and cancelable with the snapshot.
    again = GuiDb::registerEvent<ChangeEvent>("ChangeEvent", {.bubbles = false, .cancelable = false});
  });
  EXPECT_TRUE(again);
  ASSERT_TRUE(before.has_value());
  before->expectSame(EventRecordState::of<ChangeEvent>());
  // Still the three base fields; registering them again would have doubled the list.
  EXPECT_EQ(typeInfo<ChangeEvent>().fields.size(), 3u);
}

using GuiEventRegistrationAgainDeathTest = GuiEventRegistrationAgainTest;

TEST_F(GuiEventRegistrationAgainDeathTest, AnotherNameEndsTheProcess) {
  // The statement runs in a child process, so its bindings and the failed assertion do not touch
  // this one. The report is sent to stderr first, because that is the stream EXPECT_EXIT matches
  // the message against. Exit code 1 and the message must both fit.
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        bindCore();
        db().bindModule<GuiModule>(GuiModule::kName, [](TypeDb& typeDb) {
          GuiModule::bindTypes(typeDb);
          GuiDb::registerEvent<ChangeEvent>("ChangedEvent", {.bubbles = true, .cancelable = true});
        });
      },
      ::testing::ExitedWithCode(1), "Assertion \"false\" failed in TypeDb.cpp");
}

// The base field getters read only the event type they belong to, directly or in an engaged
// optional; everything else reads as the invalid Any.
TEST_F(GuiEventRecordsTest, BaseFieldGetters) {
  // Declared before the elements that point to it, so it outlives them.
  detail::GuiRegistry registry;
  const Element target(&registry, registry.create());
  const detail::GuiEntity goneEntity = registry.create();
  registry.destroy(goneEntity);
  // A handle to an entity that no longer exists. The getter has to return it as stored, without
  // testing whether it is still valid.
  const Element gone(&registry, goneEntity);

  AppQuitEvent quit;
  quit.target = target;
  quit.current = gone;
  quit.phase = EventPhase::kBubble;

  const TypeInfo& quitType = typeInfo<AppQuitEvent>();
  const TypeInfo& upType = typeInfo<MouseUpEvent>();
  // At most one of element and phase is set, and it gives the expected value. When both are empty
  // the getter must return the invalid Any.
  struct Case {
    const char* label;
    Any held;
    const TypeInfo& owner;
    const char* field;
    std::optional<Element> element;
    std::optional<EventPhase> phase;
  };
  // In the last case a MouseDownEvent is read through a getter of MouseUpEvent. Both have the same
  // base fields, yet the getter refuses, since it accepts the event type it belongs to and not the
  // shared base.
  const Case cases[] = {
      {"target", Any{quit}, quitType, "target", target, {}},
      {"phase", Any{quit}, quitType, "phase", {}, EventPhase::kBubble},
      {"destroyed current", Any{quit}, quitType, "current", gone, {}},
      {"optional target", Any{std::optional<AppQuitEvent>(quit)}, quitType, "target", target, {}},
      {"optional phase", Any{std::optional<AppQuitEvent>(quit)}, quitType, "phase", {}, EventPhase::kBubble},
      {"disengaged optional", Any{std::optional<AppQuitEvent>()}, quitType, "target", {}, {}},
      {"empty Any", Any{}, quitType, "current", {}, {}},
      {"another event", Any{MouseDownEvent{}}, upType, "target", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Calls the function from the table directly, with the whole event wrapped in an Any.
    const Any result = c.owner.getField(c.field).functions->getter(c.held);
    if (c.element) {
      EXPECT_EQ(&result.type(), &typeInfo<Element>());
      EXPECT_EQ(result.type().name, "GuiElement");
      const Element* read = Any::tryGet<Element>(&result);
      ASSERT_NE(read, nullptr);
      // Registry and entity are compared one by one, so the destroyed element must come back with
      // both parts intact.
      EXPECT_EQ(read->registry(), c.element->registry());
      EXPECT_EQ(read->entity(), c.element->entity());
    } else if (c.phase) {
      EXPECT_EQ(&result.type(), &typeInfo<EventPhase>());
      EXPECT_EQ(result.type().name, "EventPhase");
      const EventPhase* read = Any::tryGet<EventPhase>(&result);
      ASSERT_NE(read, nullptr);
      // Pins the number behind kBubble, the phase that these cases store, and not only the
      // enumerator.
      EXPECT_EQ(static_cast<std::uint32_t>(*read), 3u);
    } else {
      EXPECT_TRUE(isInvalidAny(result));
    }
  }
}

// Runs the factory from E's record and returns a typed copy. If the Any holds some other type, the
// expectation has already failed and a default E lets the caller carry on without dereferencing
// null; the checks on that default do not hide the failure.
template <typename E>
E madeBy() {
  const Any made = typeInfo<E>().functions->factory();
  EXPECT_EQ(&made.type(), &typeInfo<E>());
  const E* event = Any::tryGet<E>(&made);
  return event != nullptr ? *event : E{};
}

TEST_F(GuiEventRecordsTest, FactoriesGiveTheDefaults) {
  // Every factory: an event of its own type with the empty base part.
  for (const TypeInfo* type : guiEvents()) {
    SCOPED_TRACE(type->fullName);
    const Any made = type->functions->factory();
    EXPECT_EQ(&made.type(), type);
    EXPECT_TRUE(type->functions->hasValue(made));
    // The event type is known only at run time here, so the record found for the value supplies
    // the cast to GuiEvent. The pointer leads into `made`, which has to stay alive while it is
    // used.
    const GuiEvent* base = findGuiEventInfo(made).castErasedToBase(&made);
    ASSERT_NE(base, nullptr);
    // Registry and entity are both checked, which is stricter than asking whether the element is
    // valid: a stale handle would be invalid too.
    for (const Element& element : {base->current, base->target}) {
      EXPECT_EQ(element.registry(), nullptr);
      EXPECT_EQ(element.entity(), detail::kNullEntity);
    }
    EXPECT_EQ(base->phase, EventPhase::kNone);
    EXPECT_EQ(base->handledFlag, nullptr);
  }

  EXPECT_FALSE(madeBy<AppQuitEvent>().isFinal);
  const ShowKeyboardEvent keyboard = madeBy<ShowKeyboardEvent>();
  EXPECT_TRUE(keyboard.show);
  EXPECT_FALSE(keyboard.inputArea.has_value());
  EXPECT_EQ(keyboard.cursor, 0.0F);
  const WindowResizeEvent resize = madeBy<WindowResizeEvent>();
  EXPECT_EQ(resize.size, (gfx::Vector2<float>{0, 0}));
  EXPECT_EQ(resize.displayScale, 1.0F);
  EXPECT_EQ(resize.scale, 1.0F);
  // The braces copy both errors into the list, so they remain usable after the events returned by
  // madeBy are gone.
  for (const Error& error : {madeBy<ErrorEvent>().error, madeBy<ResourceLoadErrorEvent>().error}) {
    EXPECT_EQ(error.kind(), 1u);  // the static text
    EXPECT_EQ(error.message(), "Unknown error");
  }
  // A clipboard event that carries nothing holds the invalid Any, not an Any around some empty
  // value.
  EXPECT_TRUE(isInvalidAny(madeBy<PasteClipboardDataEvent>().data));
  EXPECT_TRUE(isInvalidAny(madeBy<StoreClipboardDataEvent>().data));
  EXPECT_TRUE(madeBy<TouchesBeganEvent>().touches.empty());
  EXPECT_TRUE(madeBy<TouchesMovedEvent>().touches.empty());
  EXPECT_TRUE(madeBy<TouchesCancelledEvent>().touches.empty());
  EXPECT_TRUE(madeBy<TouchesEndedEvent>().touches.empty());

  // Two values from one factory are independent.
  const TypeFunctions& drop = *typeInfo<DropTextEvent>().functions;
  Any first = drop.factory();
  const Any second = drop.factory();
  // Changes the first value and reads the second. A factory that handed out shared storage would
  // show "dropped" in both.
  Any::tryGet<DropTextEvent>(&first)->text = "dropped";
  EXPECT_EQ(Any::tryGet<DropTextEvent>(&second)->text, "");
}

// hasValue follows the same rule as Any::tryGet: true for the event itself or an engaged optional
// of it, false for an empty Any, a disengaged optional or a related event such as MouseUpEvent.
TEST_F(GuiEventRecordsTest, HasValueSeesOnlyItsOwnEvent) {
  struct Case {
    const char* label;
    Any held;
    bool present;
  };
  const Case cases[] = {
      {"empty Any", Any{}, false},
      {"another event", Any{MouseUpEvent{}}, false},
      {"disengaged optional", Any{std::optional<MouseDownEvent>()}, false},
      {"engaged optional", Any{std::optional<MouseDownEvent>(MouseDownEvent{})}, true},
      {"the event", Any{MouseDownEvent{}}, true},
  };
  const TypeFunctions& down = *typeInfo<MouseDownEvent>().functions;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(down.hasValue(c.held), c.present);
  }
}

// Events have no equality of their own: Any::equals compares the fields that can compare, and
// the base fields cannot.
TEST_F(GuiEventRecordsTest, EventsCompareFieldByField) {
  detail::GuiRegistry registry;
  MouseDownEvent plain;
  plain.pos = {3, 4};
  // Differs from `plain` in target, current and phase, and in nothing else, so an equal result
  // means that the base fields were left out of the comparison.
  MouseDownEvent otherTarget = plain;
  otherTarget.target = Element(&registry, registry.create());
  otherTarget.current = otherTarget.target;
  otherTarget.phase = EventPhase::kTarget;
  // Differs in one coordinate, 5 instead of 4. The unequal result shows that ordinary fields are
  // compared, so the equal one above is not simply the answer for every pair.
  MouseDownEvent otherPos = plain;
  otherPos.pos = {3, 5};
  EXPECT_TRUE(Any{plain}.equals(Any{otherTarget}));
  EXPECT_FALSE(Any{plain}.equals(Any{otherPos}));
}

// The array records the events and the dialogs need are bound by the bind step. Read through
// typeRecord, which binds nothing, unlike typeInfo.
TEST_F(GuiEventRecordsTest, ArrayRecordsExistAfterTheBindStep) {
  const TypeInfo& paths = fyrne::detail::typeRecord<Array<Path>>();
  ASSERT_TRUE(paths.isValid());
  EXPECT_EQ(paths.name, "PathArray");
  EXPECT_EQ(static_cast<std::uint32_t>(paths.id), 0x2929a0a4u);
  // The id is the one made from the name with an empty module, and the full name has no prefix,
  // although the GUI module's bind step creates the record.
  EXPECT_EQ(paths.id, makeTypeId({}, "PathArray"));
  EXPECT_EQ(paths.fullName, "PathArray");
  EXPECT_EQ(&db().findType("PathArray"), &paths);
  EXPECT_EQ(paths.category, TypeCategory::kContainer);
  EXPECT_EQ(paths.containerType->name, "Array");
  EXPECT_EQ(paths.containedType->name, "Path");
  EXPECT_EQ(fyrne::detail::typeRecord<Array<std::string>>().name, "StringArray");

  const TypeInfo& point = fyrne::detail::typeRecord<TouchPoint>();
  const TypeInfo& touches = fyrne::detail::typeRecord<Array<TouchPoint>>();
  // Both records are bound without a name of their own, so they are looked up by id. "_unknown" is
  // shared by the two and could not tell them apart.
  for (const auto& [type, flags] : {std::pair{&point, 0x103u}, std::pair{&touches, 0x901u}}) {
    SCOPED_TRACE(flags);
    ASSERT_TRUE(type->isValid());
    EXPECT_EQ(type->name, "_unknown");
    EXPECT_EQ(type->flags, flags);
    EXPECT_EQ(type->category, TypeCategory::kUnknown);
    EXPECT_EQ(&db().getType(type->id), type);
    EXPECT_TRUE(typeHoldsOnlyFactoryAndHasValue(*type->functions));
  }
  // No conversion leads to or from the touch array. The check on Array<Any> below looks at the
  // same matter from the other side: generic arrays do not offer it as a destination.
  EXPECT_TRUE(fyrne::detail::ConversionIndex<Array<TouchPoint>>::get().to.empty());
  EXPECT_TRUE(fyrne::detail::ConversionIndex<Array<TouchPoint>>::get().from.empty());
  EXPECT_FALSE(fyrne::detail::ConversionIndex<Array<Any>>::get().to.contains(&touches));

  // Once frozen, making and holding these arrays registers nothing.
  const std::vector<const TypeInfo*> records = {&paths, &point, &touches,
                                                &fyrne::detail::typeRecord<Array<std::string>>()};
  // Copies made before the database is frozen, to be compared with the live records at the end.
  std::vector<TypeInfo> before;
  for (const TypeInfo* type : records) {
    before.push_back(*type);
  }
  // Everything after this line has to manage with the records that already exist. The freeze comes
  // after the copies and before the first Any, so creating and holding the arrays is covered.
  db().setFrozen(true);
  const Any heldPaths{Array<Path>{}};
  const Any heldTouches{Array<TouchPoint>{}};
  const Any heldArgs{Array<std::string>{}};
  EXPECT_EQ(&heldPaths.type(), &typeInfo<Array<Path>>());
  EXPECT_EQ(&heldTouches.type(), &typeInfo<Array<TouchPoint>>());
  EXPECT_EQ(&heldArgs.type(), &typeInfo<Array<std::string>>());
  // Touch events contain one of these arrays, so their factory is run under the freeze as well.
  EXPECT_TRUE(typeInfo<TouchesBeganEvent>().functions->hasValue(typeInfo<TouchesBeganEvent>().functions->factory()));
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i]->id, before[i].id);
    EXPECT_EQ(records[i]->flags, before[i].flags);
    // Name and function table are compared by address, which would reveal a record that was filled
    // in a second time with equal content.
    EXPECT_EQ(records[i]->name.data(), before[i].name.data());
    EXPECT_EQ(records[i]->functions, before[i].functions);
    EXPECT_EQ(records[i]->containedType, before[i].containedType);
  }
}

// Converting a generic array to a path array is all or nothing: a single item that is not a path,
// or an optional without a value, makes the whole result invalid. An engaged optional counts as
// the path inside it.
TEST_F(GuiEventRecordsTest, PathArraysConvertWithGenericArrays) {
  const TypeInfo& paths = typeInfo<Array<Path>>();
  const Path a("/a/b");
  const Path c("/c");
  struct Case {
    const char* label;
    Array<Any> items;
    // Without a value here the conversion is expected to fail and return the invalid Any.
    std::optional<Array<Path>> converted;
  };
  const Case cases[] = {
      {"a path and a number", Array<Any>{Any{a}, Any{7LL}}, std::nullopt},
      {"a path and an engaged optional path", Array<Any>{Any{a}, Any{std::optional<Path>(c)}}, Array<Path>{a, c}},
      {"a disengaged optional path", Array<Any>{Any{std::optional<Path>()}}, std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    const Any result = Any{k.items}.convertTo(&paths);
    if (k.converted) {
      const Array<Path>* read = Any::tryGet<Array<Path>>(&result);
      ASSERT_NE(read, nullptr);
      // Compares whole arrays, so the number of paths and their order must survive the conversion.
      EXPECT_EQ(*read, *k.converted);
    } else {
      EXPECT_TRUE(isInvalidAny(result));
    }
  }

  const Any two{Array<Path>{a, c}};
  const Any back = two.convertTo(&typeInfo<Array<Any>>());
  const Array<Any>* items = Any::tryGet<Array<Any>>(&back);
  ASSERT_NE(items, nullptr);
  // An ASSERT, because the next line reads index 1.
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ(*Any::tryGet<Path>(&(*items)[1]), c);
  // An empty path array converts to an empty generic array. That is a proper value of its type and
  // has to be told apart from a failed conversion.
  const Any none = Any{Array<Path>{}}.convertTo(&typeInfo<Array<Any>>());
  EXPECT_TRUE(none.is<Array<Any>>());

  // An optional without a value is not equal to an array, while a separately built array with the
  // same paths is.
  EXPECT_FALSE(two.equals(Any{std::optional<Array<Path>>()}));
  EXPECT_TRUE(two.equals(Any{Array<Path>{a, c}}));
}

// The quit handler on the system's event manager: typed delivery, optionals included.
class GuiQuitHandlerTest : public fyrne::testing::RuntimeTest {
protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    System::bindModule<GuiModule>();
  }
};

TEST_F(GuiQuitHandlerTest, TheHandlerReceivesTheEventAndEngagedOptionals) {
  // Declared before the handler, whose callback keeps a reference to it.
  std::vector<bool> received;
  EventHandler<AppQuitEvent> handler([&received](const AppQuitEvent& event) { received.push_back(event.isFinal); });
  // A handler without a callback may be connected. It must get through both dispatches without
  // calling anything and remain connected.
  EventHandler<AppQuitEvent> withoutCallback;
  host().events().connect<AppQuitEvent>(&handler);
  host().events().connect<AppQuitEvent>(&withoutCallback);

  AppQuitEvent final;
  final.isFinal = true;
  host().events().dispatch(Any{final});
  host().events().dispatch(Any{std::optional<AppQuitEvent>(AppQuitEvent{})});
  // The first event has isFinal set and the second keeps the default, so the result shows both
  // that each one arrived and that its own value was delivered.
  EXPECT_EQ(received, (std::vector<bool>{true, false}));
  EXPECT_TRUE(withoutCallback.isConnected());
}

using GuiQuitHandlerDeathTest = GuiQuitHandlerTest;

// Here a missing value is fatal, whereas Any::tryGet just returns null for it. Whoever dispatches
// an optional event to typed handlers must make sure that it is engaged.
TEST_F(GuiQuitHandlerDeathTest, ADisengagedOptionalEndsTheProcess) {
  EventHandler<AppQuitEvent> handler([](const AppQuitEvent&) {});
  // Connected before the child process starts, and needed there: the assertion sits in the
  // delivery to a typed handler, so some handler has to be listening.
  host().events().connect<AppQuitEvent>(&handler);
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        host().events().dispatch(Any{std::optional<AppQuitEvent>()});
      },
      ::testing::ExitedWithCode(1), "Assertion \"castRes != nullptr\" failed in EventDispatcher.h");
}

}  // namespace
}  // namespace fyrne::gui
