/*
 * Checks that the graphics value types behave as registered when they are used only through the
 * type registry. The fixture binds the core types and the "gui" module before each test, so
 * typeInfo and db() resolve from the first line of a test body. Values travel inside Any, and the
 * calls go through the function tables of TypeInfo and FieldInfo, through Any's own conversions or
 * through Serializer. Most checks are table-driven, with a trace naming the row that failed.
 * Refused operations matter as much as accepted ones: the tables also state what the target must
 * hold afterwards.
 */
#include "fyrne/gfx/ValueTypes.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/ModuleInfo.h"
#include "fyrne/Serializer.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/Rect.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gfx/Vector3.h"
#include "fyrne/gfx/VectorJson.h"
#include "support/GfxTypesFixture.h"

namespace fyrne::gfx {
namespace {

using testing::GfxTypesTest;
using Json = nlohmann::json;

using Color = Color4<float>;
using Vec2F = Vector2<float>;
using Vec3F = Vector3<float>;
using RectF = Rect<float>;
using Vec2I = Vector2<int>;
using Vec3I = Vector3<int>;
using RectI = Rect<int>;

// Turns the filled slots of a function table into words, always in the order of the calls below.
// The expected listing spells out that order, so moving or renaming a word here changes every
// field line of it. Slots are only compared with null, not called.
std::string fieldOperations(const FieldFunctions& f) {
  std::string ops;
  const auto add = [&ops](bool present, const char* name) {
    if (present) {
      // The separator goes before every word but the first, so a setter and a getter give "set
      // get" with no space at either end, which matters inside the brackets of the listing.
      ops += ops.empty() ? "" : " ";
      ops += name;
    }
  };
  add(f.setter != nullptr, "set");
  add(f.getter != nullptr, "get");
  add(f.constraint != nullptr, "constraint");
  add(f.equals != nullptr, "equals");
  add(f.less != nullptr, "less");
  add(f.hash != nullptr, "hash");
  add(f.hasValue != nullptr, "hasValue");
  return ops;
}

// The seven types in registration order with id, full name, category, flags and whole-value
// operations, then their fields with index, field type, key and filled operation slots. Ids
// are written out, not recomputed, so a change of the id hash shows here.
TEST_F(GfxTypesTest, RegistrationListing) {
  // A vector cannot hold references, hence the wrappers. The order is significant twice: it orders
  // the listing, and it is compared with the module's own list at the end of the test.
  const std::vector<std::reference_wrapper<const TypeInfo>> types = {
      typeInfo<Color>(), typeInfo<Vec2F>(), typeInfo<Vec3F>(), typeInfo<RectF>(),
      typeInfo<Vec2I>(), typeInfo<Vec3I>(), typeInfo<RectI>(),
  };
  std::string listing;
  for (const TypeInfo& type : types) {
    const TypeFunctions& f = *type.functions;
    // The width of ten in {:#010x} includes the 0x prefix, so an id prints with all eight
    // hexadecimal digits. The word json appears only when both directions are present; a type with
    // just one of them would be listed as having none.
    listing += fmt::format("{} {:#010x} {} {} {:#x}{}{}{}{}{}\n", type.name, static_cast<std::uint32_t>(type.id),
                           type.fullName, type.categoryName(), type.flags, f.equals ? " equals" : "",
                           f.less ? " less" : "", f.hash ? " hash" : "", f.hasValue ? " hasValue" : "",
                           f.toJson && f.fromJson ? " json" : "");
    for (const FieldInfo* field : type.fields) {
      // None of the expected lines ends in "flagged", so a field that becomes transient, optional
      // or read-only breaks the comparison without saying which of the three flags it was.
      listing += fmt::format("  {} {} {} {:#010x} {} [{}]{}\n", field->index, field->name, field->type->name,
                             static_cast<std::uint32_t>(field->id), field->fullName,
                             fieldOperations(*field->functions),
                             field->isTransient || field->isOptional || field->isReadOnly ? " flagged" : "");
    }
  }
  // Fields of the same name share an id across types: x is 0xfd0c5087 in all four vectors,
  // whatever its number type. The id alone therefore does not identify a field, while the full
  // name does. The fields xy and wh have neither less nor hash, just as the vector types they hold
  // have none.
  EXPECT_EQ(listing,
            "Color 0x5526ee5a gui.primitives.Color primitive 0x2 equals hasValue\n"
            "  0 r Float32 0xf70c4715 gui.primitives.Color.r [set get equals less hash hasValue]\n"
            "  1 g Float32 0xe20c2606 gui.primitives.Color.g [set get equals less hash hasValue]\n"
            "  2 b Float32 0xe70c2de5 gui.primitives.Color.b [set get equals less hash hasValue]\n"
            "  3 a Float32 0xe40c292c gui.primitives.Color.a [set get equals less hash hasValue]\n"
            "Vec2F 0x64f5b973 gui.primitives.Vec2F primitive 0x2 equals hasValue json\n"
            "  0 x Float32 0xfd0c5087 gui.primitives.Vec2F.x [set get equals less hash hasValue]\n"
            "  1 y Float32 0xfc0c4ef4 gui.primitives.Vec2F.y [set get equals less hash hasValue]\n"
            "Vec3F 0x42f34556 gui.primitives.Vec3F primitive 0x2 equals hasValue json\n"
            "  0 x Float32 0xfd0c5087 gui.primitives.Vec3F.x [set get equals less hash hasValue]\n"
            "  1 y Float32 0xfc0c4ef4 gui.primitives.Vec3F.y [set get equals less hash hasValue]\n"
            "  2 z Float32 0xff0c53ad gui.primitives.Vec3F.z [set get equals less hash hasValue]\n"
            "RectF 0xcb2634b1 gui.primitives.RectF primitive 0x2 equals hasValue\n"
            "  0 xy Vec2F 0x58637fda gui.primitives.RectF.xy [set get equals hasValue]\n"
            "  1 wh Vec2F 0x6747c0fa gui.primitives.RectF.wh [set get equals hasValue]\n"
            "Vec2I 0x71f5cdea gui.primitives.Vec2I primitive 0x2 equals hasValue json\n"
            "  0 x Int32 0xfd0c5087 gui.primitives.Vec2I.x [set get equals less hash hasValue]\n"
            "  1 y Int32 0xfc0c4ef4 gui.primitives.Vec2I.y [set get equals less hash hasValue]\n"
            "Vec3I 0x4df356a7 gui.primitives.Vec3I primitive 0x2 equals hasValue json\n"
            "  0 x Int32 0xfd0c5087 gui.primitives.Vec3I.x [set get equals less hash hasValue]\n"
            "  1 y Int32 0xfc0c4ef4 gui.primitives.Vec3I.y [set get equals less hash hasValue]\n"
            "  2 z Int32 0xff0c53ad gui.primitives.Vec3I.z [set get equals less hash hasValue]\n"
            "RectI 0xc42629ac gui.primitives.RectI primitive 0x2 equals hasValue\n"
            "  0 xy Vec2I 0x58637fda gui.primitives.RectI.xy [set get equals hasValue]\n"
            "  1 wh Vec2I 0x6747c0fa gui.primitives.RectI.wh [set get equals hasValue]\n");

  // The module is taken from one type only; the comparison of its primitives below shows that the
  // other six belong to it as well.
  const ModuleInfo& module = *typeInfo<Color>().module;
  EXPECT_EQ(module.name, "gui");
  std::vector<const TypeInfo*> expected;
  for (const TypeInfo& type : types) {
    // Binding the wrapper to a const TypeInfo& unwraps it, so &type is the address of the
    // registered object and not of the wrapper in the vector. The lookups below compare identity:
    // an equal copy of the type information would not pass.
    expected.push_back(&type);
    EXPECT_EQ(&db().findType(type.fullName), &type) << type.fullName;
    for (const FieldInfo* field : type.fields) {
      EXPECT_EQ(&db().findField(field->fullName), field) << field->fullName;
    }
  }
  // Comparing whole vectors also catches an additional type or a changed order, which the lookups
  // by name would miss.
  EXPECT_EQ(module.primitives, expected);
  EXPECT_TRUE(module.models.empty());
}

// Default values, and the has-value operation for plain values and optionals.
TEST_F(GfxTypesTest, DefaultsAndHasValue) {
  // The Any from the factory is a temporary; it lives until the comparison is done, so the pointer
  // from tryGet stays valid that long. A default colour is opaque black, not all zeros. The outer
  // parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(*typeInfo<Color>().functions->factory().tryGet<Color>(), (Color{0, 0, 0, 1}));
  EXPECT_EQ(*typeInfo<RectI>().functions->factory().tryGet<RectI>(), (RectI{{0, 0}, {0, 0}}));
  EXPECT_EQ(*typeInfo<Vec3F>().functions->factory().tryGet<Vec3F>(), (Vec3F{0, 0, 0}));

  const auto hasValue = typeInfo<Vec2F>().functions->hasValue;
  EXPECT_TRUE(hasValue(Any(Vec2F{1, 2})));
  // Having a value means presence, not being non-zero: an engaged optional with a zero vector
  // counts.
  EXPECT_TRUE(hasValue(Any(std::optional<Vec2F>(Vec2F{}))));
  EXPECT_FALSE(hasValue(Any(std::optional<Vec2F>())));
  // A value of another type counts as no value, even with the same components.
  EXPECT_FALSE(hasValue(Any(Vec2I{1, 2})));
}

// Field access through the registered operations: no conversion on set; a missing owner reads
// as zero; componentwise exact equality of whole values, integer vectors included.
TEST_F(GfxTypesTest, FieldOperations) {
  const FieldInfo& vecX = typeInfo<Vec2F>().getField("x");
  const FieldInfo& rectWh = typeInfo<RectF>().getField("wh");
  const FieldInfo& colorR = typeInfo<Color>().getField("r");
  const FieldInfo& colorG = typeInfo<Color>().getField("g");

  // The state after the call is checked for refused values too, so a setter that writes first and
  // then reports failure does not pass.
  struct SetCase {
    const char* trace;
    const FieldInfo& field;
    Any owner;
    Any value;
    bool accepted;
    Any after;
  };
  // The type of the literal decides the case: 5.5f is a Float32, 5 an Int32 and 5.0 a Float64. The
  // value 5 would fit a float exactly, yet it is refused, because a setter matches types and does
  // not convert.
  SetCase sets[] = {
      {"float field takes Float32", vecX, Any(Vec2F{1, 2}), Any(5.5f), true, Any(Vec2F{5.5f, 2})},
      {"float field refuses Int32", vecX, Any(Vec2F{1, 2}), Any(5), false, Any(Vec2F{1, 2})},
      {"float field refuses Float64", vecX, Any(Vec2F{1, 2}), Any(5.0), false, Any(Vec2F{1, 2})},
      {"engaged optional value", vecX, Any(Vec2F{1, 2}), Any(std::optional<float>(3)), true, Any(Vec2F{3, 2})},
      {"owner in an optional", vecX, Any(std::optional<Vec2F>(Vec2F{1, 2})), Any(7.0f), true,
       Any(std::optional<Vec2F>(Vec2F{7, 2}))},
      {"owner of another type", vecX, Any(Vec2I{1, 2}), Any(7.0f), false, Any(Vec2I{1, 2})},
      {"wh takes Vec2F", rectWh, Any(RectF{{1, 2}, {3, 4}}), Any(Vec2F{5, 6}), true, Any(RectF{{1, 2}, {5, 6}})},
      {"wh refuses Vec2I", rectWh, Any(RectF{{1, 2}, {3, 4}}), Any(Vec2I{5, 6}), false,
       Any(RectF{{1, 2}, {3, 4}})},
  };
  // The rows are taken by non-const reference because the setter changes the owner in place.
  for (SetCase& c : sets) {
    SCOPED_TRACE(c.trace);
    EXPECT_EQ(c.field.functions->setter(c.owner, c.value), c.accepted);
    EXPECT_TRUE(c.owner.equals(c.after));
  }

  struct GetCase {
    const char* trace;
    const FieldInfo& field;
    Any owner;
    Any expected;
  };
  // The Vec2F row has 3 where a colour would have r. Reading 0 shows that the getter checks the
  // owner's type instead of taking the first float it finds.
  const GetCase gets[] = {
      {"colour channel", colorG, Any(Color{0.25f, 0.5f, 1, 1}), Any(0.5f)},
      {"r of a Vec2F is zero", colorR, Any(Vec2F{3, 4}), Any(0.0f)},
      {"wh of nothing is a zero vector", rectWh, Any{}, Any(Vec2F{})},
      {"rectangle extent", typeInfo<RectI>().getField("wh"), Any(RectI{{1, 2}, {3, 4}}), Any(Vec2I{3, 4})},
  };
  for (const GetCase& c : gets) {
    SCOPED_TRACE(c.trace);
    const Any value = c.field.functions->getter(c.owner);
    // The type is checked on its own, so the fallback zero must have the field's type: a Float32
    // for r, a Vec2F for wh.
    EXPECT_EQ(&value.type(), &c.expected.type());
    EXPECT_TRUE(value.equals(c.expected));
  }

  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct EqualCase {
    const char* trace;
    Any a;
    Any b;
    bool equal;
  };
  // The first two rows rule out a comparison of bytes, which would give the opposite answer in
  // both: +0 and -0 differ in their bits but compare equal, while a NaN is unequal even to itself.
  const EqualCase equals[] = {
      {"colours differing in the sign of a zero", Any(Color{0.0f, 1, 0, 1}), Any(Color{-0.0f, 1, 0, 1}), true},
      {"colours with a NaN channel", Any(Color{nan, 1, 0, 1}), Any(Color{nan, 1, 0, 1}), false},
      {"colours differing in alpha", Any(Color{1, 1, 1, 1}), Any(Color{1, 1, 1, 0.5f}), false},
      {"equal Vec2I", Any(Vec2I{3, -4}), Any(Vec2I{3, -4}), true},
      {"different Vec2I", Any(Vec2I{3, -4}), Any(Vec2I{3, 4}), false},
      {"equal Vec3I", Any(Vec3I{1, 2, 3}), Any(Vec3I{1, 2, 3}), true},
      {"equal RectI", Any(RectI{{1, 2}, {3, 4}}), Any(RectI{{1, 2}, {3, 4}}), true},
      {"RectF differing in height", Any(RectF{{1, 2}, {3, 4}}), Any(RectF{{1, 2}, {3, 5}}), false},
      {"Vec2F and Vec2I", Any(Vec2F{1, 2}), Any(Vec2I{1, 2}), false},
  };
  for (const EqualCase& c : equals) {
    SCOPED_TRACE(c.trace);
    EXPECT_EQ(c.a.equals(c.b), c.equal);
  }

  // The component operations: order of floats, hashes of +0 and -0 alike, no owner unequal.
  EXPECT_TRUE(colorR.functions->less(Any(Color{0.25f}), Any(Color{0.5f})));
  // Any ordered comparison with a NaN is false, so less gives false here and would with the
  // operands swapped too.
  EXPECT_FALSE(colorR.functions->less(Any(Color{nan}), Any(Color{0.5f})));
  // Values that compare equal must hash alike, or lookups in hashed containers fail. Since +0
  // equals -0, hashing the raw bits of the float would break this.
  EXPECT_EQ(colorR.functions->hash(Any(Color{0.0f})), colorR.functions->hash(Any(Color{-0.0f})));
  EXPECT_NE(colorR.functions->hash(Any(Color{0.0f})), colorR.functions->hash(Any(Color{1.0f})));
  // The r of a default colour is 0, and the getter reads 0 for a missing owner, yet the two are
  // not equal. The operation looks at the owners and does not just compare what the getters
  // return.
  EXPECT_FALSE(colorR.functions->equals(Any(Color{}), Any{}));
  // Only the field itself is compared: the positions {1, 2} and {9, 9} differ, the extents agree.
  EXPECT_TRUE(rectWh.functions->equals(Any(RectF{{1, 2}, {3, 4}}), Any(RectF{{9, 9}, {3, 4}})));
}

// Text conversions through the registry, in both of its forms: from an Any to a value
// (tryConvert, TypeFunctions::convertFrom) and from a typed value into an Any of the target type
// (Any::convertFrom), each in both directions.
TEST_F(GfxTypesTest, TextConversionsThroughTheRegistry) {
  using Value = std::variant<Color, Vec2F, RectF, Vec2I, RectI>;
  struct Case {
    const TypeInfo& type;
    const char* text;
    std::optional<Value> expected;  // none: the text does not convert
    // Stays null in the rows whose text does not convert, as there is no value to write back.
    const char* written = nullptr;
  };
  // Reading accepts more than writing produces. In "#ff8000" the middle channel is 0x80 = 128, and
  // 128 / 255 is written as 0.5019608, so the hexadecimal form comes back as decimals. A space is
  // accepted after a comma but not before it. Integer vectors refuse a fraction in text, while
  // their JSON form truncates it.
  const Case cases[] = {
      {typeInfo<Color>(), "#ff8000", Color{1, 128 / 255.0f, 0, 1}, "1,0.5019608,0,1"},
      {typeInfo<Color>(), "#fff", std::nullopt},
      {typeInfo<Vec2F>(), "1.5, 2", Vec2F{1.5f, 2}, "1.5,2"},
      {typeInfo<Vec2F>(), "1.5 ,2", std::nullopt},
      {typeInfo<Vec2F>(), "1,2,3", Vec2F{1, 2}, "1,2"},  // text after the second number ignored
      {typeInfo<Vec2I>(), "1.5,2", std::nullopt},
      {typeInfo<Vec2I>(), "-3,4", Vec2I{-3, 4}, "-3,4"},
      {typeInfo<RectF>(), "0.5,1,2,3", RectF{{0.5f, 1}, {2, 3}}, "0.5,1,2,3"},
      {typeInfo<RectI>(), "1,2,3", std::nullopt},
      {typeInfo<RectI>(), "1,2,3,4", RectI{{1, 2}, {3, 4}}, "1,2,3,4"},
  };
  // A marker value: a failed Any::convertFrom must leave its target as it was, whereas the
  // convertFrom of the function table reports failure by returning an empty Any.
  const Any unchanged(std::string("unchanged"));
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} from \"{}\"", c.type.name, c.text));
    // Visiting the variant makes the Any hold the concrete type, such as Vec2F. Wrapping the
    // variant itself would make an Any of the variant type, which equals none of the results.
    const Any expected = c.expected ? std::visit([](const auto& v) { return Any(v); }, *c.expected) : Any{};

    EXPECT_TRUE(c.type.functions->convertFrom(Any(std::string(c.text))).equals(expected));
    Any target = unchanged;
    EXPECT_EQ(target.convertFrom(std::string(c.text), c.type), c.expected.has_value());
    EXPECT_TRUE(target.equals(c.expected ? expected : unchanged));
    // Rows without a value end here; the code below dereferences both the expected value and the
    // written text.
    if (!c.expected) {
      continue;
    }

    EXPECT_EQ(expected.tryConvert<std::string>(), c.written);
    // The typed form of convertFrom needs the static type of its source, which only the visitor
    // knows.
    std::visit(
        [&](const auto& v) {
          EXPECT_EQ(Any(std::optional(v)).tryConvert<std::string>(), c.written);  // an engaged optional
          Any text;
          EXPECT_TRUE(text.convertFrom(v, typeInfo<std::string>()));
          EXPECT_TRUE(text.equals(Any(std::string(c.written))));
        },
        *c.expected);
  }
  // Three-component vectors have no text form.
  EXPECT_FALSE(Any(Vec3F{1, 2, 3}).tryConvert<std::string>());
  EXPECT_FALSE(Any(std::string("1,2,3")).tryConvert<Vec3I>());
}

// Vec2F to Vec2I goes toward zero (NaN 0, beyond the range the nearest end); Vec2I to Vec2F to
// the nearest float. No other pair of the value types converts.
TEST_F(GfxTypesTest, VectorConversions) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Vec2F from;
    Vec2I to;
  };
  // The value -2147483648.0f is exactly the lowest int and in range; -1e20f is clamped to the same
  // end. A plain cast of a NaN or an out-of-range float to int is undefined in C++, so the
  // conversion has to handle these before casting. The lowest int is written as -2147483647 - 1
  // because 2147483648 does not fit an int literal.
  const Case cases[] = {
      {{1.9f, -1.9f}, {1, -1}},
      {{nan, 1e20f}, {0, 2147483647}},
      {{-1e20f, -2147483648.0f}, {-2147483647 - 1, -2147483647 - 1}},
      {{std::numeric_limits<float>::infinity(), -0.5f}, {2147483647, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("({}, {})", c.from.x, c.from.y));
    EXPECT_EQ(Any(c.from).tryConvert<Vec2I>(), c.to);
    Any target;
    // A fatal check, since tryGet on the next line is dereferenced without a test.
    ASSERT_TRUE(target.convertFrom(c.from, typeInfo<Vec2I>()));
    EXPECT_EQ(*target.tryGet<Vec2I>(), c.to);
  }
  // 16777217 is 2^24 + 1, the first positive integer a float cannot hold. It lies halfway between
  // two floats and rounds to the even one, 16777216.
  EXPECT_EQ(Any(Vec2I{16777217, -3}).tryConvert<Vec2F>(), (Vec2F{16777216.0f, -3}));
  const Any fromOptional = typeInfo<Vec2F>().functions->convertFrom(Any(std::optional<Vec2I>(Vec2I{2, 3})));
  EXPECT_TRUE(fromOptional.equals(Any(Vec2F{2, 3})));

  // One target serves all three attempts, so the final check for emptiness shows that none of them
  // wrote to it.
  Any target;
  EXPECT_FALSE(target.convertFrom(Vec3F{1, 2, 3}, typeInfo<Vec3I>()));
  EXPECT_FALSE(target.convertFrom(RectF{}, typeInfo<RectI>()));
  EXPECT_FALSE(target.convertFrom(Color{}, typeInfo<Vec3F>()));
  EXPECT_TRUE(target.empty());
}

// The JSON form of the vectors, read and written by the serializer, and its errors.
TEST_F(GfxTypesTest, VectorJson) {
  struct Case {
    const TypeInfo& type;
    const char* json;
    Any expected;               // empty: an error
    const char* error = "";     // the error's message
  };
  // Numbers are clamped, not wrapped: 4294967296 is 2^32 and would become 0 if its low 32 bits
  // were kept, but reads as 2147483647. Booleans count as 1 and 0. Elements beyond the vector's
  // size are ignored, while missing ones are an error. The expected messages are nlohmann/json's
  // own texts, so an update of that library can change them.
  const Case cases[] = {
      {typeInfo<Vec2I>(), "[1.9, -1.9]", Any(Vec2I{1, -1})},
      {typeInfo<Vec2I>(), "[true, 2]", Any(Vec2I{1, 2})},
      {typeInfo<Vec2I>(), "[1e20, -1e20, 7]", Any(Vec2I{2147483647, -2147483647 - 1})},
      {typeInfo<Vec2I>(), "[4294967296, 3]", Any(Vec2I{2147483647, 3})},
      {typeInfo<Vec3I>(), "[1, 2, 3, 4]", Any(Vec3I{1, 2, 3})},
      {typeInfo<Vec2F>(), "[0.5, 2, false]", Any(Vec2F{0.5f, 2})},
      // Beyond the float range the nearest end of it, as the integers: an infinity would be
      // written back as null, which no vector reads.
      {typeInfo<Vec3F>(), "[1e300, -1e300, 1e-300]",
       Any(Vec3F{std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 0})},
      {typeInfo<Vec2I>(), R"(["1", 2])", Any{}, "[json.exception.type_error.302] type must be number, but is string"},
      {typeInfo<Vec2I>(), R"({"x": 1})", Any{},
       "[json.exception.type_error.305] cannot use operator[] with a numeric argument with object"},
      {typeInfo<Vec2F>(), "[1]", Any{}, "[json.exception.out_of_range.401] array index 1 is out of range"},
      {typeInfo<Vec3F>(), "[1, 2]", Any{}, "[json.exception.out_of_range.401] array index 2 is out of range"},
      {typeInfo<Vec3I>(), "null", Any{},
       "[json.exception.type_error.305] cannot use operator[] with a numeric argument with null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} from {}", c.type.name, c.json));
    const Result<Any> read = Serializer::valueFromText(c.json, c.type, false);
    if (c.expected.empty()) {
      // Fatal, because error() on the next line is meaningful only for a failed result.
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().message(), c.error);
    } else {
      ASSERT_TRUE(read) << read.error().message();
      EXPECT_TRUE(read->equals(c.expected));
    }
  }

  // Writing: floats as JSON floating-point numbers, integers as integers; zeros for no value.
  const auto write = [](const Any& value) {
    Result<std::unique_ptr<Json>> json = Serializer{}.toJson(value);
    // The part after << is evaluated only when the check fails, so error() is not called on a
    // success.
    EXPECT_TRUE(json) << json.error().message();
    // On failure the empty string makes the caller's comparison fail as well, instead of
    // dereferencing a result that has no value.
    return json ? (*json)->dump() : std::string();
  };
  EXPECT_EQ(write(Any(Vec2F{0.5f, -2})), "[0.5,-2.0]");
  EXPECT_EQ(write(Any(Vec3I{1, -2, 3})), "[1,-2,3]");
  EXPECT_EQ(write(Any(Vec3F{})), "[0.0,0.0,0.0]");
  Json zeros;
  vectorToJson<Vec2I>(Any(std::optional<Vec2I>()), zeros);
  EXPECT_EQ(zeros.dump(), "[0,0]");
  // The same Json is used again: the result must replace its content, as appending would give four
  // zeros. A Vec2F counts as no value here and is not converted, so 1 and 2 do not appear.
  vectorToJson<Vec2I>(Any(Vec2F{1, 2}), zeros);
  EXPECT_EQ(zeros.dump(), "[0,0]");

  // Reading into an Any declared as Vec2F takes the Vec2I conversion.
  Any declaredFloat(Vec2F{});
  // The type already held by the Any is the target type. The array is read as Vec2I and then
  // converted, so the Any still holds a Vec2F afterwards.
  vectorFromJson<Vec2I>(Json::parse("[3, -4]"), declaredFloat);
  EXPECT_TRUE(declaredFloat.equals(Any(Vec2F{3, -4})));
}

using GfxTypesDeathTest = GfxTypesTest;

// Broken invariants of the registered operations end the process: a vector read into an Any
// declared with a type it does not convert to, and the order of components without owners.
TEST_F(GfxTypesDeathTest, InternalErrorsAreAssertions) {
  // The block runs in a child process that is expected to exit with code 1, and the text is a
  // pattern matched against its stderr. Assertion reporting is switched inside the block so that
  // it affects the child alone.
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        Any declaredRect(RectI{});
        vectorFromJson<Vec2I>(Json::parse("[1, 2]"), declaredRect);
      },
      ::testing::ExitedWithCode(1), "Assertion \"res\" failed in VectorJson.cpp");
  // Unlike equals, which answers false for a missing owner, less has no answer to give and
  // asserts. The cast to void marks the result as deliberately dropped.
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        (void)typeInfo<Vec2F>().getField("x").functions->less(Any(Vec2F{}), Any{});
      },
      ::testing::ExitedWithCode(1), "Assertion \"false\" failed");
}

// A record holding a colour and an integer vector, as the GUI configuration stores them.
struct Swatch {
  // The three fields cover both ways a value goes into JSON: Color and RectF have no JSON
  // functions and are stored as text, while Vec2I has them and is stored as an array.
  Color color;
  Vec2I size;
  RectF area;
};

// Only a distinct type for bindModule to tell this module from "gui"; it needs no members.
struct TestModuleTag {};

TEST_F(GfxTypesTest, RecordsSerializeColoursAsTextAndVectorsAsArrays) {
  // Has to come before any use of typeInfo<Swatch>() or the serializer on a Swatch. The field
  // types are already registered by the fixture.
  db().bindModule<TestModuleTag>("test", [](TypeDb& typeDb) {
    typeDb.registerModel<Swatch>("Swatch", [](TypeBuilder<Swatch>& t) {
      t.bindField<&Swatch::color>("color");
      t.bindField<&Swatch::size>("size");
      t.bindField<&Swatch::area>("area");
    });
  });
  const Swatch swatch{Color{1, 128 / 255.0f, 0, 1}, Vec2I{3, -4}, RectF{{0.5f, 1}, {20, 10}}};
  Result<std::unique_ptr<Json>> json = Serializer{}.toJson(Any(swatch));
  ASSERT_TRUE(json) << json.error().message();
  // The keys come out in alphabetical order, not in the order of binding, because nlohmann::json
  // keeps objects in a sorted map by default.
  EXPECT_EQ((*json)->dump(), R"({"area":"0.5,1,20,10","color":"1,0.5019608,0,1","size":[3,-4]})");

  Result<Any> back = Serializer{}.fromJson(*json, typeInfo<Swatch>());
  ASSERT_TRUE(back) << back.error().message();
  // Points into the value held by back, so it is valid only as long as back is.
  const Swatch* read = back->tryGet<Swatch>();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->color, swatch.color);
  EXPECT_EQ(read->size, swatch.size);
  EXPECT_EQ(read->area, swatch.area);

  // Any accepted colour text reads back, the hexadecimal form included; a bad one is an error.
  Result<Any> hex = Serializer::valueFromText(R"({"area":"0,0,1,1","color":"#ff8000","size":[3,-4]})",
                                              typeInfo<Swatch>(), false);
  ASSERT_TRUE(hex) << hex.error().message();
  EXPECT_EQ(hex->tryGet<Swatch>()->color, swatch.color);
  // One field that cannot be read fails the whole record; the colour does not fall back to its
  // default.
  EXPECT_FALSE(Serializer::valueFromText(R"({"area":"0,0,1,1","color":"#fff","size":[3,-4]})",
                                         typeInfo<Swatch>(), false));

  // The annotated form carries the types and reads back without naming one.
  Result<std::string> annotated = Serializer::anyToText(Any(swatch));
  ASSERT_TRUE(annotated) << annotated.error().message();
  Result<Any> annotatedBack = Serializer::anyFromText(*annotated);
  ASSERT_TRUE(annotatedBack) << annotatedBack.error().message();
  // Swatch has no operator==, so the direct checks above go field by field, while this one
  // compares whole records through Any.
  EXPECT_TRUE(annotatedBack->equals(Any(swatch)));
}

}  // namespace
}  // namespace fyrne::gfx
