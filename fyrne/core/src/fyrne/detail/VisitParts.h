#pragma once

#include <cstddef>

#include "fyrne/Delegate.h"

namespace fyrne::detail {

// How many parts a visit of `children` children splits into when `parts` are asked for: at
// most kMaxVisitParts and the processors this process may run on, each part of
// kMinChildrenPerVisitPart children or more; 1 for a short list.
std::size_t visitPartCount(std::size_t children, std::size_t parts);

// Runs visitPart(0) to visitPart(parts - 1) at the same time: part 0 on the calling thread,
// the others on a pool of worker threads kept for visits; a part no worker has started when
// part 0 ends runs on the calling thread too. Returns when every part has ended; an exception
// of a part is raised again then, the first one caught.
void runVisitParts(std::size_t parts, Delegate<void(std::size_t)> visitPart);

}  // namespace fyrne::detail
