/*
 * Appends values to m_out as MessagePack, in the shortest form that holds each integer, length and
 * count. The typed writers put out a head byte where one is needed and leave the big-endian
 * payload to number; json walks a whole document and calls them for each value. A header announces
 * only a count, so whoever writes one must follow it with exactly that many elements, or key and
 * value pairs for a map.
 */
#include "fyrne/detail/PackedWriter.h"

#include <bit>
#include <cstring>
#include <limits>

#include "fyrne/detail/JsonNesting.h"

namespace fyrne::detail {

// The width comes from N, so callers cast to the exact size first. On a little-endian machine the
// bytes go out last to first: the uint16_t 300 (0x012C) lies in memory as 2C 01 and is written as
// 01 2C.
template <typename N>
void PackedWriter::number(N value) {
  std::uint8_t bytes[sizeof(N)];
  std::memcpy(bytes, &value, sizeof(N));
  if constexpr (std::endian::native == std::endian::little) {
    for (std::size_t i = sizeof(N); i > 0; --i) {
      m_out.push_back(bytes[i - 1]);
    }
  } else {
    m_out.insert(m_out.end(), bytes, bytes + sizeof(N));
  }
}

void PackedWriter::null() { byte(0xC0); }

void PackedWriter::boolean(bool value) { byte(value ? 0xC3 : 0xC2); }

void PackedWriter::integer(long long value) {
  if (value >= 0) {
    unsignedInteger(static_cast<unsigned long long>(value));
  } else if (value >= -32) {
    // From -32 to -1 the two's-complement byte, 0xE0 to 0xFF, is its own head: -1 is written as
    // FF, while -33 needs two bytes, D0 DF.
    number(static_cast<std::int8_t>(value));
  } else if (value >= std::numeric_limits<std::int8_t>::min()) {
    byte(0xD0);
    number(static_cast<std::int8_t>(value));
  } else if (value >= std::numeric_limits<std::int16_t>::min()) {
    byte(0xD1);
    number(static_cast<std::int16_t>(value));
  } else if (value >= std::numeric_limits<std::int32_t>::min()) {
    byte(0xD2);
    number(static_cast<std::int32_t>(value));
  } else {
    byte(0xD3);
    number(static_cast<std::int64_t>(value));
  }
}

// Values below 128 are their own head byte; 200 becomes CC C8 and 300 becomes CD 01 2C.
void PackedWriter::unsignedInteger(unsigned long long value) {
  if (value < 128) {
    byte(static_cast<std::uint8_t>(value));
  } else if (value <= std::numeric_limits<std::uint8_t>::max()) {
    byte(0xCC);
    number(static_cast<std::uint8_t>(value));
  } else if (value <= std::numeric_limits<std::uint16_t>::max()) {
    byte(0xCD);
    number(static_cast<std::uint16_t>(value));
  } else if (value <= std::numeric_limits<std::uint32_t>::max()) {
    byte(0xCE);
    number(static_cast<std::uint32_t>(value));
  } else {
    byte(0xCF);
    number(static_cast<std::uint64_t>(value));
  }
}

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
#endif
// Takes the four-byte form only when it gives back the same double: 0.5 does, 0.1 does not and
// takes eight bytes. The range is tested before the cast, which is undefined for finite values
// beyond float's range; infinities fail that test and are written as doubles.
void PackedWriter::floating(double value) {
  // The test of the JSON library's encoder, NaN included (it fails every comparison).
  if (value >= static_cast<double>(std::numeric_limits<float>::lowest()) &&
      value <= static_cast<double>(std::numeric_limits<float>::max()) &&
      static_cast<double>(static_cast<float>(value)) == value) {
    byte(0xCA);
    number(static_cast<float>(value));
  } else {
    byte(0xCB);
    number(value);
  }
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// The length counts bytes, not characters. Up to 31 it fits the low five bits of the head: "abc"
// becomes A3 61 62 63, while 32 bytes of text start with D9 20.
void PackedWriter::text(std::string_view value) {
  const std::size_t size = value.size();
  if (size <= 31) {
    byte(static_cast<std::uint8_t>(0xA0 | size));
  } else if (size <= std::numeric_limits<std::uint8_t>::max()) {
    byte(0xD9);
    number(static_cast<std::uint8_t>(size));
  } else if (size <= std::numeric_limits<std::uint16_t>::max()) {
    byte(0xDA);
    number(static_cast<std::uint16_t>(size));
  } else {
    byte(0xDB);
    number(static_cast<std::uint32_t>(size));
  }
  // As bytes, so that the copy is one block move rather than a conversion per character.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(value.data());
  m_out.insert(m_out.end(), bytes, bytes + size);
}

// `fixed` holds the type in its high bits and the count is OR-ed into the low ones, so fixedLimit
// must not reach beyond the bits left free. The 32-bit head is the one after form16. For arrays, 3
// gives 93, 16 gives DC 00 10 and 70000 gives DD 00 01 11 70.
void PackedWriter::header(std::size_t count, std::uint8_t fixed, std::uint8_t fixedLimit, std::uint8_t form16) {
  if (count <= fixedLimit) {
    byte(static_cast<std::uint8_t>(fixed | count));
  } else if (count <= std::numeric_limits<std::uint16_t>::max()) {
    byte(form16);
    number(static_cast<std::uint16_t>(count));
  } else {
    byte(static_cast<std::uint8_t>(form16 + 1));
    number(static_cast<std::uint32_t>(count));
  }
}

void PackedWriter::arrayHeader(std::size_t count) { header(count, 0x90, 15, 0xDC); }

void PackedWriter::mapHeader(std::size_t count) { header(count, 0x80, 15, 0xDE); }

// `depth` is the level of `value` itself and matters only for containers, so scalars inside the
// deepest allowed container still pass. After false, m_out keeps what was written before the
// refusal and is not a complete document.
bool PackedWriter::json(const nlohmann::json& value, std::size_t depth) {
  using ValueKind = nlohmann::json::value_t;
  if (value.is_structured() && depth > kMaxJsonNesting) {
    return false;
  }
  switch (value.type()) {
    case ValueKind::null:
      null();
      break;
    case ValueKind::boolean:
      boolean(value.get<bool>());
      break;
    case ValueKind::number_integer:
      integer(value.get<long long>());
      break;
    case ValueKind::number_unsigned:
      unsignedInteger(value.get<unsigned long long>());
      break;
    case ValueKind::number_float:
      floating(value.get<double>());
      break;
    case ValueKind::string:
      text(value.get_ref<const std::string&>());
      break;
    case ValueKind::array:
      arrayHeader(value.size());
      for (const nlohmann::json& element : value) {
        if (!json(element, depth + 1)) {
          return false;
        }
      }
      break;
    case ValueKind::object:
      mapHeader(value.size());
      // nlohmann::json iterates its keys in ascending order, which PackedIndexer depends on: it
      // refuses a map whose keys do not ascend.
      for (const auto& [key, member] : value.items()) {
        text(key);
        if (!json(member, depth + 1)) {
          return false;
        }
      }
      break;
    default: {
      // Binary values (and the discarded kind, which writes nothing): the library's own encoder.
      const std::vector<std::uint8_t> encoded = nlohmann::json::to_msgpack(value);
      m_out.insert(m_out.end(), encoded.begin(), encoded.end());
      break;
    }
  }
  return true;
}

}  // namespace fyrne::detail
