#include "fyrne/vfs/detail/MemoryStream.h"

namespace fyrne::vfs::detail {

membuf::membuf(const char* data, std::size_t size) {
  // The get area is read-only in practice: membuf offers no put area.
  char* begin = const_cast<char*>(data);
  setg(begin, begin, begin + size);
}

std::streambuf::pos_type membuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                         std::ios_base::openmode which) {
  if ((which & std::ios_base::in) == 0) {
    return pos_type(off_type(-1));
  }
  const off_type size = egptr() - eback();
  off_type base = 0;
  if (direction == std::ios_base::cur) {
    base = gptr() - eback();
  } else if (direction == std::ios_base::end) {
    base = size;
  }
  const off_type target = base + offset;
  if (target < 0 || target > size) {
    return pos_type(off_type(-1));
  }
  setg(eback(), eback() + target, egptr());
  return pos_type(target);
}

std::streambuf::pos_type membuf::seekpos(pos_type position, std::ios_base::openmode which) {
  return seekoff(off_type(position), std::ios_base::beg, which);
}

imemstream::imemstream(const char* data, std::size_t size) : std::istream(nullptr), m_buffer(data, size) {
  rdbuf(&m_buffer);
}

}  // namespace fyrne::vfs::detail
