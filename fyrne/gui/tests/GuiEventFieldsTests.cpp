/*
 * Checks the type-erased field functions through which the registry reads, writes, compares and
 * hashes members of GUI events, the window state and the native actions. A test finds a field by
 * owner type and name, wraps a record in an Any and calls the field's setter, getter, equals, less
 * or hash on it. Setters and getters answer a wrong owner with false or a default value, whereas
 * less and hash assert. The last tests leave the fields and cover the serializer's text, typed
 * components in a storage and the hash of paths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fyrne/ComponentData.h"
#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/Hash.h"
#include "fyrne/Path.h"
#include "fyrne/Serializer.h"
#include "fyrne/TypeDb.h"
#include "fyrne/gfx/FontRef.h"
#include "fyrne/gfx/TextureRef.h"
#include "fyrne/gui/WindowState.h"
#include "fyrne/gui/actions/OpenUrl.h"
#include "fyrne/gui/actions/ShowNativeFileDialog.h"
#include "fyrne/gui/actions/ShowNativeFolderDialog.h"
#include "fyrne/gui/events/AppStartEvent.h"
#include "fyrne/gui/events/KeyDownEvent.h"
#include "fyrne/gui/events/KeyUpEvent.h"
#include "fyrne/gui/events/ModalElementAppendedEvent.h"
#include "fyrne/gui/events/MouseClickEvent.h"
#include "fyrne/gui/events/MouseDownEvent.h"
#include "fyrne/gui/events/MouseDragEndEvent.h"
#include "fyrne/gui/events/MouseDragStartEvent.h"
#include "fyrne/gui/events/MouseMoveEvent.h"
#include "fyrne/gui/events/MouseUpEvent.h"
#include "fyrne/gui/events/PasteClipboardDataEvent.h"
#include "fyrne/gui/events/ResourceLoadErrorEvent.h"
#include "support/GuiTypesFixture.h"
#include "support/StorageFixture.h"

namespace fyrne::gui {
namespace {

using namespace events;  // NOLINT(google-build-using-namespace)
using testing::GuiTypesTest;

// The result refers to the registry's own function table, so two lookups of one field give the
// same address; DialogFieldsTakeTheirOwnTypeOrOptional relies on this to tell its fields apart.
const FieldFunctions& fieldOf(const TypeInfo& owner, std::string_view name) {
  const FieldInfo& field = owner.getField(name);
  EXPECT_TRUE(field.isValid()) << name;
  return *field.functions;
}

template <typename T>
const FieldFunctions& fieldOf(std::string_view name) {
  return fieldOf(typeInfo<T>(), name);
}

// "name:Type:entries" per own field, in index order; the entries are E (equals), L (less) and
// H (hash). The common fields that follow the own fields of an event are left out.
struct OwnerCase {
  // Owners are found by name in the registry, so an event can be listed here without its C++ type
  // being used.
  const char* owner;  // the full type name
  // "clickCount:Int32:ELH" has all three functions, "pos:Vec2F:E" can only be compared for
  // equality, and "mods:KeyModifierState:" has none. A field without E does not count when two
  // records are compared, as RecordsCompareFieldByField shows.
  const char* fields;
};

// Rebuilds each owner's listing from the registry and compares it as one string, so a missing,
// added, renamed or reordered field fails, and so does a changed type or function set.
TEST_F(GuiTypesTest, FieldListsOfTheEventsTheWindowStateAndTheUrlAction) {
  const OwnerCase cases[] = {
      {"gui.events.MouseDownEvent",
       "button:MouseButton:ELH pos:Vec2F:E mods:KeyModifierState: clickCount:Int32:ELH"},
      {"gui.events.MouseUpEvent", "button:MouseButton:ELH pos:Vec2F:E mods:KeyModifierState:"},
      {"gui.events.MouseClickEvent", "button:MouseButton:ELH pos:Vec2F:E mods:KeyModifierState:"},
      {"gui.events.MouseDoubleClickEvent", "button:MouseButton:ELH pos:Vec2F:E mods:KeyModifierState:"},
      {"gui.events.MouseScrollEvent", "pos:Vec2F:E delta:Vec2F:E mods:KeyModifierState:"},
      {"gui.events.MouseMoveEvent", "pos:Vec2F:E delta:Vec2F:E"},
      {"gui.events.MouseEnterEvent", "pos:Vec2F:E mods:KeyModifierState:"},
      {"gui.events.MouseLeaveEvent", "pos:Vec2F:E mods:KeyModifierState:"},
      {"gui.events.MouseDragStartEvent",
       "pos:Vec2F:E button:MouseButton:ELH mods:KeyModifierState: data:_unknown:"},
      {"gui.events.MouseDragEvent",
       "pos:Vec2F:E delta:Vec2F:E offset:Vec2F:E mods:KeyModifierState: mode:MouseDragMode:ELH data:_unknown:"},
      {"gui.events.MouseDragEndEvent",
       "pos:Vec2F:E offset:Vec2F:E mods:KeyModifierState: mode:MouseDragMode:ELH data:_unknown: wasCanceled:Bool:ELH"},
      {"gui.events.MouseDragOverEvent", "pos:Vec2F:E mods:KeyModifierState: data:_unknown:"},
      {"gui.events.MouseDragEnterEvent", "pos:Vec2F:E mods:KeyModifierState: data:_unknown:"},
      {"gui.events.MouseDragDropEvent", "pos:Vec2F:E mods:KeyModifierState: data:_unknown:"},
      {"gui.events.MouseDragLeaveEvent", "pos:Vec2F:E mods:KeyModifierState: data:_unknown:"},
      {"gui.events.KeyDownEvent", "keyCode:KeyCode:ELH mods:KeyModifierState:"},
      {"gui.events.KeyUpEvent", "keyCode:KeyCode:ELH mods:KeyModifierState:"},
      {"gui.events.ElementResizeEvent", "size:Vec2F:E overflow:RectF:E"},
      {"gui.events.ElementScrollEvent", "childOffset:Vec2F:E"},
      {"gui.events.ModalElementAppendedEvent", "modalElement:GuiElement:EH"},
      {"gui.events.ModalElementRemovedEvent", "modalElement:GuiElement:EH"},
      {"gui.events.ResourceLoadErrorEvent", "error:_unknown:E"},
      {"gui.events.StoreClipboardDataEvent", "data:Any:EH"},
      {"gui.events.PasteClipboardDataEvent", "data:Any:EH mousePos:Vec2F:E keyMods:KeyModifierState:"},
      {"gui.model.WindowState", "name:String:ELH position:Vec2I:E size:Vec2I:E"},
      {"gui.events.AppStartEvent", "isAdditionalInstance:Bool:ELH args:StringArray:E"},
      {"gui.actions.OpenUrl", "url:String:ELH"},
  };
  // Counts the own fields of all owners together; the total is checked after the loop and has to
  // be raised along with the table when a field is added.
  std::size_t bound = 0;
  for (const OwnerCase& c : cases) {
    SCOPED_TRACE(c.owner);
    const TypeInfo& owner = db().findType(c.owner);
    ASSERT_TRUE(owner.isValid());
    std::string listing;
    for (const FieldInfo* field : owner.fields) {
      const std::string_view name = field->name;
      // The common fields are recognized by name alone, so an own field with one of these names
      // would be left out of both the listing and the count.
      if (name == "current" || name == "target" || name == "phase") {
        continue;
      }
      ++bound;
      const FieldFunctions& f = *field->functions;
      // The letters are appended in the fixed order E, L, H, and the space goes only between
      // entries, so the expected strings need exactly this form.
      listing += (listing.empty() ? "" : " ") + std::string(name) + ":" + std::string(field->type->name) + ":" +
                 (f.equals != nullptr ? "E" : "") + (f.less != nullptr ? "L" : "") + (f.hash != nullptr ? "H" : "");
      EXPECT_EQ(field->fullName, std::string(c.owner) + "." + std::string(name));
      EXPECT_FALSE(field->isTransient);
      EXPECT_FALSE(field->isReadOnly);
      EXPECT_FALSE(field->isOptional);
      // The window state's name is the one index field among these owners.
      EXPECT_EQ(field->isIndex, std::string_view(c.owner) == "gui.model.WindowState" && name == "name");
      EXPECT_EQ(f.constraint, nullptr);
      // Setter, getter and hasValue must exist even for fields such as mods and data that have no
      // equals, less or hash.
      EXPECT_NE(f.setter, nullptr);
      EXPECT_NE(f.getter, nullptr);
      EXPECT_NE(f.hasValue, nullptr);
    }
    EXPECT_EQ(listing, c.fields);
  }
  EXPECT_EQ(bound, 70U);

  // The common fields follow the own ones; an event without own fields starts with them.
  const TypeInfo& down = typeInfo<MouseDownEvent>();
  // Own fields take the indices from 0, so the four of MouseDownEvent use 0 to 3 and the common
  // ones start at 4.
  EXPECT_EQ(down.getField("current").index, 4U);
  EXPECT_EQ(down.getField("target").index, 5U);
  EXPECT_EQ(down.getField("phase").index, 6U);
  EXPECT_EQ(db().findType("gui.events.TextInputEvent").getField("current").index, 0U);
  EXPECT_EQ(db().findField("gui.events.KeyDownEvent.keyCode").name, "keyCode");
  EXPECT_EQ(db().findField("gui.model.WindowState.size").name, "size");
  EXPECT_EQ(db().findField("gui.actions.OpenUrl.url").name, "url");
}

// A setter reports through its result whether it took the value, and a refusal must leave the
// field as it was. For enumerations it takes the enumeration itself, an engaged optional of it or
// an unsigned number that is a listed value: 2U turns the mode into kRelative, while a signed 2 is
// refused and kAbsolute stays.
TEST_F(GuiTypesTest, SettersAcceptTheirOwnTypeAndEnumerationNumbers) {
  struct Case {
    const char* label;
    const FieldFunctions& field;
    // Each case holds its own copy of the record, so a value accepted in one case can't show up in
    // the next.
    Any owner;
    Any value;
    bool accepted;
    Any expected;  // the field's value afterwards
  };
  // The starting values differ from the values the cases try to set, and where a refusal is
  // expected on the right owner they also differ from the defaults, so neither a wrong write nor a
  // reset would go unnoticed.
  MouseDragEndEvent dragEnd;
  dragEnd.mode = MouseDragMode::kAbsolute;
  KeyDownEvent key;
  key.keyCode = KeyCode::kTab;
  MouseDownEvent press;
  press.button = MouseButton::kLeft;
  press.clickCount = 2;
  press.pos = {1, 2};
  const FieldFunctions& mode = fieldOf<MouseDragEndEvent>("mode");
  const FieldFunctions& keyCode = fieldOf<KeyDownEvent>("keyCode");
  const FieldFunctions& button = fieldOf<MouseDownEvent>("button");
  // Not const, because setters write to the owner and may move out of the value.
  Case cases[] = {
      {"mode, unsigned 2", mode, Any{dragEnd}, Any{2U}, true, Any{MouseDragMode::kRelative}},
      {"mode, signed 2", mode, Any{dragEnd}, Any{2}, false, Any{MouseDragMode::kAbsolute}},
      {"keyCode, unsigned 0", keyCode, Any{key}, Any{0U}, true, Any{KeyCode::kUnknown}},
      {"keyCode, a key code", keyCode, Any{key}, Any{KeyCode::kReturn}, true, Any{KeyCode::kReturn}},
      {"keyCode, a number between two key codes", keyCode, Any{key}, Any{255U}, false, Any{KeyCode::kTab}},
      {"button, unsigned 9", button, Any{press}, Any{9U}, false, Any{MouseButton::kLeft}},
      {"button, a disengaged optional", button, Any{press}, Any{std::optional<MouseButton>()}, false,
       Any{MouseButton::kLeft}},
      {"button, an engaged optional", button, Any{press}, Any{std::optional<MouseButton>(MouseButton::kRight)}, true,
       Any{MouseButton::kRight}},
      {"button, an empty value", button, Any{press}, Any{}, false, Any{MouseButton::kLeft}},
      {"button, an owner of another event class", button, Any{MouseClickEvent{}}, Any{MouseButton::kRight}, false,
       Any{MouseButton::kNone}},
      {"clickCount, a float", fieldOf<MouseDownEvent>("clickCount"), Any{press}, Any{3.0F}, false, Any{2}},
      {"pos, an integer vector", fieldOf<MouseDownEvent>("pos"), Any{press}, Any{gfx::Vector2<int>{7, 8}}, false,
       Any{gfx::Vector2<float>{1, 2}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The setter has to run before the getter, whose result is then compared as an Any, so both
    // type and value must match.
    EXPECT_EQ(c.field.setter(c.owner, c.value), c.accepted);
    EXPECT_TRUE(c.field.getter(c.owner).equals(c.expected)) << c.field.getter(c.owner).type().name;
  }
  // Case 9 is the one with the wrong owner. There the getter gives the default kNone whatever the
  // record holds, so the record itself is read to show that nothing was written.
  EXPECT_EQ(cases[9].owner.tryGet<MouseClickEvent>()->button, MouseButton::kNone);
}

TEST_F(GuiTypesTest, GettersWithoutAnOwnerGiveTheValueTypesDefault) {
  // KeyUpEvent has a keyCode field too, but the function belongs to KeyDownEvent: the owner's
  // class decides, not the field's name.
  const Any keyCode = fieldOf<KeyDownEvent>("keyCode").getter(Any{KeyUpEvent{}});
  ASSERT_NE(keyCode.tryGet<KeyCode>(), nullptr);
  EXPECT_EQ(*keyCode.tryGet<KeyCode>(), KeyCode::kUnknown);
  EXPECT_EQ(keyCode.type().name, "KeyCode");

  const Any error = fieldOf<ResourceLoadErrorEvent>("error").getter(Any{});
  ASSERT_NE(error.tryGet<Error>(), nullptr);
  // The default is a default-built Error with its standard text, not an empty message.
  EXPECT_EQ(error.tryGet<Error>()->message(), "Unknown error");
  EXPECT_EQ(error.tryGet<Error>()->kind(), 1U);  // the static text

  const Any data = fieldOf<PasteClipboardDataEvent>("data").getter(Any{MouseDownEvent{}});
  // This field is itself an Any, so its default is the plain empty Any and not an Any that holds
  // another one.
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(&data.type(), &TypeInfo::invalid());

  const Any modal = fieldOf<ModalElementAppendedEvent>("modalElement").getter(Any{});
  // The result is typed even without an owner: it holds an Element, though one with neither entity
  // nor registry.
  ASSERT_NE(modal.tryGet<Element>(), nullptr);
  EXPECT_EQ(modal.tryGet<Element>()->entity(), detail::kNullEntity);
  EXPECT_EQ(modal.tryGet<Element>()->registry(), nullptr);
}

// Equality of two records is the equality of their fields that have an equals function. The
// records below are copies that differ in a single member, so each case shows whether that member
// counts.
TEST_F(GuiTypesTest, RecordsCompareFieldByField) {
  detail::GuiRegistry first;
  detail::GuiRegistry second;
  const detail::GuiEntity entity = first.create();
  // Two fresh registries hand out the same first id. The modal element case depends on it, as its
  // two elements must differ in the registry alone.
  ASSERT_EQ(second.create(), entity);
  const float nan = std::numeric_limits<float>::quiet_NaN();

  MouseDownEvent down;
  down.pos = {1, 2};
  MouseDownEvent otherMods = down;
  otherMods.mods.bits = 0x4;
  MouseDownEvent otherTarget = down;
  otherTarget.target = Element(&first, entity);
  MouseDownEvent otherCount = down;
  otherCount.clickCount = 1;
  MouseDownEvent nanPos = down;
  // This record is compared with a copy of itself and must still be unequal, which rules out a
  // shortcut over identical bytes. The two zeros below are the reverse: different bytes, yet
  // equal.
  nanPos.pos.x = nan;
  MouseDownEvent zero = down;
  zero.pos.x = 0.0F;
  MouseDownEvent negativeZero = down;
  negativeZero.pos.x = -0.0F;
  MouseDragStartEvent dragA;
  MouseDragStartEvent dragB;
  dragB.data.source = Element(&first, entity);
  ModalElementAppendedEvent modalA;
  modalA.modalElement = Element(&first, entity);
  ModalElementAppendedEvent modalB;
  modalB.modalElement = Element(&second, entity);
  ResourceLoadErrorEvent owned;
  // A std::string makes an owned text and a literal a static one; the two errors must be equal by
  // message, however it is stored.
  owned.error = Error(std::string("x"));
  ResourceLoadErrorEvent fixed;
  fixed.error = Error("x");
  WindowState main{"Main", {1, 2}, {3, 4}};
  WindowState mainCased{"main", {1, 2}, {3, 4}};
  // Only the second component differs here and in the next record, so a comparison that stopped
  // after the first would be caught.
  WindowState moved{"Main", {1, 5}, {3, 4}};
  WindowState resized{"Main", {1, 2}, {3, 6}};

  struct Case {
    const char* label;
    Any a;
    Any b;
    bool equal;
  };
  const Case cases[] = {
      {"only mods differ", Any{down}, Any{otherMods}, true},
      {"only target differs", Any{down}, Any{otherTarget}, true},
      {"clickCount differs", Any{down}, Any{otherCount}, false},
      {"NaN in both", Any{nanPos}, Any{nanPos}, false},
      {"-0.0 and 0.0", Any{zero}, Any{negativeZero}, true},
      {"only the drag data differs", Any{dragA}, Any{dragB}, true},
      {"one entity id in two registries", Any{modalA}, Any{modalB}, true},
      {"an owned and a static error text", Any{owned}, Any{fixed}, true},
      {"the same window state", Any{main}, Any{WindowState{main}}, true},
      {"names differing in case", Any{main}, Any{mainCased}, false},
      {"positions differ", Any{main}, Any{moved}, false},
      {"sizes differ", Any{main}, Any{resized}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.a.equals(c.b), c.equal);
  }
}

// Each order is checked in both directions, since a less that returned true for any two different
// values would pass a one-way check.
TEST_F(GuiTypesTest, FieldOrderAndHash) {
  const auto less = [](const FieldFunctions& field, Any a, Any b) { return field.less(a, b); };
  MouseDownEvent minusOne;
  minusOne.clickCount = -1;
  const FieldFunctions& clickCount = fieldOf<MouseDownEvent>("clickCount");
  // The count compares as a signed number: -1 comes before 0, while read as unsigned it would be
  // 4294967295 and come last.
  EXPECT_TRUE(less(clickCount, Any{minusOne}, Any{MouseDownEvent{}}));
  EXPECT_FALSE(less(clickCount, Any{MouseDownEvent{}}, Any{minusOne}));

  MouseDragEndEvent canceled;
  canceled.wasCanceled = true;
  const FieldFunctions& wasCanceled = fieldOf<MouseDragEndEvent>("wasCanceled");
  EXPECT_TRUE(less(wasCanceled, Any{MouseDragEndEvent{}}, Any{canceled}));
  EXPECT_FALSE(less(wasCanceled, Any{canceled}, Any{MouseDragEndEvent{}}));

  const FieldFunctions& name = fieldOf<WindowState>("name");
  const auto named = [](const char* text) { return Any{WindowState{text, {}, {}}}; };
  // Names compare by character code. A prefix comes before the longer name, and "Zeta" comes
  // before "alpha" because 'Z' is 0x5A and 'a' is 0x61; an order that ignored case would swap
  // them.
  EXPECT_TRUE(less(name, named("Main"), named("MainWindow")));
  EXPECT_TRUE(less(name, named("Zeta"), named("alpha")));
  EXPECT_FALSE(less(name, named("alpha"), named("Zeta")));

  const std::uint8_t no = 0;
  const std::uint8_t yes = 1;
  // A bool hashes as a single byte of 0 or 1, so the expected value is built from a std::uint8_t
  // and not from an int, whose four bytes would hash differently.
  EXPECT_EQ(wasCanceled.hash(Any{MouseDragEndEvent{}}), fnv1a64Value(no));
  EXPECT_EQ(wasCanceled.hash(Any{canceled}), fnv1a64Value(yes));
  const FieldFunctions& additional = fieldOf<AppStartEvent>("isAdditionalInstance");
  const AppStartEvent handedOver{true, {}};
  EXPECT_TRUE(less(additional, Any{AppStartEvent{}}, Any{handedOver}));
  EXPECT_FALSE(less(additional, Any{handedOver}, Any{AppStartEvent{}}));
  EXPECT_EQ(additional.hash(Any{AppStartEvent{}}), fnv1a64Value(no));
  EXPECT_EQ(additional.hash(Any{handedOver}), fnv1a64Value(yes));
  MouseDownEvent left;
  left.button = MouseButton::kLeft;
  // The bytes below spell out the value 1, so this must hold before the hash means anything.
  ASSERT_EQ(static_cast<std::uint32_t>(MouseButton::kLeft), 1U);
  // An enumeration hashes all four bytes of its number, lowest byte first: 1 is 01 00 00 00, not
  // the single byte 01.
  const unsigned char bytes[] = {0x01, 0x00, 0x00, 0x00};
  EXPECT_EQ(fieldOf<MouseDownEvent>("button").hash(Any{left}),
            fnv1a64(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes)));
}

// The dialogs' optional members take their value, an engaged optional or an empty one (which
// clears), and nothing of another type; the path is not converted from a text.
TEST_F(GuiTypesTest, DialogFieldsTakeTheirOwnTypeOrOptional) {
  using actions::ShowNativeFileDialog;
  using actions::ShowNativeFolderDialog;
  for (const TypeInfo* owner : {&typeInfo<ShowNativeFileDialog>(), &typeInfo<ShowNativeFolderDialog>()}) {
    for (std::uint32_t i = 0; i < owner->fields.size(); ++i) {
      // The index stored in a field must be its position in the owner's list.
      EXPECT_EQ(owner->fields[i]->index, i) << owner->fields[i]->fullName;
    }
  }
  // The old title tells the outcomes apart: a refused value leaves "old", an empty optional gives
  // "-". The path starts unset, so for it a refusal leaves "-".
  ShowNativeFileDialog titled;
  titled.title = "old";
  struct Case {
    const char* name;
    const FieldFunctions& field;
    Any value;
    bool taken;
    std::string after;  // title or initialPath of the record afterwards, "-" when empty
  };
  const Case cases[] = {
      {"text", fieldOf<ShowNativeFileDialog>("title"), Any{std::string("Pick")}, true, "Pick"},
      {"engaged optional text", fieldOf<ShowNativeFileDialog>("title"), Any{std::optional<std::string>("Opt")}, true,
       "Opt"},
      {"empty optional text clears", fieldOf<ShowNativeFileDialog>("title"), Any{std::optional<std::string>()}, true,
       "-"},
      {"number refused", fieldOf<ShowNativeFileDialog>("title"), Any{42}, false, "old"},
      {"path", fieldOf<ShowNativeFileDialog>("initialPath"), Any{Path("/a/b")}, true, "/a/b"},
      {"text for the path refused", fieldOf<ShowNativeFileDialog>("initialPath"), Any{std::string("/a/b")}, false,
       "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Any owner{titled};
    // The setter may move out of its argument, so it gets a copy and the const table stays intact.
    Any value = c.value;
    EXPECT_EQ(c.field.setter(owner, value), c.taken);
    const ShowNativeFileDialog& record = *owner.tryGet<ShowNativeFileDialog>();
    // The address of the function table tells which of the two members the case has set and
    // therefore which one to read back.
    const bool path = &c.field == &fieldOf<ShowNativeFileDialog>("initialPath");
    const std::string after = path ? (record.initialPath ? std::string(record.initialPath->text()) : "-")
                                   : record.title.value_or("-");
    EXPECT_EQ(after, c.after);
  }
  const FieldFunctions& many = fieldOf<ShowNativeFileDialog>("allowMultiSelect");
  ShowNativeFileDialog multi;
  multi.allowMultiSelect = true;
  // This flag follows the one-byte hash of the other bool fields, and false comes before true.
  EXPECT_EQ(many.hash(Any{multi}), fnv1a64Value(std::uint8_t{1}));
  EXPECT_EQ(many.hash(Any{ShowNativeFileDialog{}}), fnv1a64Value(std::uint8_t{0}));
  EXPECT_TRUE(many.less(Any{ShowNativeFileDialog{}}, Any{multi}));
}

// The hand-over between processes carries the event as the serializer's text.
TEST_F(GuiTypesTest, AppStartEventRoundTripsThroughTheSerializer) {
  // The second argument contains a space and punctuation; it must come back as one argument with
  // its text unchanged, and not be split at the space.
  const AppStartEvent sent{true, {"/opt/doravin/doravin", "brenthaval-doravin://signin?code=a b"}};
  const Result<std::string> text = Serializer::anyToText(Any{sent});
  ASSERT_TRUE(text);
  const Result<Any> read = Serializer::anyFromText(*text);
  ASSERT_TRUE(read);
  const AppStartEvent* event = read->tryGet<AppStartEvent>();
  // A null here would mean that the text was read back as some other type, so the type has to
  // survive along with the values.
  ASSERT_NE(event, nullptr);
  EXPECT_TRUE(event->isAdditionalInstance);
  EXPECT_EQ(event->args, sent.args);
}

using GuiFieldDeathTest = GuiTypesTest;

// Without a matching owner these two have no value to fall back on and end in an assertion. The
// suite's name ends in DeathTest so that GoogleTest runs it ahead of the ordinary suites.
// Assertions are sent to stderr inside each statement because it runs in the child process, whose
// stderr is matched against the text.
TEST_F(GuiFieldDeathTest, LessAndHashNeedTheirOwners) {
  const FieldFunctions& clickCount = fieldOf<MouseDownEvent>("clickCount");
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        clickCount.hash(Any{MouseUpEvent{}});
      },
      ::testing::ExitedWithCode(1), "Assertion \"false\" failed in TypeData.h");
  // The left owner is right and the right one is empty, so this shows that less checks its second
  // operand too.
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        clickCount.less(Any{MouseDownEvent{}}, Any{});
      },
      ::testing::ExitedWithCode(1), "Assertion \"false\" failed in TypeData.h");
}

// A setter that accepts a value takes its content instead of copying it, so the caller must not
// count on the argument afterwards. What stays behind depends on the field's type, as the three
// parts show.
TEST_F(GuiTypesTest, SettersMoveOwnedValuesIn) {
  Any action{actions::OpenUrl{}};
  Any url{std::string("https://example.invalid/a-long-address-beyond-the-short-string-buffer")};
  ASSERT_TRUE(fieldOf<actions::OpenUrl>("url").setter(action, url));
  // The Any still holds a std::string here, only with its text gone.
  EXPECT_TRUE(url.tryGet<std::string>()->empty());
  EXPECT_EQ(action.tryGet<actions::OpenUrl>()->url, "https://example.invalid/a-long-address-beyond-the-short-string-buffer");

  const FieldFunctions& data = fieldOf<PasteClipboardDataEvent>("data");
  Any paste{PasteClipboardDataEvent{}};
  // An empty value and an owner of the wrong class both give false, so hasValue can be asked
  // without checking the owner first.
  EXPECT_FALSE(data.hasValue(paste));
  EXPECT_FALSE(data.hasValue(Any{MouseDownEvent{}}));
  Any text{std::string("pasted")};
  ASSERT_TRUE(data.setter(paste, text));
  EXPECT_TRUE(data.hasValue(paste));
  // The field is an Any, so the whole argument moves in and leaves an empty Any, unlike the url
  // above, which left an empty string in its Any.
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(*paste.tryGet<PasteClipboardDataEvent>()->data.tryGet<std::string>(), "pasted");

  ResourceLoadErrorEvent failed;
  Any owner{failed};
  Any error{Error(std::string("disk full"))};
  ASSERT_TRUE(fieldOf<ResourceLoadErrorEvent>("error").setter(owner, error));
  EXPECT_EQ(owner.tryGet<ResourceLoadErrorEvent>()->error.message(), "disk full");
  // The error that was moved from has an empty message, not the "Unknown error" of a default-built
  // one.
  EXPECT_EQ(error.tryGet<Error>()->message(), "");
}

// Render handles are fetched from a storage by their own types, not as the numbers they hold.
TEST_F(GuiTypesTest, RenderHandleComponentsComeBackTyped) {
  // The storage is given a pointer to the counter, so the counter is declared first and destroyed
  // last.
  EntityIdCounter counter{1};
  fyrne::testing::MainStorage storage(&counter);
  const EntityId entity = storage.create();
  // The entity is looked up before the component: an id that was not created gives the first
  // message, an existing entity without the component the second.
  EXPECT_EQ(storage.get<gfx::FontRef>(EntityId{999}).error().message(), "Entity not found");
  EXPECT_EQ(storage.get<gfx::FontRef>(entity).error().message(), "Component not found");

  ASSERT_TRUE(storage.assign(entity, ComponentData<>(gfx::FontRef{})));
  ASSERT_TRUE(storage.assign(entity, ComponentData<>(gfx::TextureRef{7})));
  // The plain number goes onto the same entity as the texture handle. If handles were filed under
  // the number they hold, this 9 and the 7 above would claim one place; both are read back below.
  ASSERT_TRUE(storage.assign(entity, ComponentData<>(std::uint32_t{9})));
  Result<ComponentData<gfx::FontRef>> font = storage.get<gfx::FontRef>(entity);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->value(), storage.get<gfx::FontRef>(entity)->value());  // one shared value
  Result<ComponentData<gfx::TextureRef>> texture = storage.get<gfx::TextureRef>(entity);
  ASSERT_TRUE(texture);
  EXPECT_EQ(**texture, gfx::TextureRef{7});
  EXPECT_EQ(**storage.get<std::uint32_t>(entity), 9U);
}

// Path values compare by validity and text and hash by the text alone.
TEST(GuiPathValueTest, PathsHashTheirTextSignExtended) {
  EXPECT_EQ(Path("abc").hash(), 0x1a47e90bU);
  // With no bytes to hash, the result is the start value of 32-bit FNV-1a.
  EXPECT_EQ(Path().hash(), 0x811c9dc5U);
  // Bytes above 0x7F enter as negative chars: 0xC3 becomes 0xFFFFFFC3, and the first XOR gives
  // 0x811c9dc5 ^ 0xFFFFFFC3 = 0x7EE36206. Hashing them as unsigned bytes would give another
  // result.
  EXPECT_EQ(Path("\xC3\xA9").hash(), 0x3cfa68c1U);
  // "." is reduced to an empty text but stays a valid path, while a default-built Path is invalid.
  // The two therefore differ and still share a hash, so an equal hash alone does not prove equal
  // paths.
  const Path emptyRelative(".");
  ASSERT_TRUE(emptyRelative.valid());
  ASSERT_TRUE(emptyRelative.empty());
  EXPECT_FALSE(Path() == emptyRelative);
  EXPECT_EQ(Path().hash(), emptyRelative.hash());
}

}  // namespace
}  // namespace fyrne::gui
