#pragma once

#include <cstddef>
#include <istream>
#include <streambuf>

namespace fyrne::vfs::detail {

// Read access to one memory block in place: the get area is the whole block. Seeking outside
// the block fails and leaves the position unchanged.
class membuf : public std::streambuf {
public:
  membuf(const char* data, std::size_t size);

protected:
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
};

// An input stream that owns its membuf.
class imemstream : public std::istream {
public:
  imemstream(const char* data, std::size_t size);

private:
  membuf m_buffer;
};

}  // namespace fyrne::vfs::detail
