#include <gtest/gtest.h>

#include <string>

#include "fyrne/ActionRunner.h"
#include "fyrne/ResourceManager.h"
#include "fyrne/Storage.h"
#include "fyrne/System.h"
#include "fyrne/core/BinaryData.h"
#include "fyrne/core/TextData.h"
#include "fyrne/core/actions/ResourceActions.h"
#include "fyrne/vfs/FileFormatRegistry.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "fyrne/vfs/formats/BinaryFileFormat.h"
#include "fyrne/vfs/formats/TextFileFormat.h"
#include "support/TempFolder.h"
#include "support/TestHost.h"

namespace fyrne::vfs {
namespace {

using core::BinaryData;
using core::TextData;
using core::actions::SaveResourceData;

// A started System with the vfs module over the native file system and a resource manager.
class ResourceFormatTest : public fyrne::testing::RuntimeTest {
protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    Result<VfsModule*> module = host().system().loadModule<VfsModule>();
    ASSERT_TRUE(module.hasValue());
    (*module)->getVirtualFileSystem()->mount(NativeFileSystem::instance());
    ASSERT_TRUE(host().system().start().hasValue());
  }

  Storage& storage() { return host().system().storage(); }
  // The System's own manager, started with it.
  ResourceManager& resources() { return *host().system().context().resources; }

  std::string loadedText(const ResourceHandle& handle) {
    Result<ComponentData<TextData>> text = storage().get<TextData>(handle.entity());
    return text ? (*text)->content : std::string("<none>");
  }

  Result<Any> save(const Path& path, TypeSet types, bool allowOverwrite) {
    const ResourceHandle handle = resources().acquire(path);
    SaveResourceData action;
    action.sourcePath = *handle.path();
    action.types = std::move(types);
    action.resourceHandle = handle;
    action.allowOverwrite = allowOverwrite;
    return host().runner().run(Any(action), handle.entity());
  }

  test::TempFolder m_folder;};

TEST_F(ResourceFormatTest, LoadsPickTheFormatByExtensionAndWantedTypes) {
  m_folder.write("NOTES.TXT", "hello");
  const Result<ResourceHandle> text = resources().load(m_folder.path("NOTES.TXT"), {typeInfo<TextData>()});
  ASSERT_TRUE(text.hasValue()) << text.error().message();
  EXPECT_EQ(loadedText(*text), "hello");

  m_folder.write("script.luau", "return 1");
  const Result<ResourceHandle> asString = resources().load(m_folder.path("script.luau"), {typeInfo<std::string>()});
  ASSERT_TRUE(asString.hasValue());
  EXPECT_FALSE(storage().has(asString->entity(), typeInfo<TextData>().id));
  EXPECT_EQ(*storage().get<std::string>(asString->entity()).value(), "return 1");

  m_folder.write("blob.dat", "\x01\x02\x03");
  const Result<ResourceHandle> binary =
      resources().load(m_folder.path("blob.dat"), {typeInfo<BinaryData>()}, "bin");
  ASSERT_TRUE(binary.hasValue()) << binary.error().message();
  EXPECT_EQ(storage().get<BinaryData>(binary->entity()).value()->content, (BinaryBlob{1, 2, 3}));
}

TEST_F(ResourceFormatTest, LoadFailuresNameTheCause) {
  m_folder.write("data.bin", "x");
  struct Case {
    std::string path;
    TypeSet types;
    std::string message;
  };
  const Case cases[] = {
      {"data.bin", {typeInfo<TextData>()}, "Unsupported file format"},
      {"missing.txt", {typeInfo<TextData>()}, "File \"" + std::string(m_folder.path("missing.txt").text()) + "\" not found"},
      {"missing.none", {}, "File \"" + std::string(m_folder.path("missing.none").text()) + "\" not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Result<ResourceHandle> loaded = resources().load(m_folder.path(c.path), c.types);
    ASSERT_TRUE(loaded.hasError());
    EXPECT_EQ(loaded.error().message(), c.message);
    EXPECT_TRUE(storage().contains(resources().acquire(m_folder.path(c.path)).entity())) << "the entity stays";
  }
}

TEST_F(ResourceFormatTest, SavesNeedExactlyOneFormatAndRespectExistingFiles) {
  // Two formats that a save of both types could use under one extension.
  FileFormatRegistry::instance().add(TextFileFormat::info(), "dual");
  FileFormatRegistry::instance().add(BinaryFileFormat::info(), "dual");
  const TypeSet both{typeInfo<TextData>(), typeInfo<BinaryData>()};
  const Result<Any> ambiguous = save(m_folder.path("out.dual"), both, true);
  ASSERT_TRUE(ambiguous.hasError());
  EXPECT_EQ(ambiguous.error().message(), "Ambiguous file format");

  const ResourceHandle target = resources().acquire(m_folder.path("out.txt"));
  ASSERT_TRUE(storage().assignOrUpdate<TextData>(target.entity(), TextData{"saved"}).hasValue());
  ASSERT_TRUE(save(m_folder.path("out.txt"), {typeInfo<TextData>()}, false).hasValue());
  EXPECT_EQ(m_folder.read("out.txt"), "saved");

  const Result<Any> again = save(m_folder.path("out.txt"), {typeInfo<TextData>()}, false);
  ASSERT_TRUE(again.hasError());
  EXPECT_EQ(again.error().message(), "File already exists");
}

}  // namespace
}  // namespace fyrne::vfs
