#pragma once

// Shared machinery of fyrne::DenseMap and fyrne::DenseSet.
//
// Layout: a packed vector of nodes {element, next} plus a power-of-two array of buckets.
// A bucket holds the index of the first node of its chain; `next` links the chain. The
// packed vector is the iteration order. Appending keeps insertion order; erasing moves
// the last node into the gap (so erase is O(1) and the vector stays packed); rehashing
// only rebuilds the chains and never reorders the packed vector.

#include <fyrne/Assert.h>

#include <algorithm>
#include <bit>
#include <compare>
#include <cstddef>
#include <iterator>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace fyrne::detail {

inline constexpr std::size_t kDenseNoIndex = std::numeric_limits<std::size_t>::max();
inline constexpr std::size_t kDenseMinBuckets = 8;
inline constexpr float kDenseDefaultMaxLoad = 0.875f;

// Lookups with a key of another type than key_type are offered when both the hasher and the
// key comparison declare themselves transparent.
template <typename HashT, typename KeyEqual>
concept TransparentLookup = requires {
  typename HashT::is_transparent;
  typename KeyEqual::is_transparent;
};

template <typename Element>
struct DenseNode {
  template <typename... A>
  explicit DenseNode(std::size_t nextIndex, A&&... args)
      : element(std::forward<A>(args)...), next(nextIndex) {}

  Element element;
  std::size_t next;
};

// Key extraction for a map element (a pair) and for a set element (the key itself).
struct DenseMapKeyOf {
  template <typename Pair>
  static constexpr const auto& get(const Pair& pair) noexcept {
    return pair.first;
  }
};

struct DenseSetKeyOf {
  template <typename Key>
  static constexpr const Key& get(const Key& key) noexcept {
    return key;
  }
};

// Random-access iterator over the packed nodes, yielding the elements.
template <typename Node, bool Const>
class DenseIterator {
  using NodePtr = std::conditional_t<Const, const Node*, Node*>;

 public:
  using value_type = std::remove_cv_t<decltype(Node::element)>;
  using difference_type = std::ptrdiff_t;
  using reference = std::conditional_t<Const, const decltype(Node::element)&, decltype(Node::element)&>;
  using pointer = std::remove_reference_t<reference>*;
  using iterator_category = std::random_access_iterator_tag;
  using iterator_concept = std::random_access_iterator_tag;

  constexpr DenseIterator() noexcept = default;
  constexpr explicit DenseIterator(NodePtr node) noexcept : m_node(node) {}

  // A mutable iterator converts to a const one.
  template <bool OtherConst>
    requires(Const && !OtherConst)
  constexpr DenseIterator(const DenseIterator<Node, OtherConst>& other) noexcept : m_node(other.m_node) {}

  constexpr reference operator*() const noexcept { return m_node->element; }
  constexpr pointer operator->() const noexcept { return std::addressof(m_node->element); }
  constexpr reference operator[](difference_type n) const noexcept { return m_node[n].element; }

  constexpr DenseIterator& operator++() noexcept {
    ++m_node;
    return *this;
  }
  constexpr DenseIterator operator++(int) noexcept {
    DenseIterator old = *this;
    ++m_node;
    return old;
  }
  constexpr DenseIterator& operator--() noexcept {
    --m_node;
    return *this;
  }
  constexpr DenseIterator operator--(int) noexcept {
    DenseIterator old = *this;
    --m_node;
    return old;
  }
  constexpr DenseIterator& operator+=(difference_type n) noexcept {
    m_node += n;
    return *this;
  }
  constexpr DenseIterator& operator-=(difference_type n) noexcept {
    m_node -= n;
    return *this;
  }

  friend constexpr DenseIterator operator+(DenseIterator it, difference_type n) noexcept { return it += n; }
  friend constexpr DenseIterator operator+(difference_type n, DenseIterator it) noexcept { return it += n; }
  friend constexpr DenseIterator operator-(DenseIterator it, difference_type n) noexcept { return it -= n; }
  friend constexpr difference_type operator-(const DenseIterator& a, const DenseIterator& b) noexcept {
    return a.m_node - b.m_node;
  }
  friend constexpr bool operator==(const DenseIterator& a, const DenseIterator& b) noexcept = default;
  friend constexpr auto operator<=>(const DenseIterator& a, const DenseIterator& b) noexcept {
    return a.m_node <=> b.m_node;
  }

 private:
  template <typename, bool>
  friend class DenseIterator;
  template <typename, typename, typename, typename, typename, bool>
  friend class DenseTable;

  NodePtr m_node = nullptr;
};

// The hasher and the key comparison must not throw.
//
// Erasing an element other than the last relocates the last element into the gap. A map
// element is a std::pair<const Key, Value>, so that relocation copies the key (a const key
// cannot be moved from); should that copy throw, the program terminates.
template <typename Key, typename Element, typename KeyOf, typename HashT, typename KeyEqual, bool MutableElements>
class DenseTable {
  using Node = DenseNode<Element>;

 public:
  using key_type = Key;
  using value_type = Element;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using hasher = HashT;
  using key_equal = KeyEqual;
  using reference = value_type&;
  using const_reference = const value_type&;
  using iterator = DenseIterator<Node, !MutableElements>;
  using const_iterator = DenseIterator<Node, true>;

  DenseTable() = default;

  explicit DenseTable(size_type bucketCount, const HashT& hash = HashT{}, const KeyEqual& equal = KeyEqual{})
      : m_hash(hash), m_equal(equal) {
    rehash(bucketCount);
  }

  DenseTable(const DenseTable&) = default;

  DenseTable(DenseTable&& other) noexcept(std::is_nothrow_move_constructible_v<HashT> &&
                                          std::is_nothrow_move_constructible_v<KeyEqual>)
      : m_nodes(std::exchange(other.m_nodes, {})),
        m_buckets(std::exchange(other.m_buckets, {})),
        m_maxLoad(other.m_maxLoad),
        m_hash(std::move(other.m_hash)),
        m_equal(std::move(other.m_equal)) {}

  // Copy-and-swap: map elements hold a const key and cannot be assigned element-wise.
  DenseTable& operator=(const DenseTable& other) {
    if (this != &other) {
      DenseTable copy(other);
      swap(copy);
    }
    return *this;
  }

  DenseTable& operator=(DenseTable&& other) noexcept(std::is_nothrow_move_assignable_v<HashT> &&
                                                     std::is_nothrow_move_assignable_v<KeyEqual>) {
    if (this != &other) {
      m_nodes = std::exchange(other.m_nodes, {});
      m_buckets = std::exchange(other.m_buckets, {});
      m_maxLoad = other.m_maxLoad;
      m_hash = std::move(other.m_hash);
      m_equal = std::move(other.m_equal);
    }
    return *this;
  }

  ~DenseTable() = default;

  void swap(DenseTable& other) noexcept(std::is_nothrow_swappable_v<HashT> && std::is_nothrow_swappable_v<KeyEqual>) {
    using std::swap;
    swap(m_nodes, other.m_nodes);
    swap(m_buckets, other.m_buckets);
    swap(m_maxLoad, other.m_maxLoad);
    swap(m_hash, other.m_hash);
    swap(m_equal, other.m_equal);
  }

  // --- Iteration (packed order) ---

  iterator begin() noexcept { return iterator(m_nodes.data()); }
  iterator end() noexcept { return iterator(m_nodes.data() + m_nodes.size()); }
  const_iterator begin() const noexcept { return const_iterator(m_nodes.data()); }
  const_iterator end() const noexcept { return const_iterator(m_nodes.data() + m_nodes.size()); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }

  // --- Capacity ---

  [[nodiscard]] bool empty() const noexcept { return m_nodes.empty(); }
  size_type size() const noexcept { return m_nodes.size(); }
  size_type max_size() const noexcept { return m_nodes.max_size(); }

  // --- Lookup ---

  iterator find(const key_type& key) { return iteratorAt(indexOf(key)); }
  const_iterator find(const key_type& key) const { return iteratorAt(indexOf(key)); }
  template <typename K>
    requires TransparentLookup<HashT, KeyEqual>
  iterator find(const K& key) {
    return iteratorAt(indexOf(key));
  }
  template <typename K>
    requires TransparentLookup<HashT, KeyEqual>
  const_iterator find(const K& key) const {
    return iteratorAt(indexOf(key));
  }

  // Asks the processor to load the bucket of `key` into its cache ahead of a lookup, so a
  // pass over many keys can overlap their memory loads.
  void prefetch(const key_type& key) const noexcept {
    if (!m_buckets.empty()) {
      __builtin_prefetch(&m_buckets[bucketOf(hashOf(key))]);
    }
  }

  bool contains(const key_type& key) const { return indexOf(key) != kDenseNoIndex; }
  template <typename K>
    requires TransparentLookup<HashT, KeyEqual>
  bool contains(const K& key) const {
    return indexOf(key) != kDenseNoIndex;
  }

  size_type count(const key_type& key) const { return contains(key) ? 1 : 0; }
  template <typename K>
    requires TransparentLookup<HashT, KeyEqual>
  size_type count(const K& key) const {
    return contains(key) ? 1 : 0;
  }

  // --- Modifiers ---

  // Builds the element first, then keeps it only when its key is new.
  template <typename... A>
  std::pair<iterator, bool> emplace(A&&... args) {
    m_nodes.emplace_back(kDenseNoIndex, std::forward<A>(args)...);
    const size_type index = m_nodes.size() - 1;
    const auto& key = KeyOf::get(m_nodes[index].element);
    const size_type hash = hashOf(key);
    if (const size_type found = indexIn(hash, key); found != kDenseNoIndex) {
      m_nodes.pop_back();
      return {iteratorAt(found), false};
    }
    linkLast(hash);
    return {iteratorAt(index), true};
  }

  void clear() noexcept {
    m_nodes.clear();
    std::fill(m_buckets.begin(), m_buckets.end(), kDenseNoIndex);
  }

  // Removes the element at `pos`; the last element moves into its place. Returns an iterator
  // to the same position, which now holds the moved element (or end() when `pos` was the
  // last one), so a loop `it = erase(it)` / `++it` visits every remaining element once.
  iterator erase(const_iterator pos) {
    const auto index = static_cast<size_type>(pos.m_node - m_nodes.data());
    FYRNE_ASSERT(index < m_nodes.size());
    return eraseAt(index);
  }
  iterator erase(iterator pos)
    requires(!std::is_same_v<iterator, const_iterator>)
  {
    return erase(const_iterator(pos));
  }

  size_type erase(const key_type& key) { return eraseKey(key); }
  template <typename K>
    requires(TransparentLookup<HashT, KeyEqual> && !std::is_convertible_v<K, const_iterator> &&
             !std::is_convertible_v<K, iterator>)
  size_type erase(const K& key) {
    return eraseKey(key);
  }

  // --- Buckets and hashing ---

  // The bucket array is allocated on the first insertion; until then it counts as the minimum.
  size_type bucket_count() const noexcept { return m_buckets.empty() ? kDenseMinBuckets : m_buckets.size(); }

  float load_factor() const noexcept {
    return static_cast<float>(static_cast<double>(size()) / static_cast<double>(bucket_count()));
  }

  float max_load_factor() const noexcept { return m_maxLoad; }

  // Grows the bucket array when the current size exceeds the new limit; never shrinks it.
  void max_load_factor(float limit) {
    FYRNE_ASSERT(limit > 0.0f, "max load factor must be positive");
    m_maxLoad = limit;
    if (const size_type needed = bucketsFor(size()); needed > bucket_count()) {
      rebuild(needed);
    }
  }

  // Sets the bucket count to the smallest power of two that is >= `count`, >= 8 and large
  // enough for the current size. Only the chains change; the packed order stays.
  void rehash(size_type count) {
    size_type target = std::max(count, kDenseMinBuckets);
    FYRNE_ASSERT(target <= (std::numeric_limits<size_type>::max() >> 1) + 1);
    target = std::bit_ceil(target);
    rebuild(std::max(target, bucketsFor(size())));
  }

  // Makes room for `count` elements without rehashing or reallocating.
  void reserve(size_type count) {
    m_nodes.reserve(count);
    if (const size_type needed = bucketsFor(count); needed > bucket_count()) {
      rebuild(needed);
    }
  }

  hasher hash_function() const { return m_hash; }
  key_equal key_eq() const { return m_equal; }

 protected:
  // Finds `key`, or appends an element built from `args` when the key is absent.
  template <typename K, typename... A>
  std::pair<iterator, bool> insertUnique(const K& key, A&&... args) {
    const size_type hash = hashOf(key);
    if (const size_type found = indexIn(hash, key); found != kDenseNoIndex) {
      return {iteratorAt(found), false};
    }
    m_nodes.emplace_back(kDenseNoIndex, std::forward<A>(args)...);
    linkLast(hash);
    return {iteratorAt(m_nodes.size() - 1), true};
  }

  template <typename K>
  size_type indexOf(const K& key) const {
    return m_nodes.empty() ? kDenseNoIndex : indexIn(hashOf(key), key);
  }

  iterator iteratorAt(size_type index) noexcept {
    return iterator(m_nodes.data() + (index == kDenseNoIndex ? m_nodes.size() : index));
  }
  const_iterator iteratorAt(size_type index) const noexcept {
    return const_iterator(m_nodes.data() + (index == kDenseNoIndex ? m_nodes.size() : index));
  }

  value_type& elementAt(size_type index) noexcept { return m_nodes[index].element; }
  const value_type& elementAt(size_type index) const noexcept { return m_nodes[index].element; }

 private:
  template <typename K>
  size_type hashOf(const K& key) const {
    return static_cast<size_type>(m_hash(key));
  }

  size_type bucketOf(size_type hash) const noexcept { return hash & (m_buckets.size() - 1); }

  template <typename K>
  size_type indexIn(size_type hash, const K& key) const {
    if (m_buckets.empty()) {
      return kDenseNoIndex;
    }
    for (size_type i = m_buckets[bucketOf(hash)]; i != kDenseNoIndex; i = m_nodes[i].next) {
      if (m_equal(KeyOf::get(m_nodes[i].element), key)) {
        return i;
      }
    }
    return kDenseNoIndex;
  }

  bool exceedsLoad(size_type count, size_type buckets) const noexcept {
    return static_cast<double>(count) > static_cast<double>(buckets) * static_cast<double>(m_maxLoad);
  }

  // Smallest bucket count (a power of two, at least the minimum) that holds `count` elements.
  size_type bucketsFor(size_type count) const noexcept {
    size_type buckets = kDenseMinBuckets;
    while (exceedsLoad(count, buckets)) {
      FYRNE_ASSERT(buckets <= (std::numeric_limits<size_type>::max() >> 1));
      buckets <<= 1;
    }
    return buckets;
  }

  // Links the freshly appended last node into its chain. When the new size exceeds the load
  // limit, the bucket array doubles first (the rebuild links the new node too). If that
  // allocation fails, the new node is dropped and the table is left as it was.
  void linkLast(size_type hash) {
    const size_type count = m_nodes.size();
    if (m_buckets.empty() || exceedsLoad(count, m_buckets.size())) {
      try {
        rebuild(m_buckets.empty() ? bucketsFor(count) : std::max(m_buckets.size() << 1, bucketsFor(count)));
      } catch (...) {
        m_nodes.pop_back();
        throw;
      }
      return;
    }
    size_type& head = m_buckets[bucketOf(hash)];
    m_nodes.back().next = head;
    head = count - 1;
  }

  // Rebuilds every chain for `count` buckets; the packed vector keeps its order.
  void rebuild(size_type count) {
    std::vector<size_type> fresh(count, kDenseNoIndex);  // the only step that may throw
    const size_type mask = count - 1;
    for (size_type i = 0; i < m_nodes.size(); ++i) {
      size_type& head = fresh[hashOf(KeyOf::get(m_nodes[i].element)) & mask];
      m_nodes[i].next = head;
      head = i;
    }
    m_buckets.swap(fresh);
  }

  // Returns the link (a bucket slot or a node's `next`) that points at node `index`.
  size_type& linkTo(size_type index) noexcept {
    size_type* link = &m_buckets[bucketOf(hashOf(KeyOf::get(m_nodes[index].element)))];
    while (*link != index) {
      FYRNE_ASSERT(*link != kDenseNoIndex);
      link = &m_nodes[*link].next;
    }
    return *link;
  }

  template <typename K>
  size_type eraseKey(const K& key) {
    const size_type index = indexOf(key);
    if (index == kDenseNoIndex) {
      return 0;
    }
    eraseAt(index);
    return 1;
  }

  iterator eraseAt(size_type index) noexcept {
    linkTo(index) = m_nodes[index].next;
    const size_type last = m_nodes.size() - 1;
    if (index != last) {
      linkTo(last) = index;
      relocate(last, index);
    }
    m_nodes.pop_back();
    return iterator(m_nodes.data() + index);
  }

  // Moves node `from` into slot `to` (whose element is discarded); `from` stays to be popped.
  void relocate(size_type from, size_type to) noexcept {
    Node& source = m_nodes[from];
    Node& target = m_nodes[to];
    if constexpr (std::is_move_assignable_v<Node>) {
      target = std::move(source);
    } else {
      std::destroy_at(&target);
      std::construct_at(&target, std::move(source));
    }
  }

  std::vector<Node> m_nodes;
  std::vector<size_type> m_buckets;  // empty until the first insertion
  float m_maxLoad = kDenseDefaultMaxLoad;
  [[no_unique_address]] HashT m_hash{};
  [[no_unique_address]] KeyEqual m_equal{};
};

}  // namespace fyrne::detail
