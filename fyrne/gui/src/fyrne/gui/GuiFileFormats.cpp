#include "fyrne/ActionContext.h"
#include "fyrne/TypeDb.h"
#include "fyrne/gfx/FontRef.h"
#include "fyrne/gfx/Image.h"
#include "fyrne/gfx/TextureRef.h"
#include "fyrne/gui/FontFileFormat.h"
#include "fyrne/gui/GuiTypes.h"
#include "fyrne/gui/ImageFileFormat.h"
#include "fyrne/vfs/FileFormatRegistry.h"

namespace fyrne::gui {

namespace {

// Neither format writes files.
Result<Nothing> saveNotImplemented(ActionContext* /*context*/, ResourceHandle /*resource*/, const vfs::File& /*file*/,
                                   const TypeSet& /*types*/, bool /*allowOverwrite*/) {
  return Error("not implemented");
}

template <Result<Nothing> (*Load)(ActionContext*, ResourceHandle&, const vfs::File&, const TypeSet&)>
Result<Nothing> loadByValue(ActionContext* context, ResourceHandle resource, const vfs::File& file,
                            const TypeSet& types) {
  return Load(context, resource, file, types);
}

}  // namespace

const vfs::FileFormatInfo& FontFileFormat::info() {
  static const vfs::FileFormatInfo format{
      TypeSet{typeInfo<gfx::FontRef>().id}, {}, {}, "Font File", "Font file format",
      &loadByValue<&FontFileFormat::load>,  &saveNotImplemented,
  };
  return format;
}

Result<Nothing> FontFileFormat::load(ActionContext* /*context*/, ResourceHandle& /*resource*/,
                                     const vfs::File& /*file*/, const TypeSet& /*types*/) {
  return Error("not implemented");
}

const vfs::FileFormatInfo& ImageFileFormat::info() {
  static const vfs::FileFormatInfo format{
      TypeSet{typeInfo<gfx::Image>().id, typeInfo<gfx::TextureRef>().id},
      {},
      {},
      "Image File",
      "Common types of images",
      &loadByValue<&ImageFileFormat::load>,
      &saveNotImplemented,
  };
  return format;
}

Result<Nothing> ImageFileFormat::load(ActionContext* /*context*/, ResourceHandle& /*resource*/,
                                      const vfs::File& /*file*/, const TypeSet& /*types*/) {
  return Error("not implemented");
}

void registerGuiFileFormats() {
  vfs::registerFileFormat(FontFileFormat::info(), {"ttf"});
  vfs::registerFileFormat(ImageFileFormat::info(), {"jpg", "png", "jpeg", "svg", "bmp", "tif", "psd", "webp"});
}

}  // namespace fyrne::gui
