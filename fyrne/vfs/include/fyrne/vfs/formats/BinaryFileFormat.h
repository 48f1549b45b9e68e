#pragma once

#include "fyrne/Nothing.h"
#include "fyrne/ResourceHandle.h"
#include "fyrne/Result.h"
#include "fyrne/TypeSet.h"
#include "fyrne/fwd.h"
#include "fyrne/vfs/FileFormatInfo.h"
#include "fyrne/vfs/fwd.h"

namespace fyrne::vfs {

// Raw bytes ("bin"), loaded into and saved from BinaryData.
class BinaryFileFormat {
public:
  // The format's record, filled on first use.
  static const FileFormatInfo& info();

  // Reads the file in chunks of 4096 bytes into BinaryData; a cancellation stops the read
  // ("Canceled"). `types` must contain BinaryData.
  static Result<Nothing> load(ActionContext* context, ResourceHandle resource, const File& file, const TypeSet& types);
  // Writes the resource's BinaryData; `types` must contain BinaryData.
  static Result<Nothing> save(ActionContext* context, ResourceHandle resource, const File& file, const TypeSet& types,
                              bool allowOverwrite);
};

}  // namespace fyrne::vfs
