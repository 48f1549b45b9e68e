#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Appends MessagePack to a byte buffer value by value, choosing every form exactly as the JSON
// library's encoder (nlohmann::json::to_msgpack) does for the same JSON value: the smallest
// integer form, a float as 32 bits when that holds it exactly, the smallest string, array and map
// headers. A document written here in the library's member order (keys ascending) is therefore
// byte for byte the library's encoding of that document.
namespace fyrne::detail {

class PackedWriter {
public:
  explicit PackedWriter(std::vector<std::uint8_t>& out) : m_out(out) {}

  void null();
  void boolean(bool value);
  // A signed JSON integer; zero and above take the unsigned forms.
  void integer(long long value);
  void unsignedInteger(unsigned long long value);
  void floating(double value);
  void text(std::string_view value);
  // The header of an array or map of that many elements or members; the elements follow, a
  // map's as key, value, key, value.
  void arrayHeader(std::size_t count);
  void mapHeader(std::size_t count);
  // A whole JSON value at nesting level `depth` (1: the document itself), as to_msgpack writes
  // it. Writes nothing usable and returns false when an array or object in it lies deeper than
  // kMaxJsonNesting.
  bool json(const nlohmann::json& value, std::size_t depth);

private:
  void byte(std::uint8_t value) { m_out.push_back(value); }
  // The number in big-endian byte order.
  template <typename N>
  void number(N value);
  void header(std::size_t count, std::uint8_t fixed, std::uint8_t fixedLimit, std::uint8_t form16);

  std::vector<std::uint8_t>& m_out;
};

}  // namespace fyrne::detail
