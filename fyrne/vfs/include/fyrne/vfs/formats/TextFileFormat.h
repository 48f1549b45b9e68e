#pragma once

#include "fyrne/Nothing.h"
#include "fyrne/ResourceHandle.h"
#include "fyrne/Result.h"
#include "fyrne/TypeSet.h"
#include "fyrne/fwd.h"
#include "fyrne/vfs/FileFormatInfo.h"
#include "fyrne/vfs/fwd.h"

namespace fyrne::vfs {

// Plain text files ("txt", "log", "luau", "md", "css", "html", "csv"), loaded as TextData or
// as a String component and saved from TextData.
class TextFileFormat {
public:
  // The format's record, filled on first use.
  static const FileFormatInfo& info();

  // Stores the file's text as TextData when wanted, otherwise as a String when wanted.
  static Result<Nothing> load(ActionContext* context, ResourceHandle resource, const File& file, const TypeSet& types);
  // Writes the resource's TextData; `types` must contain TextData.
  static Result<Nothing> save(ActionContext* context, ResourceHandle resource, const File& file, const TypeSet& types,
                              bool allowOverwrite);
};

}  // namespace fyrne::vfs
