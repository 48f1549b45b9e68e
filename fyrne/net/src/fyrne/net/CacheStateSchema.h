#pragma once

#include "fyrne/detail/JsonSnapshotSchema.h"

namespace fyrne::net {

// The shape of the state file ".httpcache": the cache root entity ("cache", its
// CacheConfiguration under the type's name) with its entries in "files", each entry's
// CacheFileState under "state".
fyrne::detail::JsonSnapshotSchema makeCacheStateSchema();

}  // namespace fyrne::net
