#pragma once

#include "fyrne/Path.h"
#include "fyrne/TimePoint.h"

namespace fyrne::net {

// One entry of the disk cache, the component of the entry's entity.
struct CacheFileState {
  // The URL of the cached resource; the record's index field.
  Path path;
  // The entry's file, relative to the cache folder.
  Path fsPath;
  TimePoint created;
  // When the entry was last served or its download last made progress; orders eviction.
  TimePoint lastAccessed;
  bool isComplete = false;
  // Length of the complete file in bytes.
  unsigned long long size = 0;
  bool isDownloading = false;
};

}  // namespace fyrne::net
