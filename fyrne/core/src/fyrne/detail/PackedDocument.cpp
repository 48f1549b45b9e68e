#include "fyrne/detail/PackedDocument.h"

#include <fmt/format.h>

#include <bit>
#include <cstring>
#include <limits>

#include "fyrne/detail/JsonNesting.h"

namespace fyrne::detail {

using Kind = nlohmann::json::value_t;

// One pass over the bytes, in the order the library's decoder reads them. Every method returns
// false where that decoder fails or the index leaves the value to it.
class PackedIndexer {
public:
  explicit PackedIndexer(PackedDocument& document) : m_document(document), m_bytes(document.m_bytes) {}

  bool run() {
    // Offsets and node numbers are 32-bit.
    if (m_bytes.size() >= std::numeric_limits<std::uint32_t>::max()) {
      return false;
    }
    // Values take a byte or more each; records take about seven bytes per key or value, so the
    // index of a document of records is laid out once.
    m_document.m_nodes.reserve(m_bytes.size() / 6 + 1);
    return value(1) && m_position == m_bytes.size();
  }

private:
  using Node = PackedDocument::Node;

  std::size_t remaining() const noexcept { return m_bytes.size() - m_position; }

  // A big-endian number of N's width.
  template <typename N>
  bool number(N& result) {
    if (remaining() < sizeof(N)) {
      return false;
    }
    std::uint8_t bytes[sizeof(N)];
    for (std::size_t i = 0; i < sizeof(N); ++i) {
      bytes[std::endian::native == std::endian::little ? sizeof(N) - 1 - i : i] = m_bytes[m_position + i];
    }
    std::memcpy(&result, bytes, sizeof(N));
    m_position += sizeof(N);
    return true;
  }

  template <typename N>
  bool length(std::size_t& result) {
    N count{};
    if (!number(count)) {
      return false;
    }
    result = count;
    return true;
  }

  Node& add(Kind type) {
    Node& node = m_document.m_nodes.emplace_back();
    node.type = type;
    node.unsignedInteger = 0;
    return node;
  }

  template <typename N>
  bool signedNumber() {
    N number{};
    if (!this->number(number)) {
      return false;
    }
    add(Kind::number_integer).integer = number;
    return true;
  }

  template <typename N>
  bool unsignedNumber() {
    N number{};
    if (!this->number(number)) {
      return false;
    }
    add(Kind::number_unsigned).unsignedInteger = number;
    return true;
  }

  bool text(std::size_t size) {
    if (remaining() < size) {
      return false;
    }
    Node& node = add(Kind::string);
    node.text = {static_cast<std::uint32_t>(m_position), static_cast<std::uint32_t>(size)};
    m_position += size;
    return true;
  }

  // A map key: a string in any of the string forms.
  bool key() {
    if (remaining() == 0) {
      return false;
    }
    const std::uint8_t head = m_bytes[m_position++];
    std::size_t size = 0;
    if (head >= 0xA0 && head <= 0xBF) {
      size = head & 0x1Fu;
    } else if (!((head == 0xD9 && length<std::uint8_t>(size)) || (head == 0xDA && length<std::uint16_t>(size)) ||
                 (head == 0xDB && length<std::uint32_t>(size)))) {
      return false;
    }
    return text(size);
  }

  std::string_view keyText(std::size_t node) const {
    const Node& key = m_document.m_nodes[node];
    return {reinterpret_cast<const char*>(m_bytes.data()) + key.text.offset, key.text.size};
  }

  bool container(Kind type, std::size_t count, std::size_t depth) {
    // Deeper than the limit, the library's decoder stops; an element takes a byte at least, a
    // member two, so a larger count cannot be met by the bytes left.
    const bool members = type == Kind::object;
    if (depth > kMaxJsonNesting || count > remaining() / (members ? 2 : 1)) {
      return false;
    }
    const std::size_t index = m_document.m_nodes.size();
    add(type).count = static_cast<std::uint32_t>(count);
    std::size_t previousKey = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (members) {
        const std::size_t keyNode = m_document.m_nodes.size();
        if (!key() || (i > 0 && compareKeys(keyText(previousKey), keyText(keyNode)) >= 0)) {
          return false;
        }
        m_document.m_nodes[keyNode].next = static_cast<std::uint32_t>(keyNode + 1);
        previousKey = keyNode;
      }
      if (!value(depth + 1)) {
        return false;
      }
    }
    m_document.m_nodes[index].next = static_cast<std::uint32_t>(m_document.m_nodes.size());
    return true;
  }

  bool value(std::size_t depth) {
    if (remaining() == 0) {
      return false;
    }
    const std::size_t index = m_document.m_nodes.size();
    const std::uint8_t head = m_bytes[m_position++];
    std::size_t size = 0;
    bool read = false;
    if (head <= 0x7F) {
      add(Kind::number_unsigned).unsignedInteger = head;
      read = true;
    } else if (head <= 0x8F) {
      read = container(Kind::object, head & 0x0Fu, depth);
    } else if (head <= 0x9F) {
      read = container(Kind::array, head & 0x0Fu, depth);
    } else if (head <= 0xBF) {
      read = text(head & 0x1Fu);
    } else if (head >= 0xE0) {
      add(Kind::number_integer).integer = static_cast<std::int8_t>(head);
      read = true;
    } else {
      switch (head) {
        case 0xC0:
          add(Kind::null);
          read = true;
          break;
        case 0xC2:
        case 0xC3:
          add(Kind::boolean).boolean = head == 0xC3;
          read = true;
          break;
        case 0xCA: {
          float number = 0;
          read = this->number(number);
          if (read) {
            add(Kind::number_float).floating = static_cast<double>(number);
          }
          break;
        }
        case 0xCB: {
          double number = 0;
          read = this->number(number);
          if (read) {
            add(Kind::number_float).floating = number;
          }
          break;
        }
        case 0xCC: read = unsignedNumber<std::uint8_t>(); break;
        case 0xCD: read = unsignedNumber<std::uint16_t>(); break;
        case 0xCE: read = unsignedNumber<std::uint32_t>(); break;
        case 0xCF: read = unsignedNumber<std::uint64_t>(); break;
        case 0xD0: read = signedNumber<std::int8_t>(); break;
        case 0xD1: read = signedNumber<std::int16_t>(); break;
        case 0xD2: read = signedNumber<std::int32_t>(); break;
        case 0xD3: read = signedNumber<std::int64_t>(); break;
        case 0xD9: read = length<std::uint8_t>(size) && text(size); break;
        case 0xDA: read = length<std::uint16_t>(size) && text(size); break;
        case 0xDB: read = length<std::uint32_t>(size) && text(size); break;
        case 0xDC: read = length<std::uint16_t>(size) && container(Kind::array, size, depth); break;
        case 0xDD: read = length<std::uint32_t>(size) && container(Kind::array, size, depth); break;
        case 0xDE: read = length<std::uint16_t>(size) && container(Kind::object, size, depth); break;
        case 0xDF: read = length<std::uint32_t>(size) && container(Kind::object, size, depth); break;
        default: break;  // 0xC1 (never used), binary and extension values
      }
    }
    if (read && m_document.m_nodes[index].next == 0) {
      m_document.m_nodes[index].next = static_cast<std::uint32_t>(index + 1);
    }
    return read;
  }

  PackedDocument& m_document;
  std::span<const std::uint8_t> m_bytes;
  std::size_t m_position = 0;
};

std::unique_ptr<PackedDocument> PackedDocument::index(std::span<const std::uint8_t> bytes) {
  std::unique_ptr<PackedDocument> document(new PackedDocument(bytes));
  PackedIndexer indexer(*document);
  if (!indexer.run()) {
    return nullptr;
  }
  return document;
}

// ---- values ---------------------------------------------------------------------------------------

namespace {

const char* kindName(Kind type) noexcept {
  switch (type) {
    case Kind::null: return "null";
    case Kind::object: return "object";
    case Kind::array: return "array";
    case Kind::string: return "string";
    case Kind::boolean: return "boolean";
    case Kind::binary: return "binary";
    case Kind::discarded: return "discarded";
    default: return "number";
  }
}

}  // namespace

const char* PackedValue::type_name() const noexcept { return kindName(type()); }

const std::vector<std::uint8_t>& PackedValue::get_binary() const { refuse("binary"); }

PackedValue::iterator PackedValue::find(std::string_view key) const noexcept {
  if (!is_object()) {
    return end();
  }
  // Keys ascend (the index takes no other maps): the scan stops at the first greater key.
  for (iterator position = begin(); position != end(); ++position) {
    const int order = compareKeys(position.key(), key);
    if (order == 0) {
      return position;
    }
    if (order > 0) {
      break;
    }
  }
  return end();
}

PackedValue PackedValue::at(std::string_view key) const {
  if (!is_object()) {
    throw nlohmann::json::type_error::create(304, fmt::format("cannot use at() with {}", type_name()), nullptr);
  }
  iterator member = find(key);
  if (member == end()) {
    throw nlohmann::json::out_of_range::create(403, fmt::format("key '{}' not found", key), nullptr);
  }
  return *member;
}

nlohmann::json PackedValue::toJson() const {
  switch (type()) {
    case Kind::null: return nullptr;
    case Kind::boolean: return booleanValue();
    case Kind::number_integer: return integerValue();
    case Kind::number_unsigned: return unsignedValue();
    case Kind::number_float: return floatValue();
    case Kind::string: return std::string(text());
    case Kind::array: {
      nlohmann::json result = nlohmann::json::array();
      for (PackedValue element : *this) {
        result.push_back(element.toJson());
      }
      return result;
    }
    case Kind::object: {
      nlohmann::json result = nlohmann::json::object();
      for (const auto [key, member] : items()) {
        result[std::string(key)] = member.toJson();
      }
      return result;
    }
    default: return nlohmann::json();
  }
}

void PackedValue::refuse(std::string_view wanted) const {
  throw nlohmann::json::type_error::create(302, fmt::format("type must be {}, but is {}", wanted, type_name()),
                                           nullptr);
}

}  // namespace fyrne::detail
