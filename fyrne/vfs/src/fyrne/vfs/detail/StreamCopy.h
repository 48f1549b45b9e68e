#pragma once

#include <istream>
#include <ostream>

namespace fyrne::vfs::detail {

// Copies everything `in` holds onto `out`. True when `in` was readable to its end and `out`
// took every byte; an empty input copies nothing and succeeds, an input stream that failed to
// open fails.
bool copyStream(std::istream& in, std::ostream& out);

}  // namespace fyrne::vfs::detail
