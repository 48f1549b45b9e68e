/*
 * Pins down the behaviour of the no-op back end and its render context: calls succeed, setters
 * leave no trace, and queries give fixed neutral answers. Most checks therefore pass in values
 * that differ from the expected answer, so that an implementation that stored or echoed them would
 * fail. The last tests turn to the filter parameter records, covering their defaults, their
 * registration in the type database and how they are read out of an Any.
 */
#include "fyrne/gfx/DummyRenderBackend.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "fyrne/Any.h"
#include "fyrne/TypeDb.h"
#include "fyrne/gfx/DummyRenderContext.h"
#include "fyrne/gfx/FilterParams.h"
#include "fyrne/gfx/TextLayout.h"
#include "support/AnonymousTypeId.h"
#include "support/TypeDbFixture.h"

namespace fyrne::gfx {
namespace {

using testing::anonymousId;
TEST(DummyRenderBackendTest, EveryOperationSucceedsWithNothing) {
  const std::shared_ptr<RenderBackend> backend = createDummyRenderBackend();
  EXPECT_EQ(backend->name(), "Dummy");
  EXPECT_TRUE(backend->isValid());

  Image image;
  image.format = kPixelFormatRGBA8;
  image.resize({4, 4});
  const auto texture = backend->createTexture(image.view());
  ASSERT_TRUE(texture);
  // Success here carries an empty reference, so callers can't take a successful result as proof
  // that a texture exists.
  EXPECT_EQ(*texture, TextureRef{});
  // This reference was never handed out by the back end; updates, reads and queries accept it all
  // the same.
  EXPECT_TRUE(backend->updateTexture(TextureRef{1}, image.view()));
  EXPECT_TRUE(backend->updateTextureRows(TextureRef{1}, image.view(), 0, 4, 1));
  Image readBack;
  // Format and size differ from the 4 x 4 RGBA8 image above, so a read that wrote anything of that
  // shape would show. One byte per pixel makes 2 x 3 = 6 bytes.
  readBack.format = kPixelFormatR8;
  readBack.resize({2, 3});
  EXPECT_TRUE(backend->readTexture(TextureRef{1}, readBack));
  EXPECT_EQ(readBack.size, (Vector2<int>{2, 3}));  // nothing written
  EXPECT_EQ(readBack.pixels.size(), 6U);
  backend->destroyTexture(TextureRef{1});
  EXPECT_EQ(backend->textureSize(TextureRef{1}), (Vector2<int>{0, 0}));
  EXPECT_EQ(backend->textureLayerCount(TextureRef{1}), 0U);
  EXPECT_EQ(backend->textureFormat(TextureRef{1}), kPixelFormatNone);
  EXPECT_EQ(backend->maxTextureSide(), 4096);

  // The id is an arbitrary number that this test registers nowhere, and the answer is still filter
  // 0.
  const auto filter = backend->registerFilter(TypeId{1234});
  ASSERT_TRUE(filter);
  EXPECT_EQ(*filter, 0U);

  // Three bytes are no usable font, so success shows that the data is not parsed.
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

  backend->shutdown();
  // Shutting down does not make this back end invalid, so validity can't be used to tell whether
  // shutdown() has run.
  EXPECT_TRUE(backend->isValid());
}

TEST(DummyRenderContextTest, EveryOperationAnswersZeroOrSucceeds) {
  const std::shared_ptr<RenderBackend> creator = createDummyRenderBackend();
  // A null argument is enough to get a context.
  auto made = creator->createRenderContext(nullptr);
  ASSERT_TRUE(made);
  // The first dereference opens the Result, the second the pointer it holds; made must therefore
  // outlive the reference.
  RenderContext& context = **made;
  // The context's back end is its own, a no-op back end all the same.
  EXPECT_NE(&context.backend(), creator.get());
  EXPECT_EQ(context.backend().name(), "Dummy");

  // The quad has real corners while the 3D and glyph meshes are empty, so the draw case covers
  // both filled and empty input.
  Mesh2D quad;
  quad.addQuad({{0, 0}, {0, 0}, {}}, {{10, 10}, {1, 1}, {}});
  const Mesh3D mesh3d;
  const GlyphMesh glyphs;
  const Matrix4 zero{};
  // Each check captures the one shared context by reference, so the cases run in table order on
  // the same object and would see any state an earlier one left behind.
  struct Case {
    const char* operation;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"isValid", [&] { EXPECT_TRUE(context.isValid()); }},
      {"sizes", [&] {
         context.setPixelSize({800, 600});
         context.setContentScale(2);
         // The sizes stay 0 after 800 x 600 was set, while the content scale answers 1 and not 0,
         // even though 2 was set.
         EXPECT_EQ(context.logicalSize(), (Vector2<float>{0, 0}));
         EXPECT_EQ(context.pixelSize(), (Vector2<int>{0, 0}));
         EXPECT_EQ(context.contentScale(), 1.0F);
       }},
      {"frames", [&] {
         context.beginFrame();
         context.endFrame();
         EXPECT_TRUE(context.renderFrame());
         const FrameStats stats = context.frameStats();
         // Read after a complete frame, so a counter that moved at all would be caught.
         EXPECT_EQ(stats.frameCounter, 0U);
         EXPECT_EQ(stats.drawOpCount, 0U);
         EXPECT_EQ(stats.vertexCapacity2D, 0U);
         EXPECT_EQ(context.frameTime(), 0);
       }},
      {"colour", [&] {
         context.setClearColor({1, 1, 1, 1});
         context.setBlendMode(0);
         context.setColor({1, 0, 0, 1});
         // Red was set just before, yet the answer is opaque black: alpha is 1, not 0.
         EXPECT_EQ(context.color(), (Color4<float>{0, 0, 0, 1}));
       }},
      {"viewport and clip", [&] {
         context.setViewport({{1, 2}, {3, 4}});
         EXPECT_EQ(context.viewport(), (Rect<float>{}));
         context.resetViewport();
         context.setClipRect({{1, 2}, {3, 4}});
         // No clip is reported as an empty optional, which differs from the empty rectangle given
         // for the viewport.
         EXPECT_EQ(context.clipRect(), std::nullopt);
         context.resetClipRect();
         context.pushState();
         context.popState();
         context.popState();  // no stack to run out of
         context.resetState();
         context.clear();
       }},
      {"draws", [&] {
         EXPECT_TRUE(context.drawGlyphMesh(glyphs, TextureRef{1}));
         EXPECT_TRUE(context.drawMesh3D(mesh3d, zero, 0, TextureRef{1}));
         EXPECT_TRUE(context.drawMesh(quad, TextureRef{1}));
         EXPECT_TRUE(context.drawFilteredMesh(quad, TextureRef{1}, 0));
         EXPECT_TRUE(context.drawMeshCulled(quad, TextureRef{1}, {0, 0, 10, 10}));
         EXPECT_TRUE(context.setStencilClip(quad, false));
         EXPECT_TRUE(context.pushStencilClip(quad, true));
         context.clearStencilClip();
       }},
      {"text", [&] {
         context.setFont({3, 1});
         EXPECT_EQ(context.font(), FontRef{});
         context.setFontSize(20);
         EXPECT_EQ(context.fontSize(), 0);
         const detail::FontMetrics metrics = context.fontMetrics();
         EXPECT_EQ(metrics.ascender, 0);
         EXPECT_EQ(metrics.descender, 0);
         EXPECT_EQ(metrics.lineHeight, 0);
         // The scale is the one metric that is not 0.
         EXPECT_EQ(metrics.scale, 1);
         context.setTextOptions(HorizontalAlign::kCenter, 1);
         EXPECT_EQ(context.measureText("abc"), (Rect<float>{}));
         EXPECT_EQ(context.drawText("abc"), (Rect<float>{}));
         EXPECT_EQ(context.drawTextWrapped("abc", TextWrap::kBreakWord, 10), (Rect<float>{}));
       }},
      {"transforms", [&] {
         context.setProjection(Matrix4::identity());
         context.setTransform(Matrix4::identity());
         // Identity goes in and was also set as the transform, but the answers remain a
         // value-initialised matrix, and translate() does not change that.
         EXPECT_EQ(context.transform(Matrix4::identity()), zero);
         EXPECT_EQ(context.currentTransform(), zero);
         context.translate({1, 2});
         EXPECT_EQ(context.currentTransform(), zero);
       }},
      {"layers", [&] {
         EXPECT_EQ(context.currentLayer(), LayerRef{});
         EXPECT_EQ(context.baseLayer(), LayerRef{});
         // A braced list is evaluated from left to right, so push, pop and set all run in that
         // order before the first result is checked.
         for (const auto& layer : {context.pushLayer(), context.popLayer(), context.setLayer({5}, true)}) {
           ASSERT_TRUE(layer);
           EXPECT_EQ(*layer, LayerRef{});
         }
         for (const std::uint32_t id : {0U, 1U, 2U, 9U}) {
           const auto texture = context.layerTexture({id});
           ASSERT_TRUE(texture);
           EXPECT_EQ(*texture, TextureRef{});
         }
       }},
      {"filter parameters", [&] {
         for (const std::uint32_t id : {0U, 1U, 64U, 1000U}) {
           // An empty Any is accepted for any of these ids, although this test registers no
           // filter.
           EXPECT_TRUE(context.setFilterParams(id, Any()));
         }
       }},
  };
  for (const Case& c : cases) {
    // The trace adds the operation's name to a failure message, which would otherwise point into a
    // lambda without saying which case ran.
    SCOPED_TRACE(c.operation);
    c.check();
  }
  // Comes after the loop because the checks still use the context through their captured
  // references.
  context.release();
}

TEST(DummyRenderBackendTest, BackEndsAreIndependentAndSelfOwned) {
  const auto first = createDummyRenderBackend();
  const auto second = createDummyRenderBackend();
  EXPECT_NE(first.get(), second.get());
  // This holds only if the object is managed by the shared pointer that was returned; without such
  // an owner, lock() would give null.
  EXPECT_EQ(first->weak_from_this().lock(), first);
}

TEST(FilterParamsTest, DefaultsMatchTheFilters) {
  const RoundedRectFilterParams rounded;
  EXPECT_EQ(rounded.borderColor, (Color4<float>{0, 0, 0, 1}));
  // Several defaults are 1, so a zero-filled record is not the same as a default one.
  EXPECT_EQ(rounded.sigma, 1);
  EXPECT_EQ(rounded.size, (Vector2<float>{0, 0}));
  const ColorAdjustFilterParams adjust;
  EXPECT_EQ(adjust.saturation, 1);
  EXPECT_EQ(adjust.lightness, 1);
  const BlurFilterParams blur;
  EXPECT_EQ(blur.scaleX, 1);
  EXPECT_EQ(blur.scaleY, 0);
}

// The fixture needs its own name because GoogleTest does not let TEST and TEST_F share a suite
// name, and FilterParamsTest is already used above.
class FilterParamsTypesTest : public fyrne::testing::TypeDbTest {};

TEST_F(FilterParamsTypesTest, RegistrationIsIdempotentAndAnonymous) {
  bindCore();
  registerFilterParamsTypes();
  // The ids are taken between the two registrations and looked up after the second, so a repeat
  // that replaced or broke the entries would be noticed.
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
  // Differs from the default of 1, so a freshly built record can't pass for the stored one.
  params.sigma = 3;

  const Any direct(params);
  const RoundedRectFilterParams* read = Any::tryGet<RoundedRectFilterParams>(&direct);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->sigma, 3);

  // An optional that holds a value is looked through: the pointer leads to the record inside it.
  const Any engaged(std::optional<RoundedRectFilterParams>{params});
  read = Any::tryGet<RoundedRectFilterParams>(&engaged);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->sigma, 3);

  // An empty optional, a null Any pointer and a record of another type all give null, so a caller
  // needs just one check.
  const Any empty(std::optional<RoundedRectFilterParams>{});
  EXPECT_EQ(Any::tryGet<RoundedRectFilterParams>(&empty), nullptr);
  EXPECT_EQ(Any::tryGet<RoundedRectFilterParams>(static_cast<const Any*>(nullptr)), nullptr);
  const Any other(BlurFilterParams{});
  EXPECT_EQ(Any::tryGet<RoundedRectFilterParams>(&other), nullptr);
}

}  // namespace
}  // namespace fyrne::gfx
