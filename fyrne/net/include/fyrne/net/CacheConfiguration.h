#pragma once

#include <cstdint>

#include "fyrne/Path.h"

namespace fyrne::net {

// The disk cache's settings, the component of the cache's root entity.
struct CacheConfiguration {
  // The native folder of the cache; the record's index field.
  Path cacheDirectory;
  // Budget for the sum of the entries' sizes, in bytes.
  unsigned long long maxCacheSize = 1073741824ULL;
  // Entries created longer ago than this are expired.
  std::uint32_t maxAgeSeconds = 604800;
};

}  // namespace fyrne::net
