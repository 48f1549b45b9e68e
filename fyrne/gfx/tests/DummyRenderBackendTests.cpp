#include "fyrne/gfx/DummyRenderBackend.h"

#include <gtest/gtest.h>

#include <optional>

#include "fyrne/Any.h"
#include "fyrne/TypeDb.h"
#include "fyrne/gfx/FilterParams.h"
#include "support/TypeDbFixture.h"

namespace fyrne::gfx {
namespace {

TEST(DummyRenderBackendTest, EveryOperationSucceedsWithNothing) {
  const std::shared_ptr<RenderBackend> backend = createDummyRenderBackend();
  EXPECT_EQ(backend->name(), "Dummy");
  EXPECT_TRUE(backend->isValid());

  Image image;
  image.format = kPixelFormatRGBA8;
  image.resize({4, 4});
  const auto texture = backend->createTexture(image.view());
  ASSERT_TRUE(texture);
  EXPECT_EQ(*texture, 0U);
  EXPECT_TRUE(backend->updateTexture(1, image.view()));
  EXPECT_TRUE(backend->updateTextureRows(1, image.view(), 0, 4, 1));
  Image readBack;
  EXPECT_TRUE(backend->readTexture(1, readBack));
  EXPECT_TRUE(readBack.empty());
  backend->destroyTexture(1);
  EXPECT_EQ(backend->textureSize(1), (Vector2<int>{0, 0}));
  EXPECT_EQ(backend->textureLayerCount(1), 0U);
  EXPECT_EQ(backend->textureFormat(1), kPixelFormatNone);

  const auto filter = backend->registerFilter(TypeId{1234});
  ASSERT_TRUE(filter);
  EXPECT_EQ(*filter, 0U);

  const std::uint8_t fontData[] = {1, 2, 3};
  const auto font = backend->loadFont(fontData);
  ASSERT_TRUE(font);
  EXPECT_EQ(*font, FontRef{});
  FontRef ref{3, 1};
  EXPECT_EQ(backend->resolveFont(ref), nullptr);
  EXPECT_EQ(backend->findFont("Sans"), FontRef{});
  EXPECT_EQ(backend->selectFontForText("abc"), FontRef{});
  EXPECT_EQ(backend->fontLibrary(), nullptr);

  const RenderBackendDebugInfo info = backend->debugInfo();
  EXPECT_TRUE(info.driverName.empty());
  EXPECT_EQ(info.textureCapacity, 0U);
  EXPECT_EQ(info.filterCapacity, 0U);
  EXPECT_TRUE(info.textures.empty());
  EXPECT_TRUE(info.fonts.empty());

  EXPECT_FALSE(backend->createRenderContext(nullptr));
  backend->shutdown();
  EXPECT_TRUE(backend->isValid());
}

TEST(DummyRenderBackendTest, BackEndsAreIndependentAndSelfOwned) {
  const auto first = createDummyRenderBackend();
  const auto second = createDummyRenderBackend();
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->weak_from_this().lock(), first);
}

TEST(FilterParamsTest, DefaultsMatchTheFilters) {
  const RoundedRectFilterParams rounded;
  EXPECT_EQ(rounded.borderColor, (Color4<float>{0, 0, 0, 1}));
  EXPECT_EQ(rounded.sigma, 1);
  EXPECT_EQ(rounded.size, (Vector2<float>{0, 0}));
  const ColorAdjustFilterParams adjust;
  EXPECT_EQ(adjust.saturation, 1);
  EXPECT_EQ(adjust.lightness, 1);
  const BlurFilterParams blur;
  EXPECT_EQ(blur.scaleX, 1);
  EXPECT_EQ(blur.scaleY, 0);
}

class FilterParamsTypesTest : public fyrne::testing::TypeDbTest {};

template <typename T>
TypeId anonymousId() {
  return makeAnonymousTypeId(typeid(T).name());
}

TEST_F(FilterParamsTypesTest, RegistrationIsIdempotentAndAnonymous) {
  bindCore();
  registerFilterParamsTypes();
  const TypeId ids[] = {anonymousId<ColorAdjustFilterParams>(), anonymousId<BlurFilterParams>(),
                        anonymousId<RoundedRectFilterParams>()};
  registerFilterParamsTypes();
  for (const TypeId id : ids) {
    SCOPED_TRACE(static_cast<std::uint32_t>(id));
    const TypeInfo& type = db().getType(id);
    ASSERT_TRUE(type.isValid());
    EXPECT_EQ(type.id, id);
    EXPECT_TRUE(type.isAnonymous());
    EXPECT_TRUE(type.isTransient());
    EXPECT_TRUE(type.isStruct());
  }
  EXPECT_EQ(db().getType(ids[2]).size, sizeof(RoundedRectFilterParams));
}

TEST_F(FilterParamsTypesTest, TryGetReadsTheRecordOrAnEngagedOptional) {
  bindCore();
  registerFilterParamsTypes();
  RoundedRectFilterParams params;
  params.sigma = 3;

  const Any direct(params);
  const RoundedRectFilterParams* read = Any::tryGet<RoundedRectFilterParams>(&direct);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->sigma, 3);

  const Any engaged(std::optional<RoundedRectFilterParams>{params});
  read = Any::tryGet<RoundedRectFilterParams>(&engaged);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->sigma, 3);

  const Any empty(std::optional<RoundedRectFilterParams>{});
  EXPECT_EQ(Any::tryGet<RoundedRectFilterParams>(&empty), nullptr);
  EXPECT_EQ(Any::tryGet<RoundedRectFilterParams>(static_cast<const Any*>(nullptr)), nullptr);
  const Any other(BlurFilterParams{});
  EXPECT_EQ(Any::tryGet<RoundedRectFilterParams>(&other), nullptr);
}

}  // namespace
}  // namespace fyrne::gfx
