#include "fyrne/detail/PackedDocument.h"

#include <fmt/format.h>

#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include "fyrne/detail/JsonNesting.h"

namespace fyrne::detail {

using Kind = nlohmann::json::value_t;

// One pass over the bytes, in the order the library's decoder reads them. Every method returns
// false where that decoder fails or the index leaves the value to it.
class PackedIndexer {
public:
  explicit PackedIndexer(PackedDocument& document)
      : m_document(document),
        m_begin(document.m_bytes.data()),
        m_at(document.m_bytes.data()),
        m_end(document.m_bytes.data() + document.m_bytes.size()) {}

  bool run() {
    // Offsets and node numbers are 32-bit.
    if (m_document.m_bytes.size() >= std::numeric_limits<std::uint32_t>::max()) {
      return false;
    }
    // Values take a byte or more each; records take about seven bytes per key or value, so the
    // index of a document of records is laid out once.
    grow(m_document.m_bytes.size() / 6 + 1);
    const bool indexed = value(1) && m_at == m_end;
    // The block goes to the document only now: while it is laid out, the indexer's own pointer
    // lets the compiler keep it and the count in registers, as no store to a node can change them.
    m_document.m_nodes.reset(m_nodes);
    m_nodes = nullptr;
    return indexed;
  }

  ~PackedIndexer() { std::free(m_nodes); }
  PackedIndexer(const PackedIndexer&) = delete;
  PackedIndexer& operator=(const PackedIndexer&) = delete;

private:
  using Node = PackedDocument::Node;
  static_assert(std::is_trivially_copyable_v<Node> && std::is_trivially_destructible_v<Node>);

  std::size_t remaining() const noexcept { return static_cast<std::size_t>(m_end - m_at); }
  std::uint32_t offset() const noexcept { return static_cast<std::uint32_t>(m_at - m_begin); }
  std::uint32_t nodeCount() const noexcept { return static_cast<std::uint32_t>(m_count); }

  // Room for `capacity` nodes in all, keeping those laid out.
  void grow(std::size_t capacity) {
    void* nodes = std::realloc(m_nodes, capacity * sizeof(Node));
    if (nodes == nullptr) {
      throw std::bad_alloc();
    }
    m_nodes = static_cast<Node*>(nodes);
    m_capacity = capacity;
  }

  // A big-endian number of N's width.
  template <typename N>
  bool number(N& result) {
    if (remaining() < sizeof(N)) {
      return false;
    }
    if constexpr (sizeof(N) == 1) {
      std::memcpy(&result, m_at, 1);
    } else {
      using Bits = std::conditional_t<sizeof(N) == 2, std::uint16_t,
                                      std::conditional_t<sizeof(N) == 4, std::uint32_t, std::uint64_t>>;
      Bits bits = 0;
      std::memcpy(&bits, m_at, sizeof(N));
      if constexpr (std::endian::native == std::endian::little) {
        if constexpr (sizeof(N) == 2) {
          bits = __builtin_bswap16(bits);
        } else if constexpr (sizeof(N) == 4) {
          bits = __builtin_bswap32(bits);
        } else {
          bits = __builtin_bswap64(bits);
        }
      }
      std::memcpy(&result, &bits, sizeof(N));
    }
    m_at += sizeof(N);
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

  // A new node whose value ends with it; a container moves its end past its content.
  Node& add(Kind type) {
    if (m_count == m_capacity) {
      grow(m_capacity * 2);
    }
    Node& node = m_nodes[m_count];
    ++m_count;
    node.next = nodeCount();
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
    add(Kind::string).text = {offset(), static_cast<std::uint32_t>(size)};
    m_at += size;
    return true;
  }

  // A map key: a string in any of the string forms; its text is `key`.
  bool key(std::string_view& key) {
    if (remaining() == 0) {
      return false;
    }
    const std::uint8_t head = *m_at++;
    std::size_t size = 0;
    if (head >= 0xA0 && head <= 0xBF) {
      size = head & 0x1Fu;
    } else if (!((head == 0xD9 && length<std::uint8_t>(size)) || (head == 0xDA && length<std::uint16_t>(size)) ||
                 (head == 0xDB && length<std::uint32_t>(size)))) {
      return false;
    }
    key = {reinterpret_cast<const char*>(m_at), remaining() < size ? 0 : size};
    return text(size);
  }

  bool container(Kind type, std::size_t count, std::size_t depth) {
    // Deeper than the limit, the library's decoder stops; an element takes a byte at least, a
    // member two, so a larger count cannot be met by the bytes left.
    const bool members = type == Kind::object;
    if (depth > kMaxJsonNesting || count > remaining() / (members ? 2 : 1)) {
      return false;
    }
    const std::uint32_t index = nodeCount();
    add(type).count = static_cast<std::uint32_t>(count);
    std::string_view previousKey;
    for (std::size_t i = 0; i < count; ++i) {
      if (members) {
        std::string_view currentKey;
        if (!key(currentKey) || (i > 0 && compareKeys(previousKey, currentKey) >= 0)) {
          return false;
        }
        previousKey = currentKey;
      }
      // Small integers and short texts, most of a record's values, without a call.
      if (m_at != m_end) {
        const std::uint8_t head = *m_at;
        if (head <= 0x7F) {
          ++m_at;
          add(Kind::number_unsigned).unsignedInteger = head;
          continue;
        }
        if (head >= 0xA0 && head <= 0xBF) {
          ++m_at;
          if (!text(head & 0x1Fu)) {
            return false;
          }
          continue;
        }
      }
      if (!value(depth + 1)) {
        return false;
      }
    }
    m_nodes[index].next = nodeCount();
    return true;
  }

  bool value(std::size_t depth) {
    if (remaining() == 0) {
      return false;
    }
    const std::uint8_t head = *m_at++;
    std::size_t size = 0;
    if (head <= 0x7F) {
      add(Kind::number_unsigned).unsignedInteger = head;
      return true;
    }
    if (head <= 0x8F) {
      return container(Kind::object, head & 0x0Fu, depth);
    }
    if (head <= 0x9F) {
      return container(Kind::array, head & 0x0Fu, depth);
    }
    if (head <= 0xBF) {
      return text(head & 0x1Fu);
    }
    if (head >= 0xE0) {
      add(Kind::number_integer).integer = static_cast<std::int8_t>(head);
      return true;
    }
    switch (head) {
      case 0xC0: add(Kind::null); return true;
      case 0xC2:
      case 0xC3: add(Kind::boolean).boolean = head == 0xC3; return true;
      case 0xCA: {
        float number = 0;
        if (!this->number(number)) {
          return false;
        }
        add(Kind::number_float).floating = static_cast<double>(number);
        return true;
      }
      case 0xCB: {
        double number = 0;
        if (!this->number(number)) {
          return false;
        }
        add(Kind::number_float).floating = number;
        return true;
      }
      case 0xCC: return unsignedNumber<std::uint8_t>();
      case 0xCD: return unsignedNumber<std::uint16_t>();
      case 0xCE: return unsignedNumber<std::uint32_t>();
      case 0xCF: return unsignedNumber<std::uint64_t>();
      case 0xD0: return signedNumber<std::int8_t>();
      case 0xD1: return signedNumber<std::int16_t>();
      case 0xD2: return signedNumber<std::int32_t>();
      case 0xD3: return signedNumber<std::int64_t>();
      case 0xD9: return length<std::uint8_t>(size) && text(size);
      case 0xDA: return length<std::uint16_t>(size) && text(size);
      case 0xDB: return length<std::uint32_t>(size) && text(size);
      case 0xDC: return length<std::uint16_t>(size) && container(Kind::array, size, depth);
      case 0xDD: return length<std::uint32_t>(size) && container(Kind::array, size, depth);
      case 0xDE: return length<std::uint16_t>(size) && container(Kind::object, size, depth);
      case 0xDF: return length<std::uint32_t>(size) && container(Kind::object, size, depth);
      default: return false;  // 0xC1 (never used), binary and extension values
    }
  }

  PackedDocument& m_document;
  const std::uint8_t* m_begin;
  const std::uint8_t* m_at;
  const std::uint8_t* m_end;
  // The nodes laid out so far; the document takes them when the pass ends. The count is below
  // 2^32 (a node takes a byte at least) but kept wider than the nodes' 32-bit fields, whose
  // stores then cannot change it.
  Node* m_nodes = nullptr;
  std::size_t m_count = 0;
  std::size_t m_capacity = 0;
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
