#pragma once

#include <fyrne/Hash.h>
#include <fyrne/detail/DenseTable.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace fyrne {

// Hash set with packed storage; same layout and order rules as fyrne::DenseMap:
// iteration follows insertion order, except that erasing an element moves the last element
// into its place; rehashing never changes the order; at least 8 buckets, a power of two,
// doubling when the size would exceed bucket_count() * max_load_factor() (0.875 by default).
// Elements cannot be modified through iterators.
template <typename Key, typename HashT = Hash<Key>, typename KeyEqual = std::equal_to<>>
class DenseSet : private detail::DenseTable<Key, Key, detail::DenseSetKeyOf, HashT, KeyEqual, false> {
  using Base = detail::DenseTable<Key, Key, detail::DenseSetKeyOf, HashT, KeyEqual, false>;

 public:
  using key_type = Key;
  using value_type = Key;
  using size_type = typename Base::size_type;
  using difference_type = typename Base::difference_type;
  using hasher = HashT;
  using key_equal = KeyEqual;
  using reference = value_type&;
  using const_reference = const value_type&;
  using iterator = typename Base::iterator;
  using const_iterator = typename Base::const_iterator;

  DenseSet() = default;

  explicit DenseSet(size_type bucketCount, const HashT& hash = HashT{}, const KeyEqual& equal = KeyEqual{})
      : Base(bucketCount, hash, equal) {}

  DenseSet(std::initializer_list<value_type> init) { insert(init); }

  template <std::input_iterator It>
  DenseSet(It first, It last) {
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

  void swap(DenseSet& other) noexcept(noexcept(std::declval<Base&>().swap(std::declval<Base&>()))) {
    Base::swap(other);
  }
  friend void swap(DenseSet& a, DenseSet& b) noexcept(noexcept(a.swap(b))) { a.swap(b); }

  std::pair<iterator, bool> insert(const value_type& value) { return Base::insertUnique(value, value); }
  std::pair<iterator, bool> insert(value_type&& value) { return Base::insertUnique(value, std::move(value)); }
  template <std::input_iterator It>
  void insert(It first, It last) {
    for (; first != last; ++first) {
      insert(*first);
    }
  }
  void insert(std::initializer_list<value_type> values) { insert(values.begin(), values.end()); }
};

}  // namespace fyrne
