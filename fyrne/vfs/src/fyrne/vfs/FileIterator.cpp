/*
 * Walks the entries of one directory, stepping over names that match none of the patterns. The
 * listing itself comes from an adapter; this class adds the filter and turns each name into a
 * File. An iterator counts as finished once its adapter is no longer valid.
 */
#include "fyrne/vfs/FileIterator.h"

#include <utility>

#include "fyrne/vfs/DummyFileSystem.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileIteratorAdapter.h"
#include "fyrne/vfs/detail/PatternMatch.h"

namespace fyrne::vfs {
namespace {

// Stands in when there is no listing, so m_adapter is never null after construction and the other
// methods needn't check it.
std::unique_ptr<FileIteratorAdapter> nullIteratorAdapter() {
  return std::make_unique<DummyFileIteratorAdapter>(DummyFileSystem::instance());
}

}  // namespace

FileIterator::FileIterator() : m_adapter(nullIteratorAdapter()) {}

FileIterator::FileIterator(std::unique_ptr<FileIteratorAdapter> adapter, Path directory, std::string patterns,
                           bool caseSensitive)
    : m_adapter(adapter ? std::move(adapter) : nullIteratorAdapter()),
      m_directory(std::move(directory)),
      m_patterns(std::move(patterns)),
      m_caseSensitive(caseSensitive) {
  // The first entry may not match, so the filter runs before anyone dereferences the iterator.
  skipToMatch();
}

FileIterator::FileIterator(const FileIterator& other)
    : m_adapter(other.m_adapter->clone()),
      m_directory(other.m_directory),
      m_patterns(other.m_patterns),
      m_caseSensitive(other.m_caseSensitive) {}

FileIterator& FileIterator::operator=(const FileIterator& other) {
  if (this != &other) {
    m_adapter = other.m_adapter->clone();
    m_directory = other.m_directory;
    m_patterns = other.m_patterns;
    m_caseSensitive = other.m_caseSensitive;
  }
  return *this;
}

FileIterator::~FileIterator() = default;

// Each dereference asks the file system for a new File; nothing is kept between calls.
File FileIterator::operator*() const {
  return m_adapter->getFileSystem()->getFile(m_directory.append(m_adapter->getName()));
}

FileIterator& FileIterator::operator++() {
  m_adapter->advance();
  skipToMatch();
  return *this;
}

// Two finished iterators are equal, and a finished one differs from a running one, which is what
// ends a loop. Two running ones compare by entry name only, not by directory.
bool operator==(const FileIterator& a, const FileIterator& b) {
  const bool aValid = a.m_adapter->isValid();
  const bool bValid = b.m_adapter->isValid();
  if (!aValid || !bValid) {
    return aValid == bValid;
  }
  return a.m_adapter->getName() == b.m_adapter->getName();
}

// Patterns are matched against the bare entry name, not the path. Stops at the first match or at
// the end of the listing.
void FileIterator::skipToMatch() {
  if (m_patterns.empty()) {
    return;
  }
  const auto pieces = detail::splitPatternList(m_patterns);
  while (m_adapter->isValid() && !detail::matchesAnyPattern(m_adapter->getName(), pieces, m_caseSensitive)) {
    m_adapter->advance();
  }
}

}  // namespace fyrne::vfs
