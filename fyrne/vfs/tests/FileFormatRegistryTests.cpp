#include "fyrne/vfs/FileFormatRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fyrne::vfs {
namespace {

const TypeId kText = makeTypeId("core", "TextData");
const TypeId kBinary = makeTypeId("core", "BinaryData");
const TypeId kString = makeTypeId("core", "String");
const TypeId kImage = makeTypeId("gfx", "TextureRef");

using Formats = std::vector<const FileFormatInfo*>;

// A registry shaped like the running one: text and binary formats, one format without types,
// and two formats under one extension that a save of both their types could use.
class FileFormatRegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* extension : {"txt", "log", "luau"}) {
      m_registry.add(m_textFormat, extension);
    }
    m_registry.add(m_binaryFormat, "bin");
    m_registry.add(m_anyFormat, "raw");
    m_registry.add(m_imageFormat, "img");
    m_registry.add(m_otherImageFormat, "img");
  }

  FileFormatInfo m_textFormat{{kText, kString}, {kText}, {kText}, "Text File", "", nullptr, nullptr};
  FileFormatInfo m_binaryFormat{{kBinary}, {kBinary}, {kBinary}, "Binary data", "", nullptr, nullptr};
  FileFormatInfo m_anyFormat{{}, {}, {}, "Anything", "", nullptr, nullptr};
  FileFormatInfo m_imageFormat{{kImage}, {}, {kImage}, "Image", "", nullptr, nullptr};
  FileFormatInfo m_otherImageFormat{{kBinary}, {}, {kBinary}, "Other image", "", nullptr, nullptr};
  FileFormatRegistry m_registry;
};

TEST_F(FileFormatRegistryTest, LoadSelectionMatchesExtensionWithoutCaseAndWantedTypes) {
  struct Case {
    const char* extension;
    TypeSet wanted;
    Formats expected;
  };
  const Case cases[] = {
      {"TXT", {kText}, {&m_textFormat}},
      {"luau", {kString}, {&m_textFormat}},
      {"txt", {kText, kString}, {&m_textFormat}},
      {"bin", {kBinary}, {&m_binaryFormat}},
      {"bin", {kText}, {}},
      {"luau", {kBinary}, {}},
      {"unknown", {kText}, {}},
      {"", {kText}, {}},
      {"t xt", {kText}, {}},
      // A format without types is the extension's fallback, whatever is wanted.
      {"raw", {kText}, {&m_anyFormat}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.extension));
    EXPECT_EQ(m_registry.selectForLoad(c.extension, c.wanted), c.expected);
  }
  // Formats come in ascending order of the type ids they are entered under, each once.
  const Formats images = m_registry.selectForLoad("img", {kImage, kBinary});
  const Formats expected = static_cast<std::uint32_t>(kImage) < static_cast<std::uint32_t>(kBinary)
                               ? Formats{&m_imageFormat, &m_otherImageFormat}
                               : Formats{&m_otherImageFormat, &m_imageFormat};
  EXPECT_EQ(images, expected);
}

TEST_F(FileFormatRegistryTest, SaveSelectionNeedsEveryWrittenTypeAndExactlyOneFormat) {
  EXPECT_EQ(m_registry.selectForSave("bin", {kText, kBinary}), Formats{&m_binaryFormat});
  EXPECT_EQ(m_registry.selectForSave("txt", {kString}), Formats{});

  const Result<const FileFormatInfo*> binary = m_registry.selectOneForSave("BIN", {kBinary});
  ASSERT_TRUE(binary.hasValue());
  EXPECT_EQ(binary.value(), &m_binaryFormat);

  struct Case {
    const char* extension;
    TypeSet include;
    const char* message;
  };
  const Case failures[] = {
      {"img", {kImage, kBinary}, "Ambiguous file format"},
      {"txt", {kBinary}, "Unsupported file format"},
      {"none", {kText}, "Unsupported file format"},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(std::string(c.extension));
    const Result<const FileFormatInfo*> result = m_registry.selectOneForSave(c.extension, c.include);
    ASSERT_TRUE(result.hasError());
    EXPECT_EQ(result.error().message(), c.message);
  }
}

}  // namespace
}  // namespace fyrne::vfs
