#pragma once

#include <fyrne/Nothing.h>
#include <fyrne/ResourceHandle.h>
#include <fyrne/Result.h>
#include <fyrne/TypeSet.h>
#include <fyrne/fwd.h>
#include <fyrne/vfs/FileFormatInfo.h>
#include <fyrne/vfs/fwd.h>

namespace fyrne::gui {

// Font files ("ttf"), loaded into a FontRef component.
class FontFileFormat {
public:
  // The format's record, filled on first use.
  static const vfs::FileFormatInfo& info();

  // Loads the font into the render back end's font list and sets the resource's FontRef. So
  // far it fails with "not implemented": the loading comes with the elements that show text.
  static Result<Nothing> load(ActionContext* context, ResourceHandle& resource, const vfs::File& file,
                              const TypeSet& types);
};

}  // namespace fyrne::gui
