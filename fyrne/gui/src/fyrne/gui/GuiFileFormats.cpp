/*
 * Loads font and image files into components of a resource entity: a font becomes a FontRef, a
 * picture an Image, a TextureRef or both. The static format descriptions carry the loaders as
 * function pointers and are registered by file extension. A load gets the bytes, turns them into
 * pixels or a back end handle, and stores the result on the entity. The render back end is reached
 * from the action context through the GUI module. The storage can go away while a load runs, so it
 * is tested again before results are written.
 */
#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Assert.h"
#include "fyrne/ModuleMap.h"
#include "fyrne/RedactedUrl.h"
#include "fyrne/ResourceManager.h"
#include "fyrne/Storage.h"
#include "fyrne/SystemContext.h"
#include "fyrne/TypeDb.h"
#include "fyrne/core/BinaryData.h"
#include "fyrne/gfx/FontRef.h"
#include "fyrne/gfx/Image.h"
#include "fyrne/gfx/RenderBackend.h"
#include "fyrne/gfx/TextureRef.h"
#include "fyrne/gui/FontFileFormat.h"
#include "fyrne/gui/GuiBackend.h"
#include "fyrne/gui/GuiModule.h"
#include "fyrne/gui/GuiTypes.h"
#include "fyrne/gui/ImageFileFormat.h"
#include "images/ImageDecoding.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileFormatRegistry.h"

#include <optional>
#include <string>
#include <vector>

namespace fyrne::gui {

namespace {

// Neither format writes files.
Result<Nothing> saveNotImplemented(ActionContext* /*context*/, ResourceHandle /*resource*/, const vfs::File& /*file*/,
                                   const TypeSet& /*types*/, bool /*allowOverwrite*/) {
  return Error("not implemented");
}

// Wraps a loader that takes the handle by reference in a function that takes it by value, so Load
// works on this call's own copy. Load is a template argument, so each loader gets a distinct
// function whose plain address fits into a format description.
template <Result<Nothing> (*Load)(ActionContext*, ResourceHandle&, const vfs::File&, const TypeSet&)>
Result<Nothing> loadByValue(ActionContext* context, ResourceHandle resource, const vfs::File& file,
                            const TypeSet& types) {
  return Load(context, resource, file, types);
}

// The largest image file read.
constexpr unsigned long long kMaxImageFileSize = 1ULL << 30;
// Bytes per read step. The read callback asks once per chunk whether the action should still run,
// so this also sets how soon a stopped action is noticed.
constexpr std::size_t kChunkSize = 4096;

// The render back end of the GUI module of the action's system.
Result<gfx::RenderBackend*> renderBackendOf(ActionContext* context) {
  // Each step passes a null on to the next, and dynamic_cast of null is null, so a missing
  // context, runner, module map or module all end in the one error below.
  const ActionRunner* runner = context != nullptr ? context->runner() : nullptr;
  const ModuleMap* modules = runner != nullptr ? runner->context().modules : nullptr;
  const auto* module = modules != nullptr ? dynamic_cast<const GuiModule*>(modules->find(GuiModule::kId)) : nullptr;
  if (module == nullptr) {
    return Error("GUI Module is not available");
  }
  gfx::RenderBackend* backend = module->backend() != nullptr ? module->backend()->renderBackend() : nullptr;
  if (backend == nullptr) {
    return Error("Render backend is not available");
  }
  return backend;
}

// Reads and decodes the image file; the decoded image or the load's error.
Result<gfx::Image> readImage(ActionContext* context, const vfs::File& file) {
  // Used in the messages only; the reading goes through the file itself.
  const std::string path = redactedPath(file.path());
  // An unknown size reads as the largest number and is refused with the too large ones.
  if (file.size() > kMaxImageFileSize) {
    return Error("Not a valid image file: \"{}\"", path);
  }
  std::vector<std::uint8_t> bytes;
  // Appends chunk by chunk and returns false once the action should stop. Without a context there
  // is nothing to ask, so the read goes on to the end.
  Result<Nothing> read = file.readContent(
      [&bytes, context](std::span<const std::uint8_t> chunk) {
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        return context == nullptr || context->shouldRun();
      },
      kChunkSize);
  if (!read) {
    return Error("Failed to read data from \"{}\": {}", path, read.error().message());
  }
  if (bytes.empty()) {
    return Error("Image data for \"{}\" is empty", path);
  }
  // The extension picks the codec. The decoder reports failure as an empty image and not as an
  // error, hence the test that follows.
  gfx::Image image = detail::decodeImage(bytes, detail::imageCodecFor(file.path().extension()));
  if (image.empty()) {
    return Error("Failed to load image from \"{}\"", path);
  }
  return image;
}

}  // namespace

const vfs::FileFormatInfo& FontFileFormat::info() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The type set names what load() can put on the entity.
  static const vfs::FileFormatInfo format{
      TypeSet{typeInfo<gfx::FontRef>().id}, {}, {}, "Font File", "Font file format",
      &loadByValue<&FontFileFormat::load>,  &saveNotImplemented,
  };
  return format;
}

Result<Nothing> FontFileFormat::load(ActionContext* context, ResourceHandle& resource, const vfs::File& file,
                                     const TypeSet& types) {
  FYRNE_ASSERT(file.isFile() && file.exists(), "file.isFile() && file.exists()");
  FYRNE_ASSERT(types.has(typeInfo<gfx::FontRef>().id), "typesToInclude.has(typeInfo<gfx::FontRef>().id)");
  Result<gfx::RenderBackend*> backend = renderBackendOf(context);
  if (!backend) {
    return backend.error();
  }
  // The context is not null from here on, since renderBackendOf() returns an error for a null one.
  // Bytes already on the entity are used as they are, without another load.
  if (!resource.has<core::BinaryData>()) {
    // The resource manager keys entities by path, so the bytes land on this entity.
    ResourceManager* resources = context->resources();
    FYRNE_ASSERT(resources != nullptr, "resources != nullptr");
    Result<ResourceHandle> loaded = resources->load(context, file.path(), TypeSet{typeInfo<core::BinaryData>().id}, "bin");
    if (!loaded) {
      return loaded.error();
    }
  }
  Result<ComponentData<core::BinaryData>> data =
      resource.isStorageAlive() ? resource.storage()->get<core::BinaryData>(resource.entity())
                                : Result<ComponentData<core::BinaryData>>(Error("Storage was destroyed"));
  if (!data || data->value() == nullptr) {
    return Error("Failed to load font binary data");
  }
  // The back end keeps its own copy of the bytes.
  Result<gfx::FontRef> font = (*backend)->loadFont((*data)->content);
  // Must come after loadFont(), which reads the bytes through `data`. It stands before the result
  // test, so a font that could not be created leaves no raw bytes behind either.
  resource.remove(typeInfo<core::BinaryData>().id);
  if (!font) {
    return Error("Failed to create font: {}", font.error().message());
  }
  if (!resource.isStorageAlive()) {
    return Error("Storage was destroyed");
  }
  return resource.storage()->assignOrUpdate<gfx::FontRef>(resource.entity(), *font);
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

Result<Nothing> ImageFileFormat::load(ActionContext* context, ResourceHandle& resource, const vfs::File& file,
                                      const TypeSet& types) {
  FYRNE_ASSERT(file.isFile() && file.exists(), "file.isFile() && file.exists()");
  const bool wantsImage = types.has(typeInfo<gfx::Image>().id);
  const bool wantsTexture = types.has(typeInfo<gfx::TextureRef>().id);
  const bool storedImage = resource.has<gfx::Image>();
  gfx::Image decoded;
  // A request for the Image reads the file even if one is stored, and replaces it. A request for
  // the texture alone reads the file only when no Image is stored. When both are wanted the file
  // is decoded once.
  if (wantsImage || (wantsTexture && !storedImage)) {
    Result<gfx::Image> image = readImage(context, file);
    if (!image) {
      return image.error();
    }
    decoded = std::move(*image);
    if (wantsImage) {
      if (!resource.isStorageAlive()) {
        return Error("Storage was destroyed");
      }
      Result<ComponentData<gfx::Image>> stored =
          resource.storage()->assignOrUpdate<gfx::Image>(resource.entity(), std::move(decoded));
      if (!stored) {
        return stored.error();
      }
    }
  }
  if (!wantsTexture) {
    return Nothing{};
  }
  Result<gfx::RenderBackend*> backend = renderBackendOf(context);
  if (!backend) {
    return backend.error();
  }
  // Holds the component data for as long as `source` points at its value.
  std::optional<ComponentData<gfx::Image>> component;
  const gfx::Image* source = &decoded;
  // After a store `decoded` has been moved from, so the pixels must come from the storage. Only a
  // texture request without a stored Image still finds them in `decoded`.
  if (wantsImage || storedImage) {
    Result<ComponentData<gfx::Image>> stored =
        resource.isStorageAlive() ? resource.storage()->get<gfx::Image>(resource.entity())
                                  : Result<ComponentData<gfx::Image>>(Error("Storage was destroyed"));
    if (!stored || stored->value() == nullptr) {
      return Error("Failed to get image data from storage");
    }
    component = std::move(*stored);
    source = component->value();
  }
  // A picture larger than the back end's textures is shown from a copy scaled down to fit; the
  // Image component keeps the decoded pixels.
  const int maxSide = (*backend)->maxTextureSide();
  gfx::Image fitted;
  // One side over the limit is enough: with a limit of 4096, a 5000 by 100 picture is scaled and a
  // 4096 by 4096 one is not. `fitted` is declared outside the block because createTexture() reads
  // through `source` afterwards.
  if (source->size.x > maxSide || source->size.y > maxSide) {
    fitted = detail::fitImageToSide(*source, maxSide);
    source = &fitted;
  }
  Result<gfx::TextureRef> texture = (*backend)->createTexture(source->view());
  if (!texture) {
    return Error("Failed to create texture: {}", texture.error().message());
  }
  // No component holds the new texture yet, so the unload callback that GuiModule sets for
  // TextureRef would not release it; it is destroyed by hand here.
  if (!resource.isStorageAlive()) {
    (*backend)->destroyTexture(*texture);
    return Error("Storage was destroyed");
  }
  return resource.storage()->assignOrUpdate<gfx::TextureRef>(resource.entity(), *texture);
}

void registerGuiFileFormats() {
  vfs::registerFileFormat(FontFileFormat::info(), {"ttf"});
  // These extensions share one loader; readImage() later picks the codec from the extension of the
  // file at hand.
  vfs::registerFileFormat(ImageFileFormat::info(), {"jpg", "png", "jpeg", "svg", "bmp", "tif", "psd", "webp"});
}

}  // namespace fyrne::gui
