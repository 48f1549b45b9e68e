#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "fyrne/Path.h"
#include "fyrne/vfs/FileIteratorAdapter.h"
#include "fyrne/vfs/fwd.h"

namespace fyrne::vfs {

// An input iterator over the entries of one directory, optionally filtered by wildcard
// patterns. It never moves backwards; advancing it at its end leaves it there. A range loop
// over File::iterate runs from a copy of the iterator to the default-constructed end.
class FileIterator {
public:
  using iterator_category = std::input_iterator_tag;
  using value_type = File;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = File;

  // The end iterator.
  FileIterator();
  // Used by File::iterate: an empty `patterns` lists every entry. An empty `adapter` gives an
  // iterator that is at its end at once.
  FileIterator(std::unique_ptr<FileIteratorAdapter> adapter, Path directory, std::string patterns,
               bool caseSensitive);
  FileIterator(const FileIterator& other);
  // A moved-from iterator may only be assigned to or destroyed.
  FileIterator(FileIterator&& other) noexcept = default;
  FileIterator& operator=(const FileIterator& other);
  FileIterator& operator=(FileIterator&& other) noexcept = default;
  ~FileIterator();

  // The File of the current entry, from the listing's file system.
  File operator*() const;
  FileIterator& operator++();
  // Equal when neither has a current entry, or when their current entries' names are equal.
  friend bool operator==(const FileIterator& a, const FileIterator& b);

  FileIterator begin() const { return *this; }
  FileIterator end() const { return FileIterator(); }

  const FileIteratorAdapter& adapter() const noexcept { return *m_adapter; }

private:
  void skipToMatch();

  std::unique_ptr<FileIteratorAdapter> m_adapter;
  Path m_directory;
  std::string m_patterns;
  bool m_caseSensitive = false;
};

}  // namespace fyrne::vfs
