#pragma once

#include <fyrne/Nothing.h>
#include <fyrne/ResourceHandle.h>
#include <fyrne/Result.h>
#include <fyrne/TypeSet.h>
#include <fyrne/fwd.h>
#include <fyrne/vfs/FileFormatInfo.h>
#include <fyrne/vfs/fwd.h>

namespace fyrne::gui {

// Common image files ("jpg", "png", "jpeg", "svg", "bmp", "tif", "psd", "webp"), loaded into an
// Image component and a TextureRef component.
class ImageFileFormat {
public:
  // The format's record, filled on first use.
  static const vfs::FileFormatInfo& info();

  // Decodes the image into the resource's Image and uploads it as its TextureRef. So far it
  // fails with "not implemented": the decoding comes with the elements that show pictures.
  static Result<Nothing> load(ActionContext* context, ResourceHandle& resource, const vfs::File& file,
                              const TypeSet& types);
};

}  // namespace fyrne::gui
