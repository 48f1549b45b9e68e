#pragma once

#include <string_view>

#include "fyrne/Nothing.h"
#include "fyrne/ResourceHandle.h"
#include "fyrne/Result.h"
#include "fyrne/TypeSet.h"
#include "fyrne/fwd.h"
#include "fyrne/vfs/fwd.h"

namespace fyrne::vfs {

// Describes one file format of resource loading and saving. Records are static and live for
// the whole process; the format registry refers to them by address.
struct FileFormatInfo {
  // Fills components of the resource's entity from `file`; `types` are the wanted types.
  using LoadFunction = Result<Nothing> (*)(ActionContext* context, ResourceHandle resource, const File& file,
                                           const TypeSet& types);
  // Writes the resource's components of `types` to `file`.
  using SaveFunction = Result<Nothing> (*)(ActionContext* context, ResourceHandle resource, const File& file,
                                           const TypeSet& types, bool allowOverwrite);

  // Component types the format can fill; tested by the load selection.
  TypeSet loadTypes;
  // Further types under which the format is entered in the registry; tested by no selection.
  TypeSet extraTypes;
  // Component types the format writes; tested by the save selection.
  TypeSet saveTypes;
  std::string_view name;
  std::string_view description;
  LoadFunction load = nullptr;
  SaveFunction save = nullptr;
};

}  // namespace fyrne::vfs
