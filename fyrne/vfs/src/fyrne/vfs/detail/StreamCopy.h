#pragma once

#include <istream>
#include <memory>
#include <ostream>

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/vfs/File.h"

namespace fyrne::vfs::detail {

// Copies everything `in` holds onto `out`. True when `in` was readable to its end and `out`
// took every byte; an empty input copies nothing and succeeds, an input stream that failed to
// open fails.
bool copyStream(std::istream& in, std::ostream& out);

// Copies `input` into `target`, opened for writing from the start, and flushes it. The error
// names the step that failed; a null input fails before the target is opened.
Result<Nothing> copyToFile(std::unique_ptr<std::istream> input, File& target);

}  // namespace fyrne::vfs::detail
