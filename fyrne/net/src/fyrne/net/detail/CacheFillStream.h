#pragma once

#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "HttpStreamBuffer.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/net/CacheFileState.h"
#include "fyrne/vfs/File.h"

namespace fyrne::net::detail {

// The stream of the reader that fetches a resource into the disk cache. One transfer from the
// start of the resource writes every byte into the copy, and reads are served from the copy
// wherever the reader seeks: bytes behind the transfer are read back, bytes ahead of it are
// fetched up to them, so the resource is fetched once however the reader moves. The entry is
// recorded complete (with its size) as soon as the copy holds the whole resource, whether the
// reader has read to its end or not. When the copy fails (a full volume) reads go on from a
// plain stream over the network.
class CacheFillStream : private std::streambuf, public std::istream {
public:
  // `copyStream` writes `copy`, the entry's file; `entry` is the entry being filled.
  CacheFillStream(std::string url, vfs::File copy, std::unique_ptr<std::ostream> copyStream,
                  ComponentHandle<CacheFileState> entry);
  CacheFillStream(const CacheFillStream&) = delete;
  CacheFillStream& operator=(const CacheFillStream&) = delete;
  ~CacheFillStream() override;

protected:
  std::streambuf::int_type underflow() override;
  std::streambuf::pos_type seekoff(std::streambuf::off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) override;
  std::streambuf::pos_type seekpos(std::streambuf::pos_type position, std::ios_base::openmode mode) override;

private:
  long long position() const noexcept;
  void moveTo(long long target);
  // Runs the transfer until the copy holds the byte at `target` or the transfer has ended; a
  // copy that holds the announced length is completed at once.
  void fetchTo(long long target);
  // Fills the get area at `target` from the copy or from the network; false at the end.
  bool readCopy(long long target);
  bool readNetwork(long long target);
  void show(long long target, std::size_t count);
  // Ends the transfer (the entry stays incomplete); reads go to the network from then on.
  void giveUpCopy();

  std::string m_url;
  HttpStreamBuffer m_transfer;
  vfs::File m_copyFile;
  std::unique_ptr<std::istream> m_copy;
  std::unique_ptr<std::istream> m_network;
  // Every byte the transfer delivered is in the copy.
  bool m_copyWhole = true;
  bool m_ended = false;
  std::vector<char> m_buffer;
  // The resource offset of the get area's first byte (of the position while it is empty).
  long long m_start = 0;
};

}  // namespace fyrne::net::detail
