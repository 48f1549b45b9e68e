#pragma once

namespace fyrne::detail {

// Marks a resource entity that nobody holds any more and that the resource manager is about
// to unload; acquiring the resource again removes the mark.
struct ResourceTombstone {};

}  // namespace fyrne::detail
