/*
 * Opens a fresh network stream on the path's text at each call, while a clone shares the same file
 * system pointer and copies the path, so cloning makes no request.
 */
#include "HttpStreamingFileAdapter.h"

#include <istream>
#include <string>
#include <utility>

#include "fyrne/net/HttpInputStream.h"

namespace fyrne::net {

HttpStreamingFileAdapter::HttpStreamingFileAdapter(std::shared_ptr<HttpFileSystem> fileSystem, Path path)
    : m_fileSystem(std::move(fileSystem)), m_path(std::move(path)) {}

std::unique_ptr<vfs::FileAdapter> HttpStreamingFileAdapter::clone() const {
  return std::make_unique<HttpStreamingFileAdapter>(m_fileSystem, m_path);
}

std::unique_ptr<std::istream> HttpStreamingFileAdapter::openInputStream() const {
  return makeHttpInputStream(std::string(m_path.text()));
}

}  // namespace fyrne::net
