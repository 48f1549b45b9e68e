#pragma once

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace fyrne::net::actions {

// Drops expired and surplus entries of the HTTP disk cache. The body does nothing; the cache
// does the work through an action hook while it is enabled.
struct CleanCache {
  Result<Nothing> operator()(ActionContext& context) const;
};

// Deletes every entry of the HTTP disk cache; the work is the cache's hook, as for CleanCache.
struct ClearCache {
  Result<Nothing> operator()(ActionContext& context) const;
};

}  // namespace fyrne::net::actions
