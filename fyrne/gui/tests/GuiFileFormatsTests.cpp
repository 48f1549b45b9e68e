/*
 * Checks which file format the registry picks for an extension and a set of wanted types, and what
 * a load reports when none fits. The first test asks the registry directly, with the types
 * registered by its fixture. The second goes through a started System: the "gui" binding registers
 * types and formats, the vfs module mounts the native file system, and only then does the System
 * start and a load run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fyrne/ResourceManager.h"
#include "fyrne/System.h"
#include "fyrne/gfx/FontRef.h"
#include "fyrne/gfx/Image.h"
#include "fyrne/gfx/TextureRef.h"
#include "fyrne/gui/FontFileFormat.h"
#include "fyrne/gui/GuiTypes.h"
#include "fyrne/gui/ImageFileFormat.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileFormatRegistry.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "support/GuiTypesFixture.h"
#include "support/TempFolder.h"
#include "support/TestHost.h"

namespace fyrne::gui {
namespace {

using testing::GuiTypesTest;
using Formats = std::vector<const vfs::FileFormatInfo*>;

TEST_F(GuiTypesTest, FileFormatsAreFoundByExtensionAndType) {
  registerGuiFileFormats();
  registerGuiFileFormats();
  const vfs::FileFormatRegistry& registry = vfs::FileFormatRegistry::instance();
  const vfs::FileFormatInfo* image = &ImageFileFormat::info();
  const vfs::FileFormatInfo* font = &FontFileFormat::info();
  const TypeSet textures{typeInfo<gfx::TextureRef>().id};
  const TypeSet fonts{typeInfo<gfx::FontRef>().id};
  // The image format offers both of these types, yet it must be listed once, not once for each
  // matching type.
  const TypeSet both{typeInfo<gfx::Image>().id, typeInfo<gfx::TextureRef>().id};
  for (const char* extension : {"jpg", "png", "jpeg", "svg", "bmp", "tif", "psd", "webp"}) {
    SCOPED_TRACE(extension);
    EXPECT_EQ(registry.selectForLoad(extension, textures), Formats{image});
    EXPECT_EQ(registry.selectForLoad(extension, both), Formats{image});  // one entry, however often registered
  }
  EXPECT_EQ(registry.selectForLoad("ttf", fonts), Formats{font});
  // A known extension is not enough: "webp" belongs to the image format, which loads no FontRef,
  // so the list is empty.
  EXPECT_TRUE(registry.selectForLoad("webp", fonts).empty());

  for (const vfs::FileFormatInfo* format : {image, font}) {
    SCOPED_TRACE(format->name);
    // With no context, an empty handle and an invalid file, save has to answer with its error
    // before it needs any of them.
    const Result<Nothing> saved = format->save(nullptr, ResourceHandle{}, vfs::File::invalid(), format->loadTypes, true);
    ASSERT_FALSE(saved.hasValue());
    EXPECT_EQ(saved.error().message(), "not implemented");
  }
  EXPECT_EQ(image->name, "Image File");
  EXPECT_EQ(font->description, "Font file format");
}

// A started System with the vfs module and the GUI's types, formats included.
class GuiResourceFormatTest : public fyrne::testing::RuntimeTest {
protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    db().bindModule<testing::GuiModuleTag>("gui", [](TypeDb& typeDb) {
      testing::registerGuiTypes(typeDb);
      registerGuiFileFormats();
    });
    Result<vfs::VfsModule*> module = host().system().loadModule<vfs::VfsModule>();
    ASSERT_TRUE(module.hasValue());
    (*module)->getVirtualFileSystem()->mount(vfs::NativeFileSystem::instance());
    ASSERT_TRUE(host().system().start().hasValue());
  }

  vfs::test::TempFolder m_folder;
};

TEST_F(GuiResourceFormatTest, AnImageIsNoFont) {
  // The content is no picture either, but the message shows that this plays no part: the choice by
  // extension and type fails first, so no decoding error appears.
  m_folder.write("logo.png", "not really a picture");
  ResourceManager& resources = *host().system().context().resources;
  const Result<ResourceHandle> loaded = resources.load(m_folder.path("logo.png"), {typeInfo<gfx::FontRef>()});
  ASSERT_FALSE(loaded.hasValue());
  EXPECT_EQ(loaded.error().message(), "Unsupported file format");
}

}  // namespace
}  // namespace fyrne::gui
