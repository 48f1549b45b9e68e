/*
 * Holds the MessagePack writer and the indexed reader to the behaviour of nlohmann::json, which
 * serves as the reference. A shared list of edge values goes through PackedWriter and is compared
 * with the library's encoding byte by byte; apart from binary values, it also goes through
 * PackedDocument and is compared with the library's decoding. Bytes that cannot be indexed give a
 * null document, so a caller has to test the pointer before using the root. The remaining tests
 * cover the nesting limit, access to values and members, and the search for sorted keys in both
 * document forms.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fyrne/detail/JsonNesting.h"
#include "fyrne/detail/PackedDocument.h"
#include "fyrne/detail/PackedWriter.h"
#include "fyrne/detail/SortedMembers.h"

namespace fyrne::detail {
namespace {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// Equal values of equal kinds all the way down (the library's == takes 5 and 5U as equal).
bool sameKinds(const Json& left, const Json& right) {
  if (left.type() != right.type() || left != right) {
    return false;
  }
  // The comparison above treats numbers inside containers just as loosely, so [5] and [5U] get
  // this far and the elements have to be visited one by one.
  if (left.is_array()) {
    for (std::size_t i = 0; i < left.size(); ++i) {
      if (!sameKinds(left[i], right[i])) {
        return false;
      }
    }
  } else if (left.is_object()) {
    for (const auto& [key, member] : left.items()) {
      // Equal objects have the same keys, so at() finds the member and visiting one side is
      // enough.
      if (!sameKinds(member, right.at(key))) {
        return false;
      }
    }
  }
  return true;
}

// The keys are distinct, so the object has exactly the given number of members. The library orders
// them as text, with k10000 before k1001.
Json objectOf(std::size_t members) {
  Json object = Json::object();
  for (std::size_t i = 0; i < members; ++i) {
    object["k" + std::to_string(1000 + i)] = i;
  }
  return object;
}

// Every form boundary of the encoder: integer widths on both sides of zero, floats that 32 bits
// hold exactly and those they do not, string, array and map lengths, binary values.
std::vector<Json> edgeValues() {
  std::vector<Json> values = {nullptr, true, false, Json::array(), Json::object(), ""};
  // The values stand on both sides of each change of width: 127 fits in a single byte, 128 needs a
  // type byte and a value byte, and 256 needs two value bytes.
  for (unsigned long long number : {0ULL, 127ULL, 128ULL, 255ULL, 256ULL, 65535ULL, 65536ULL, 4294967295ULL,
                                    4294967296ULL, std::numeric_limits<unsigned long long>::max()}) {
    values.emplace_back(number);
  }
  // -32 is the lowest number that fits in a single byte. The positive ones are of the signed kind,
  // yet the library encodes them in the same forms as unsigned numbers.
  for (long long number : {0LL, 5LL, 200LL, 70000LL, 5000000000LL, -1LL, -32LL, -33LL, -128LL, -129LL, -32768LL,
                           -32769LL, -2147483648LL, -2147483649LL, std::numeric_limits<long long>::min()}) {
    values.emplace_back(number);
  }
  // 0.5 passes through a 32-bit float unchanged, 0.1 does not, and 3.5e38 lies beyond the largest
  // float.
  for (double number : {0.0, -0.0, 0.5, 0.1, 1e300, -1.25e-300, 3.4028234663852886e38, 3.5e38,
                        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    values.emplace_back(number);
  }
  // 31 is the longest text whose length fits into the type byte; 255 and 65535 are the last
  // lengths for one and two length bytes.
  for (std::size_t length : {31U, 32U, 255U, 256U, 65535U, 65536U}) {
    values.emplace_back(std::string(length, 'x'));
  }
  // Arrays and maps have room for 15 entries in the type byte, and 16 is the first count that
  // needs length bytes.
  for (std::size_t length : {15U, 16U, 65535U, 65536U}) {
    values.emplace_back(Json(std::vector<int>(length, 1)));
    values.push_back(objectOf(length));
  }
  values.push_back(Json::parse(R"({"b":[1,{"z":null,"a":-3.5}],"a":"\u00fc","":{}})"));
  values.push_back(Json::binary({1, 2, 3}));
  // The second argument is a subtype, which makes the encoder write an extension instead of a
  // plain binary value.
  values.push_back(Json::binary({1, 2, 3, 4}, 7));
  return values;
}

TEST(PackedWriterTests, WritesWhatTheLibraryEncoderWrites) {
  for (const Json& value : edgeValues()) {
    // The trace is cut to 80 characters because some values have 65536 elements.
    SCOPED_TRACE(value.dump().substr(0, 80));
    Bytes written;
    PackedWriter writer(written);
    ASSERT_TRUE(writer.json(value, 1));
    EXPECT_EQ(written, Json::to_msgpack(value));
  }
}

TEST(PackedWriterTests, RefusesNestingBeyondTheLimit) {
  Json deep = 1;
  // Builds exactly kMaxJsonNesting arrays around the number, which itself takes up no level.
  for (std::size_t level = 0; level < kMaxJsonNesting; ++level) {
    deep = Json::array({deep});
  }
  Bytes written;
  EXPECT_TRUE(PackedWriter(written).json(deep, 1)) << "the limit itself is allowed";
  // The second argument is the level at which the value starts. Starting one level further in, the
  // same value has its innermost array beyond the limit.
  EXPECT_FALSE(PackedWriter(written).json(deep, 2));
}

TEST(PackedDocumentTests, ReadsWhatTheLibraryDecoderReads) {
  for (const Json& value : edgeValues()) {
    // Binary values are not indexed, as a later test checks.
    if (value.is_binary()) {
      continue;
    }
    SCOPED_TRACE(value.dump().substr(0, 80));
    const Bytes bytes = Json::to_msgpack(value);
    const std::unique_ptr<PackedDocument> document = PackedDocument::index(bytes);
    ASSERT_NE(document, nullptr);
    // The reference is the library's decoding and not the original value, since encoding does not
    // keep each kind: a signed 5 is written as the byte 0x05 and comes back unsigned.
    EXPECT_TRUE(sameKinds(document->root().toJson(), Json::from_msgpack(bytes)));
  }
  // Forms the library's encoder never writes, read as its decoder reads them.
  const Bytes forms[] = {
      {0xD0, 0x05},                          // int 8 of a positive number: signed
      {0xD3, 0, 0, 0, 0, 0, 0, 0, 0x09},     // int 64
      {0xCD, 0x00, 0x05},                    // uint 16 of a small number
      {0xCA, 0x3D, 0xCC, 0xCC, 0xCD},        // float 32 of 0.1
      {0xD9, 0x01, 'a'},                     // str 8 of a short text
      {0xDC, 0x00, 0x01, 0xC0},              // array 16 of one element
      {0xDE, 0x00, 0x01, 0xA1, 'k', 0xE0},   // map 16 of one member
  };
  for (const Bytes& bytes : forms) {
    SCOPED_TRACE(Json(bytes).dump());
    const std::unique_ptr<PackedDocument> document = PackedDocument::index(bytes);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(sameKinds(document->root().toJson(), Json::from_msgpack(bytes)));
  }
}

// What the library refuses is never indexed; what the library's document would reorder or
// merge, and binary values, are left to it.
TEST(PackedDocumentTests, IndexesOnlyWhatItReadsAlike) {
  // The byte 0x91 opens an array of one element, so n of them followed by 0x01 are n nested arrays
  // around the number 1. The first buffer has one array more than the limit allows, the second
  // exactly as many.
  Bytes deep(kMaxJsonNesting + 1, 0x91);
  deep.push_back(0x01);
  Bytes limit(kMaxJsonNesting, 0x91);
  limit.push_back(0x01);
  struct Case {
    const char* name;
    Bytes bytes;
    bool indexed;
  };
  // Announced lengths are checked against the bytes that follow: an array of 0xFFFFFFFF elements
  // with one byte behind it is refused. Keys have to ascend strictly as unsigned bytes, with a
  // prefix before its extension: "a", "ab", then 0xC3, which as a signed char would come before
  // "a".
  const Case cases[] = {
      {"nothing", {}, false},
      {"unused byte", {0xC1}, false},
      {"trailing bytes", {0x01, 0x02}, false},
      {"text cut short", {0xA3, 'a', 'b'}, false},
      {"number cut short", {0xCD, 0x01}, false},
      {"array longer than the bytes", {0xDD, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, false},
      {"map key that is no text", {0x81, 0x01, 0x02}, false},
      {"keys in descending order", {0x82, 0xA1, 'b', 0x01, 0xA1, 'a', 0x02}, false},
      {"key twice", {0x82, 0xA1, 'a', 0x01, 0xA1, 'a', 0x02}, false},
      {"binary", {0xC4, 0x01, 0x07}, false},
      {"extension", {0xD4, 0x01, 0x07}, false},
      {"nesting beyond the limit", deep, false},
      {"nesting at the limit", limit, true},
      {"keys in ascending byte order, a prefix first", {0x83, 0xA1, 'a', 0x01, 0xA2, 'a', 'b', 0x02, 0xA1, 0xC3, 0x03},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PackedDocument::index(c.bytes) != nullptr, c.indexed);
  }
}

TEST(PackedDocumentTests, ReadsAsTheLibraryDocumentReads) {
  const Json source = Json::parse(R"({"a":[1,-2,"x"],"b":{"c":null},"d":2.5,"e":true})");
  const Bytes bytes = Json::to_msgpack(source);
  const std::unique_ptr<PackedDocument> document = PackedDocument::index(bytes);
  ASSERT_NE(document, nullptr);
  const PackedValue root = document->root();
  EXPECT_EQ(root.size(), 4U);
  EXPECT_TRUE(root.contains("d"));
  // find answers a missing key with end(), whereas at() throws, as the last check shows.
  EXPECT_EQ(root.find("zz"), root.end());
  EXPECT_EQ(root.at("d").get<double>(), 2.5);
  EXPECT_EQ(root.at("a").size(), 3U);
  std::vector<long long> numbers;
  for (PackedValue element : root.at("a")) {
    // True for the unsigned 1 and the signed -2 alike; the text "x" is skipped, because asking it
    // for a number would throw.
    if (element.is_number_integer()) {
      numbers.push_back(element.get<long long>());
    }
  }
  EXPECT_EQ(numbers, (std::vector<long long>{1, -2}));
  std::string keys;
  // Members come in key order, and each key is followed directly by its type name, so "a" holding
  // an array gives "aarray".
  for (const auto& [key, member] : root.items()) {
    keys += std::string(key) + member.type_name() + " ";
  }
  EXPECT_EQ(keys, "aarray bobject dnumber eboolean ");
  EXPECT_TRUE(root.at("b").at("c").is_null());
  EXPECT_EQ(root.at("b").at("c").size(), 0U);
  // Wrong kinds raise the library's errors, as its document does.
  EXPECT_THROW((void)root.at("e").get<long long>(), Json::type_error);
  EXPECT_THROW((void)root.at("d").text(), Json::type_error);
  EXPECT_THROW((void)root.at("zz"), Json::out_of_range);
}

// The walk over an object's members finds each sought key's member in both document forms: keys
// of every length around the word size, absent keys that differ from a present one in a single
// byte (first, in a middle word, last) or are its prefix, and a key sought twice.
TEST(PackedDocumentTests, FindsSoughtMembersByKey) {
  Json object = Json::object();
  std::vector<std::string> sought;
  for (std::size_t length = 0; length <= 20; ++length) {
    std::string key(length, 'm');
    for (std::size_t i = 0; i < length; ++i) {
      // For length 3 this gives "dkr". The first letter depends on the length and differs for all
      // lengths up to 20, so no non-empty key is the beginning of another.
      key[i] = static_cast<char>('a' + (i * 7 + length) % 26);
    }
    // Each member's value is the length of its key, which lets the end of the test tell whether
    // the right member was found.
    object[key] = length;
    sought.push_back(key);
    for (std::size_t position : {std::size_t{0}, length / 2, length - 1}) {
      // For length 0 the expression length - 1 wraps around to a huge number; this check keeps it
      // and the other positions from being used.
      if (position < length) {
        // One byte sorts below all letters and the other above them, so the absent key falls on
        // either side of the present one.
        for (char change : {'\x01', '\xff'}) {
          std::string other = key;
          other[position] = change;
          sought.push_back(other);
        }
      }
    }
    // The added zero byte counts as part of the key, so a comparison that stopped at it would
    // wrongly find the present key.
    sought.push_back(key + '\x00');
  }
  // The sought keys are passed in ascending byte order, the order in which both document forms
  // hold their members. Repeats arise for short keys, where first, middle and last position
  // coincide, and are dropped.
  std::sort(sought.begin(), sought.end());
  sought.erase(std::unique(sought.begin(), sought.end()), sought.end());
  std::vector<SoughtKey> keys;
  for (const std::string& key : sought) {
    // The place is the entry's own index in keys, and the result vectors are read through it
    // below.
    keys.push_back({static_cast<std::uint32_t>(keys.size()), key, false});
    // Each sought key of nine bytes, present or absent, is entered again with the flag set and a
    // place of its own; both entries must give the same answer.
    if (key.size() == 9) {
      keys.push_back({static_cast<std::uint32_t>(keys.size()), key, true});
    }
  }
  const Bytes bytes = Json::to_msgpack(object);
  const std::unique_ptr<PackedDocument> document = PackedDocument::index(bytes);
  ASSERT_NE(document, nullptr);
  const PackedValue packed = document->root();
  // Filled with end() beforehand, so a place for which no member is found reads as absent.
  std::vector<PackedValue::iterator> packedFound(keys.size(), packed.end());
  findSortedMembers(packed, std::span<const SoughtKey>(keys), packedFound);
  std::vector<Json::const_iterator> jsonFound(keys.size(), object.cend());
  // The cast makes the call work on a const object, in keeping with the const iterators that
  // receive the results.
  findSortedMembers(static_cast<const Json&>(object), std::span<const SoughtKey>(keys), jsonFound);
  for (const SoughtKey& key : keys) {
    // The library's own lookup decides which keys count as present, and both walks are measured
    // against it.
    const bool present = object.contains(key.key);
    SCOPED_TRACE(::testing::PrintToString(std::string(key.key)));
    ASSERT_EQ(packedFound[key.place] != packed.end(), present);
    ASSERT_EQ(jsonFound[key.place] != object.cend(), present);
    if (present) {
      EXPECT_EQ(packedFound[key.place].key(), key.key);
      EXPECT_EQ(packedFound[key.place]->get<std::size_t>(), key.key.size());
      EXPECT_EQ(jsonFound[key.place].key(), key.key);
    }
  }
}

}  // namespace
}  // namespace fyrne::detail
