#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fyrne/Assert.h"
#include "fyrne/Path.h"

namespace fyrne::vfs::detail {

// The sorted path index of the read-only file systems: one node per absolute path, keyed by
// the path's text from its root on ("/", "/fonts", "/fonts/inter.ttf"; no prefix), each with
// its record, whether it is a directory, and its children. Parent directories are created on
// the way with a zero record. Filled once, then only read: node addresses stay valid for the
// tree's life, and concurrent reads are safe.
template <typename Record>
class PathTree {
public:
  // A child: its name and whether it is a directory.
  using Child = std::pair<std::string, bool>;

  struct Node {
    Record record{};
    bool isDirectory = false;
    // Sorted by name (byte-wise), then files before directories; no duplicates.
    std::vector<Child> children;
  };

  // A node with its key; the address stays valid for the tree's life.
  using Entry = std::pair<const std::string, Node>;

  // Where a path leads in a file system rooted at `root`: the path of the File to hand out and
  // the index key, or `foreign` for a path with another prefix.
  struct Resolution {
    bool foreign = false;
    Path filePath;
    std::string key;
  };

  // The key of an absolute path: its text from the root on.
  static std::string_view keyOf(const Path& absolute) {
    const std::string_view text = absolute.text();
    const std::string_view root = absolute.root();
    return root.empty() ? std::string_view() : text.substr(static_cast<std::size_t>(root.data() - text.data()));
  }

  // Resolves `path` for a file system rooted at `root`. A path with another non-empty prefix
  // is foreign (its File gets an invalid path); a relative path, with or without the root's
  // prefix, is placed under the root and keeps its given form; any other path takes the root's
  // prefix.
  static Resolution resolve(const Path& root, const Path& path) {
    Resolution resolution;
    if (path.hasDevice() && path.device() != root.device()) {
      resolution.foreign = true;
      return resolution;
    }
    if (path.valid() && path.root().empty()) {
      resolution.filePath = path;
      resolution.key = keyOf(path.makeAbsolute(root));
      return resolution;
    }
    resolution.filePath = path.withPrefix(root.device());
    resolution.key = keyOf(resolution.filePath);
    return resolution;
  }

  // Adds `entry` (valid and absolute) unless its key is present: the first entry of a path
  // wins, and a directory created on the way keeps its zero record when listed later. Returns
  // false when the entry clashes with what the tree holds: its path is there as the other kind
  // (a file where a directory was listed or implied, or the reverse), or one of its parents is
  // a file. A tree that met a clash lists both kinds under one name and is to be discarded.
  bool add(const Path& entry, bool isDirectory, const Record& record) {
    FYRNE_ASSERT(entry.valid());
    FYRNE_ASSERT(entry.isAbsolute());
    const auto [added, inserted] = m_map.try_emplace(std::string(keyOf(entry)), Node{record, isDirectory, {}});
    if (!inserted) {
      return added->second.isDirectory == isDirectory;
    }
    bool consistent = true;
    Path current = entry;
    bool flag = isDirectory;
    while (current.segmentCount() > 0) {
      Path parent = current.parent();
      FYRNE_ASSERT(parent.valid());
      FYRNE_ASSERT(parent.isAbsolute());
      Node& parentNode = m_map.try_emplace(std::string(keyOf(parent)), Node{Record{}, true, {}}).first->second;
      consistent = consistent && parentNode.isDirectory;
      insertChild(parentNode.children, Child{std::string(current.filename()), flag});
      flag = true;
      current = std::move(parent);
    }
    FYRNE_ASSERT(m_map.count("/") == 1);
    return consistent;
  }

  // The entry of `key`, or null.
  const Entry* find(std::string_view key) const {
    auto it = m_map.find(key);
    return it == m_map.end() ? nullptr : &*it;
  }

  std::size_t size() const noexcept { return m_map.size(); }
  bool empty() const noexcept { return m_map.empty(); }
  void clear() noexcept { m_map.clear(); }

private:
  static void insertChild(std::vector<Child>& children, Child child) {
    // Archives usually list names in order: appending is the common case.
    if (children.empty() || children.back() < child) {
      children.push_back(std::move(child));
      return;
    }
    auto it = std::lower_bound(children.begin(), children.end(), child);
    if (it == children.end() || *it != child) {
      children.insert(it, std::move(child));
    }
  }

  std::map<std::string, Node, std::less<>> m_map;
};

}  // namespace fyrne::vfs::detail
