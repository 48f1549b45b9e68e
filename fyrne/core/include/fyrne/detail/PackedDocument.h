#pragma once

#include <nlohmann/json.hpp>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "fyrne/Result.h"

// A MessagePack document read without building a JSON document: one pass over the bytes checks
// them and lays out a flat index of the values, which PackedValue reads with the part of the
// nlohmann::json interface that the serializer's readers use.
namespace fyrne::detail {

class PackedDocument;
struct SoughtKey;

// The order of two keys as std::string_view::compare gives it (bytes compared unsigned, a prefix
// first), compared in place: record keys are short and mostly differ early, or after a shared
// word, which is compared eight bytes at a time.
inline int compareKeys(std::string_view a, std::string_view b) noexcept {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  std::size_t i = 0;
  for (; i + 8 <= common; i += 8) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) {
      if constexpr (std::endian::native == std::endian::little) {
        x = __builtin_bswap64(x);
        y = __builtin_bswap64(y);
      }
      return x < y ? -1 : 1;
    }
  }
  for (; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) {
      return x < y ? -1 : 1;
    }
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Whether two keys are equal: the lengths first, then the bytes, a word at a time where they
// hold one (the last word may overlap the one before it).
inline bool equalKeys(std::string_view a, std::string_view b) noexcept {
  const std::size_t size = a.size();
  if (size != b.size()) {
    return false;
  }
  const char* x = a.data();
  const char* y = b.data();
  const auto word = [](const char* at) noexcept {
    std::uint64_t value = 0;
    std::memcpy(&value, at, 8);
    return value;
  };
  if (size >= 8) {
    for (std::size_t i = 0; i + 8 < size; i += 8) {
      if (word(x + i) != word(y + i)) {
        return false;
      }
    }
    return word(x + size - 8) == word(y + size - 8);
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (x[i] != y[i]) {
      return false;
    }
  }
  return true;
}

// One value in the index; 16 bytes, so that the index of a document stays smaller than the
// document's values in memory.
struct PackedNode {
  std::uint32_t next = 0;  // the node after this value and everything inside it
  nlohmann::json::value_t type{};
  union {
    long long integer;
    unsigned long long unsignedInteger;
    double floating;
    bool boolean;
    std::uint32_t count;  // elements of an array, members of an object
    struct {
      std::uint32_t offset;  // of the first byte
      std::uint32_t size;
    } text;
  };
};

// One value of a PackedDocument: what the JSON library's decoder would have made of the same
// bytes (integers of the signed forms are signed, of the others unsigned; floats are doubles).
// A copy is two words; it is valid while its document lives. Reading a value as a kind it is not
// raises the library's type error.
class PackedValue {
public:
  using value_t = nlohmann::json::value_t;

  class iterator;
  class Items;

  PackedValue(const PackedDocument* document, std::uint32_t node) noexcept : m_document(document), m_node(node) {}

  value_t type() const noexcept;
  const char* type_name() const noexcept;
  bool is_null() const noexcept { return type() == value_t::null; }
  bool is_boolean() const noexcept { return type() == value_t::boolean; }
  bool is_number() const noexcept { return is_number_integer() || is_number_float(); }
  bool is_number_integer() const noexcept {
    return type() == value_t::number_integer || type() == value_t::number_unsigned;
  }
  bool is_number_unsigned() const noexcept { return type() == value_t::number_unsigned; }
  bool is_number_float() const noexcept { return type() == value_t::number_float; }
  bool is_string() const noexcept { return type() == value_t::string; }
  // Binary values are never indexed (PackedDocument leaves them to the library).
  bool is_binary() const noexcept { return false; }
  bool is_array() const noexcept { return type() == value_t::array; }
  bool is_object() const noexcept { return type() == value_t::object; }
  bool is_structured() const noexcept { return is_array() || is_object(); }

  // As the library counts: elements or members, 0 for null, 1 for anything else.
  std::size_t size() const noexcept;
  bool empty() const noexcept { return size() == 0; }
  // The index nodes of this value and everything inside it: a measure of the work of reading it.
  std::uint32_t extent() const noexcept;

  // bool, std::string or an arithmetic type, converted as the library converts numbers.
  template <typename T>
  T get() const;
  // The text of a string value.
  std::string_view text() const;
  // Never called: no indexed value is binary. Raises the type error.
  const std::vector<std::uint8_t>& get_binary() const;

  iterator begin() const noexcept;
  iterator end() const noexcept;
  Items items() const noexcept;
  // The member under the key, or end(); not an object: end().
  iterator find(std::string_view key) const noexcept;
  bool contains(std::string_view key) const noexcept;
  // The member under the key; raises the library's out-of-range error when there is none.
  PackedValue at(std::string_view key) const;
  PackedValue operator[](std::string_view key) const { return at(key); }

  // The same value as the library's document.
  nlohmann::json toJson() const;

  // findSortedMembers for an object of the index: the walk over its members on the index's
  // nodes (defined with findSortedMembers).
  template <typename Found>
  void findSorted(std::span<const SoughtKey> keys, Found& found) const noexcept;

private:
  const PackedNode& node() const noexcept;
  [[noreturn]] void refuse(std::string_view wanted) const;
  long long integerValue() const noexcept;
  unsigned long long unsignedValue() const noexcept;
  double floatValue() const noexcept;
  bool booleanValue() const noexcept;

  const PackedDocument* m_document;
  std::uint32_t m_node;
};

// The elements of an array or the member values of an object, in document order.
class PackedValue::iterator {
public:
  iterator(const PackedDocument* document, std::uint32_t node, bool members) noexcept
      : m_document(document), m_node(node), m_members(members) {}
  PackedValue operator*() const noexcept { return PackedValue(m_document, valueNode()); }
  // The value behind the iterator, kept in the proxy that -> returns.
  struct Pointer {
    PackedValue value;
    const PackedValue* operator->() const noexcept { return &value; }
  };
  Pointer operator->() const noexcept { return Pointer{**this}; }
  iterator& operator++() noexcept;
  bool operator==(const iterator& other) const noexcept { return m_node == other.m_node; }
  // The key of an object member.
  std::string_view key() const noexcept;
  PackedValue value() const noexcept { return **this; }

private:
  std::uint32_t valueNode() const noexcept { return m_members ? m_node + 1 : m_node; }

  const PackedDocument* m_document;
  std::uint32_t m_node;  // an element, or the key of a member
  bool m_members;
};

// The members of an object as (key, value) pairs.
class PackedValue::Items {
public:
  class Iterator {
  public:
    explicit Iterator(iterator position) noexcept : m_position(position) {}
    std::pair<std::string_view, PackedValue> operator*() const noexcept {
      return {m_position.key(), m_position.value()};
    }
    Iterator& operator++() noexcept {
      ++m_position;
      return *this;
    }
    bool operator==(const Iterator& other) const noexcept { return m_position == other.m_position; }

  private:
    iterator m_position;
  };
  Items(iterator first, iterator last) noexcept : m_first(first), m_last(last) {}
  Iterator begin() const noexcept { return Iterator(m_first); }
  Iterator end() const noexcept { return Iterator(m_last); }

private:
  iterator m_first;
  iterator m_last;
};


inline PackedValue::Items PackedValue::items() const noexcept { return Items(begin(), end()); }

inline bool PackedValue::contains(std::string_view key) const noexcept { return find(key) != end(); }

class PackedDocument {
public:
  // The index of the bytes, or nothing where the JSON library's decoder (strict: one value,
  // nothing after it; at most kMaxJsonNesting levels) refuses them, and also for the forms the
  // index leaves to that decoder: binary and extension values, and maps whose keys are not all
  // texts in strictly ascending byte order (those the library's document reorders or merges).
  // The bytes must outlive the document.
  static std::unique_ptr<PackedDocument> index(std::span<const std::uint8_t> bytes);

  std::span<const std::uint8_t> bytes() const noexcept { return m_bytes; }
  PackedValue root() const noexcept { return PackedValue(this, 0); }

private:
  friend class PackedValue;
  friend class PackedIndexer;

  using Node = PackedNode;

  std::string_view textAt(const Node& node) const noexcept {
    return {reinterpret_cast<const char*>(m_bytes.data()) + node.text.offset, node.text.size};
  }

  explicit PackedDocument(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

  struct FreeNodes {
    void operator()(Node* nodes) const noexcept { std::free(nodes); }
  };

  std::span<const std::uint8_t> m_bytes;
  // Laid out by PackedIndexer, which grows the block as it goes.
  std::unique_ptr<Node[], FreeNodes> m_nodes;
};

// The accessors every read goes through, inline: a document is read value by value.

inline const PackedNode& PackedValue::node() const noexcept { return m_document->m_nodes[m_node]; }

inline PackedValue::value_t PackedValue::type() const noexcept { return node().type; }

inline std::size_t PackedValue::size() const noexcept {
  switch (type()) {
    case value_t::null: return 0;
    case value_t::array:
    case value_t::object: return node().count;
    default: return 1;
  }
}

inline std::uint32_t PackedValue::extent() const noexcept { return node().next - m_node; }

inline std::string_view PackedValue::text() const {
  if (!is_string()) {
    refuse("string");
  }
  return m_document->textAt(node());
}

inline PackedValue::iterator PackedValue::begin() const noexcept {
  // A scalar has no elements: begin is end.
  return is_structured() ? iterator(m_document, m_node + 1, is_object()) : end();
}

inline PackedValue::iterator PackedValue::end() const noexcept {
  return iterator(m_document, node().next, is_object());
}

inline PackedValue::iterator& PackedValue::iterator::operator++() noexcept {
  m_node = m_document->m_nodes[valueNode()].next;
  return *this;
}

// Keys are texts (the index takes no other maps).
inline std::string_view PackedValue::iterator::key() const noexcept {
  return m_document->textAt(m_document->m_nodes[m_node]);
}

inline long long PackedValue::integerValue() const noexcept { return node().integer; }
inline unsigned long long PackedValue::unsignedValue() const noexcept { return node().unsignedInteger; }
inline double PackedValue::floatValue() const noexcept { return node().floating; }
inline bool PackedValue::booleanValue() const noexcept { return node().boolean; }

template <typename T>
T PackedValue::get() const {
  if constexpr (std::is_same_v<T, std::string>) {
    return std::string(text());
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!is_boolean()) {
      refuse("boolean");
    }
    return booleanValue();
  } else {
    static_assert(std::is_arithmetic_v<T>);
    switch (type()) {
      case value_t::number_unsigned:
        return static_cast<T>(unsignedValue());
      case value_t::number_integer:
        return static_cast<T>(integerValue());
      case value_t::number_float:
        return static_cast<T>(floatValue());
      default:
        refuse("number");
    }
  }
}

}  // namespace fyrne::detail
