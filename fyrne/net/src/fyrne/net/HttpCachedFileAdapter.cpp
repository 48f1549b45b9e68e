#include "fyrne/net/HttpCachedFileAdapter.h"

#include <chrono>
#include <istream>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>

#include "HttpStreamingFileAdapter.h"
#include "detail/CacheFillStream.h"
#include "detail/HttpStreamBuffer.h"
#include "fyrne/Assert.h"
#include "fyrne/Storage.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/net/HttpInputStream.h"
#include "fyrne/vfs/File.h"

namespace fyrne::net {
namespace {

// A fetcher whose download made no progress for this long no longer holds readers back.
constexpr std::chrono::seconds kStalledFetcher{15};
constexpr std::chrono::milliseconds kWaitStep{50};

}  // namespace

HttpCachedFileAdapter::HttpCachedFileAdapter(std::shared_ptr<HttpFileSystem> fileSystem, Path path,
                                             ComponentHandle<CacheFileState> entry, Storage* storage)
    : m_fileSystem(std::move(fileSystem)),
      m_handle(std::move(entry)),
      m_file(cacheFileOf(*m_handle.get())),
      m_path(std::move(path)),
      m_storage(storage) {
  FYRNE_ASSERT(m_storage != nullptr);
}

std::unique_ptr<vfs::FileAdapter> HttpCachedFileAdapter::clone() const {
  return std::make_unique<HttpCachedFileAdapter>(m_fileSystem, m_path, m_handle, m_storage);
}

vfs::File HttpCachedFileAdapter::cacheFileOf(const CacheFileState& state) const {
  return state.fsPath.valid() ? m_fileSystem->cacheFolder().child(state.fsPath.filename()) : vfs::File::invalid();
}

bool HttpCachedFileAdapter::entryExists() const { return m_handle.has<CacheFileState>(); }

bool HttpCachedFileAdapter::servesCopy() const {
  return entryExists() && m_handle.data()->isComplete && m_file.exists() && m_file.isFile();
}

vfs::FileAttributes HttpCachedFileAdapter::stat() const {
  m_handle.get();
  return servesCopy() ? m_file.attributes() : kUncachedResourceAttributes;
}

unsigned long long HttpCachedFileAdapter::getSize() const {
  m_handle.get();
  return servesCopy() ? m_file.size() : 0;
}

long long HttpCachedFileAdapter::getLastWriteTime() const {
  if (!entryExists()) {
    return 0;
  }
  return m_handle.get()->created.time_since_epoch().count();
}

std::unique_ptr<std::istream> HttpCachedFileAdapter::openInputStream() const {
  const std::string url(m_path.text());
  // An entry removed since the File was made, or a storage that is gone, leaves the plain
  // network read.
  if (!m_handle.isStorageAlive()) {
    return makeHttpInputStream(url);
  }
  bool fetcher = false;
  {
    std::lock_guard guard(*m_storage);
    if (!entryExists()) {
      return makeHttpInputStream(url);
    }
    const CacheFileState state = *m_handle.get();
    m_file.refreshAttributes();
    if (state.isComplete && m_file.exists() && m_file.isFile() && m_file.size() == state.size) {
      (void)m_handle.setField(typeInfo<CacheFileState>().getField("lastAccessed"), Any(timePointNow()));
      return m_file.adapter().openInputStream();
    }
    if (!state.isDownloading) {
      const FieldInfo& complete = typeInfo<CacheFileState>().getField("complete");
      const FieldInfo& downloading = typeInfo<CacheFileState>().getField("downloading");
      (void)m_handle.setField(complete, Any(false));
      (void)m_handle.setField(downloading, Any(true));
      fetcher = true;
    }
  }
  if (!fetcher) {
    return waitForFetcher();
  }
  // The fetcher's stream fetches the resource once into the copy, serves every read from it,
  // keeps the entry up to date and releases it when the copy is whole, fails, or the stream is
  // destroyed. A cache file that cannot be opened leaves a download without a copy.
  // The copy is the owner's alone (mode 0600 from its creation on, never written through a
  // link), as is the state file: the cache holds what the user fetched.
  m_file.refreshAttributes();
  std::unique_ptr<std::ostream> copy = m_file.openOutputStream(false, vfs::WriteAccess::kOwnerOnly);
  if (!copy || !copy->good()) {
    return std::make_unique<detail::HttpInputStream>(url, nullptr, m_handle);
  }
  return std::make_unique<detail::CacheFillStream>(url, m_file, std::move(copy), m_handle);
}

std::unique_ptr<std::istream> HttpCachedFileAdapter::waitForFetcher() const {
  while (entryExists()) {
    const TimePoint start = timePointNow();
    const CacheFileState* state = m_handle.get();
    if (!state->isDownloading || state->lastAccessed <= start - kStalledFetcher) {
      break;
    }
    std::this_thread::sleep_for(kWaitStep);
  }
  m_file.refreshAttributes();
  m_handle.get();
  if (servesCopy()) {
    return m_file.adapter().openInputStream();
  }
  return makeHttpInputStream(std::string(m_path.text()));
}

}  // namespace fyrne::net
