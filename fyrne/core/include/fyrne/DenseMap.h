#pragma once

#include <fyrne/Assert.h>
#include <fyrne/Hash.h>
#include <fyrne/detail/DenseTable.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <utility>

namespace fyrne {

// Hash map with packed storage: elements live contiguously in a vector and a power-of-two
// bucket array indexes into it.
//
// Order: iteration follows the packed vector, i.e. insertion order, except that erasing
// an element moves the last element into its place. Rehashing never changes the order.
//
// Buckets: at least 8, always a power of two; the count doubles when the size would exceed
// bucket_count() * max_load_factor() (0.875 by default).
//
// Elements are std::pair<const Key, Value>, so `for (auto& [key, value] : map)` works.
// Insertion may reallocate the packed vector and invalidates all iterators and references;
// erasure invalidates iterators and references to the erased and to the last element.
//
// Lookups (find, contains, count, at, erase) accept any key type when the hasher and the
// key comparison are transparent, e.g. a std::string_view on a DenseMap<std::string, T>.
template <typename Key, typename Value, typename HashT = Hash<Key>, typename KeyEqual = std::equal_to<>>
class DenseMap
    : private detail::DenseTable<Key, std::pair<const Key, Value>, detail::DenseMapKeyOf, HashT, KeyEqual, true> {
  using Base = detail::DenseTable<Key, std::pair<const Key, Value>, detail::DenseMapKeyOf, HashT, KeyEqual, true>;

 public:
  using key_type = Key;
  using mapped_type = Value;
  using value_type = std::pair<const Key, Value>;
  using size_type = typename Base::size_type;
  using difference_type = typename Base::difference_type;
  using hasher = HashT;
  using key_equal = KeyEqual;
  using reference = value_type&;
  using const_reference = const value_type&;
  using iterator = typename Base::iterator;
  using const_iterator = typename Base::const_iterator;

  DenseMap() = default;

  explicit DenseMap(size_type bucketCount, const HashT& hash = HashT{}, const KeyEqual& equal = KeyEqual{})
      : Base(bucketCount, hash, equal) {}

  DenseMap(std::initializer_list<value_type> init) { insert(init); }

  template <std::input_iterator It>
  DenseMap(It first, It last) {
    insert(first, last);
  }

  using Base::begin;
  using Base::cbegin;
  using Base::cend;
  using Base::end;

  using Base::empty;
  using Base::max_size;
  using Base::size;

  using Base::contains;
  using Base::prefetch;
  using Base::count;
  using Base::find;

  using Base::clear;
  using Base::emplace;
  using Base::erase;

  using Base::bucket_count;
  using Base::hash_function;
  using Base::key_eq;
  using Base::load_factor;
  using Base::max_load_factor;
  using Base::rehash;
  using Base::reserve;

  void swap(DenseMap& other) noexcept(noexcept(std::declval<Base&>().swap(std::declval<Base&>()))) {
    Base::swap(other);
  }
  friend void swap(DenseMap& a, DenseMap& b) noexcept(noexcept(a.swap(b))) { a.swap(b); }

  // Inserts only when the key is absent; an existing value is left untouched.
  std::pair<iterator, bool> insert(const value_type& value) { return Base::insertUnique(value.first, value); }
  std::pair<iterator, bool> insert(value_type&& value) { return Base::insertUnique(value.first, std::move(value)); }
  template <typename P>
    requires std::is_constructible_v<value_type, P&&>
  std::pair<iterator, bool> insert(P&& value) {
    return Base::emplace(std::forward<P>(value));
  }
  template <std::input_iterator It>
  void insert(It first, It last) {
    for (; first != last; ++first) {
      insert(*first);
    }
  }
  void insert(std::initializer_list<value_type> values) { insert(values.begin(), values.end()); }

  // Inserts, or assigns to the existing value in place (its position does not change).
  template <typename M>
  std::pair<iterator, bool> insert_or_assign(const key_type& key, M&& value) {
    return assignOrInsert(key, std::forward<M>(value));
  }
  template <typename M>
  std::pair<iterator, bool> insert_or_assign(key_type&& key, M&& value) {
    return assignOrInsert(std::move(key), std::forward<M>(value));
  }

  // Builds the value from `args` only when the key is absent; otherwise `args` are untouched.
  template <typename... A>
  std::pair<iterator, bool> try_emplace(const key_type& key, A&&... args) {
    return Base::insertUnique(key, std::piecewise_construct, std::forward_as_tuple(key),
                              std::forward_as_tuple(std::forward<A>(args)...));
  }
  template <typename... A>
  std::pair<iterator, bool> try_emplace(key_type&& key, A&&... args) {
    return Base::insertUnique(key, std::piecewise_construct, std::forward_as_tuple(std::move(key)),
                              std::forward_as_tuple(std::forward<A>(args)...));
  }

  Value& operator[](const key_type& key) { return try_emplace(key).first->second; }
  Value& operator[](key_type&& key) { return try_emplace(std::move(key)).first->second; }

  // The key must be present.
  Value& at(const key_type& key) { return atIndex(Base::indexOf(key)); }
  const Value& at(const key_type& key) const { return atIndex(Base::indexOf(key)); }
  template <typename K>
    requires detail::TransparentLookup<HashT, KeyEqual>
  Value& at(const K& key) {
    return atIndex(Base::indexOf(key));
  }
  template <typename K>
    requires detail::TransparentLookup<HashT, KeyEqual>
  const Value& at(const K& key) const {
    return atIndex(Base::indexOf(key));
  }

 private:
  template <typename K, typename M>
  std::pair<iterator, bool> assignOrInsert(K&& key, M&& value) {
    if (const size_type index = Base::indexOf(key); index != detail::kDenseNoIndex) {
      Base::elementAt(index).second = std::forward<M>(value);
      return {Base::iteratorAt(index), false};
    }
    return try_emplace(std::forward<K>(key), std::forward<M>(value));
  }

  Value& atIndex(size_type index) {
    FYRNE_ASSERT(index != detail::kDenseNoIndex, "DenseMap::at: key not present");
    return Base::elementAt(index).second;
  }
  const Value& atIndex(size_type index) const {
    FYRNE_ASSERT(index != detail::kDenseNoIndex, "DenseMap::at: key not present");
    return Base::elementAt(index).second;
  }
};

}  // namespace fyrne
