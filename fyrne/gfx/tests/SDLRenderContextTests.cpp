/*
 * Drives a render context on the SDL back end and checks the operations it records, far more than
 * any rendered result. Tests note the length of the operation list with `mark()`, call the
 * context, then compare the short tokens from `since()` with the expected sequence, or read the
 * newest operation's fields through `last()`. Drawing has to happen between `beginFrame` and
 * `endFrame`; several tests step outside that pair on purpose to pin down which calls fail, which
 * still change state and which stay silent. The derived text fixture adds a loaded font and
 * compares the context's text results with a separate `TextLayout` and the font's own variation.
 */
#include "fyrne/gfx/sdl/SDLRenderContext.h"

#include <gtest/gtest.h>

#include <SDL3/SDL_video.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fyrne/gfx/FilterParams.h"
#include "fyrne/gfx/TextLayout.h"
#include "fyrne/gfx/detail/FontEntry.h"
#include "fyrne/gfx/detail/FontVariation.h"
#include "support/AnonymousTypeId.h"
#include "support/FontFixture.h"
#include "support/GpuFixture.h"
#include "support/Matrices.h"

namespace fyrne::gfx {
namespace {

using testing::anonymousId;
using Vertex2 = Mesh2D::VertexType;

// A mesh of default vertices with the indices.
template <typename M>
M meshOf(std::size_t vertexCount, std::vector<std::uint32_t> indices) {
  M mesh;
  mesh.vertices.resize(vertexCount);
  mesh.indices = std::move(indices);
  return mesh;
}

// Two opposite corners are enough for `addQuad`, which yields four vertices and six indices. The
// stencil and statistics tests rely on those counts: four vertices of 20 bytes take 80 bytes.
Mesh2D quadMesh(float x0, float y0, float x1, float y1) {
  Mesh2D mesh;
  mesh.addQuad({{x0, y0}, {0, 0}, {255, 255, 255, 255}}, {{x1, y1}, {1, 1}, {255, 255, 255, 255}});
  return mesh;
}

using testing::scaling;
using testing::translation;

::testing::AssertionResult near(const Matrix4& actual, const Matrix4& expected) {
  for (std::size_t i = 0; i < 16; ++i) {
    if (std::abs(actual.elements[i] - expected.elements[i]) > 1e-6F) {
      return ::testing::AssertionFailure() << "element " << i << ": " << actual.elements[i] << " vs "
                                           << expected.elements[i];
    }
  }
  return ::testing::AssertionSuccess();
}

// A context without a window on the SDL back end (device in debug mode), 800 x 600 pixels.
class SDLRenderContextTest : public testing::OffscreenContextTest {
protected:
  void SetUp() override { setUpContext({800, 600}); }

  // A short name of an operation: its kind, and for stencil steps the pipeline and whether the
  // full-screen quad or a shape is drawn.
  std::string token(const DrawOp& op) const {
    // Stencil, scissor and viewport operations return early because their tokens depend on their
    // fields. The order of `names` has to follow the values of the pipeline enumeration, as the
    // value is used directly as the index.
    if (const auto* stencil = std::get_if<DrawStencilOp>(&op)) {
      static const char* const names[] = {"zero", "one", "inc", "dec"};
      // The full-screen quad is recognised by its buffer range alone. It sits at the start of the
      // 2D buffer, so a shape uploaded later has a different offset, even if it is also a quad
      // with six indices.
      const bool quad = stencil->bufferRange == context->quadRange();
      return std::string(names[static_cast<std::uint32_t>(stencil->pipeline)]) + (quad ? "/quad" : "/shape");
    }
    if (const auto* scissor = std::get_if<SetScissorOp>(&op)) {
      return scissor->useRect ? "scissor" : "scissor-reset";
    }
    if (const auto* viewport = std::get_if<SetViewportOp>(&op)) {
      return viewport->useRect ? "viewport" : "viewport-reset";
    }
    // Indexed by the position of the alternative in `DrawOp`, so a new or moved alternative needs
    // the same change here. Positions 1 to 3 are blank because the branches above have already
    // returned for those kinds.
    static const char* const kinds[] = {"mesh", "", "", "", "layer", "params", "copy"};
    return kinds[op.index()];
  }
  // The tokens of the operations recorded since `mark`.
  std::vector<std::string> since(std::size_t mark) const {
    std::vector<std::string> tokens;
    const auto& ops = context->drawOps();
    for (std::size_t i = mark; i < ops.size(); ++i) {
      tokens.push_back(token(ops[i]));
    }
    return tokens;
  }
  // Gives the index that the next recorded operation will get. Take it after any preparing calls,
  // or their operations show up in `since()`.
  std::size_t mark() const { return context->drawOps().size(); }
  // `std::get` throws when the newest operation is of another kind, which fails the test. The
  // result refers into the context's operation list, so read it before recording anything further.
  template <typename Op>
  const Op& last() const {
    return std::get<Op>(context->drawOps().back());
  }
  // Uses `EXPECT_TRUE` instead of an `ASSERT` macro, because the latter returns without a value
  // and needs a void function. On failure the test is marked as failed and carries on with a
  // default `FontRef`.
  FontRef loadDejaVuSans() {
    const std::vector<std::uint8_t> bytes = testing::readFontFile(testing::kDejaVuSansPath);
    auto font = backend->loadFont(bytes);
    EXPECT_TRUE(font) << font.error().message();
    return font ? *font : FontRef{};
  }

  const Mesh2D shape = quadMesh(10, 10, 20, 20);
  const Mesh3D triangle3D = meshOf<Mesh3D>(3, {0, 1, 2});
  const GlyphMesh glyphQuad = meshOf<GlyphMesh>(4, {0, 1, 2, 0, 2, 3});
};

TEST_F(SDLRenderContextTest, OutsideAFrameDrawsFailAndNothingIsRecorded) {
  const FontRef font = loadDejaVuSans();
  context->setFont(font);
  // Fetched before the table is built because filter id 0 would give "Invalid filter" instead of
  // the expected "Not in frame".
  const std::uint32_t mesh2d = backend->mesh2dFilterId();
  struct Case {
    const char* call;
    std::function<Result<Nothing>()> run;
  };
  // The culled draw uses bounds inside the 800 x 600 target, so in the second pass it gets through
  // the cull test and reaches the frame check. Bounds outside the target would return success
  // instead.
  const Case cases[] = {
      {"drawGlyphMesh", [&] { return context->drawGlyphMesh(glyphQuad, TextureRef{}); }},
      {"drawMesh3D", [&] { return context->drawMesh3D(triangle3D, Matrix4::identity(), 0, TextureRef{}); }},
      {"drawMesh", [&] { return context->drawMesh(shape, TextureRef{}); }},
      {"drawFilteredMesh", [&] { return context->drawFilteredMesh(shape, TextureRef{}, mesh2d); }},
      {"drawMeshCulled", [&] { return context->drawMeshCulled(shape, TextureRef{}, {10, 10, 20, 20}); }},
      {"setStencilClip", [&] { return context->setStencilClip(shape, false); }},
      {"pushStencilClip", [&] { return context->pushStencilClip(shape, true); }},
  };
  // Before the first frame, and between a frame's end and its rendering.
  for (const bool afterAFrame : {false, true}) {
    SCOPED_TRACE(afterAFrame ? "after a frame" : "before the first frame");
    if (afterAFrame) {
      context->beginFrame();
      context->drawMesh(shape, TextureRef{});
      context->endFrame();
    }
    // Taken after `endFrame`, so it holds what the finished frame recorded. The comparison at the
    // end of the pass then shows that neither the failing calls nor the state setters touched that
    // list.
    const std::vector<std::string> published = since(0);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.call);
      const Result<Nothing> result = c.run();
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message(), "Not in frame");
    }
    // Text drawing has no error result to return, so a refused call shows as an empty rectangle.
    // Measuring needs no frame and still gives a real width.
    EXPECT_EQ(context->drawText("Hello"), (Rect<float>{}));
    EXPECT_EQ(context->drawTextWrapped("Hello", TextWrap::kBreakWord, 30), (Rect<float>{}));
    EXPECT_GT(context->measureText("Hello").wh.x, 0);
    context->clear();
    context->setClipRect({{0, 0}, {5, 5}});
    context->setViewport({{0, 0}, {5, 5}});
    // Needs the projection of a finished frame, hence the condition. The bounds start at x = 900,
    // beyond the 800 wide target, so the call succeeds without reaching the "Not in frame" check.
    if (afterAFrame) {
      // The cull test (with the last frame's projection) comes first: wholly outside succeeds.
      EXPECT_TRUE(context->drawMeshCulled(shape, TextureRef{}, {900, 10, 950, 20}));
    }
    EXPECT_EQ(since(0), published);
  }
}

TEST_F(SDLRenderContextTest, StateChangesOutsideAFrameLeaveThePublishedFrameAlone) {
  const std::uint32_t blur = *backend->registerFilter(anonymousId<BlurFilterParams>());
  context->beginFrame();
  // Pushed before the clip is set, so the later `popState` has a clip to remove. Inside a frame
  // that removal would record a "zero/quad" step; here the frame has ended and the step must be
  // left out.
  context->pushState();
  ASSERT_TRUE(context->setStencilClip(shape, false));
  context->endFrame();
  const std::vector<std::string> published = since(0);

  context->popState();  // the restored state has no stencil clip
  EXPECT_EQ(context->renderState().stencilCount, 0U);
  const auto layer = context->setLayer({2}, true);
  ASSERT_TRUE(layer);
  EXPECT_EQ(context->currentLayer(), (LayerRef{2}));
  // Outside a frame the parameters are still checked against the type the filter was registered
  // with. A matching type succeeds without recording, and a wrong one is refused as it would be
  // inside a frame.
  EXPECT_TRUE(context->setFilterParams(blur, Any(BlurFilterParams{2, 0})));
  const auto refused = context->setFilterParams(blur, Any(ColorAdjustFilterParams{}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "Filter parameters type mismatch");
  EXPECT_EQ(since(0), published);
}

TEST_F(SDLRenderContextTest, AnEmptyClipRectangleMakesDrawingANoOp) {
  const FontRef font = loadDejaVuSans();
  context->setFont(font);
  context->beginFrame();
  // Gives `clearStencilClip` something to clear. Without a clip it would record nothing anyway,
  // and its silence would say nothing about the empty rectangle.
  ASSERT_TRUE(context->setStencilClip(shape, false));
  // One rectangle has zero width and the other a negative height, so both ways of being empty are
  // covered.
  for (const Rect<float> empty : {Rect<float>{{5, 5}, {0, 10}}, Rect<float>{{5, 5}, {10, -1}}}) {
    context->setClipRect(empty);
    // Marked after `setClipRect`, because setting the rectangle may itself record an operation and
    // is not what this test measures.
    const std::size_t before = mark();
    EXPECT_TRUE(context->drawGlyphMesh(glyphQuad, TextureRef{}));
    EXPECT_TRUE(context->drawMesh3D(triangle3D, Matrix4::identity(), 0, TextureRef{}));
    EXPECT_TRUE(context->drawMesh(shape, TextureRef{}));
    EXPECT_TRUE(context->drawFilteredMesh(shape, TextureRef{}, backend->mesh2dFilterId()));
    EXPECT_TRUE(context->drawMeshCulled(shape, TextureRef{}, {10, 10, 20, 20}));
    EXPECT_TRUE(context->setStencilClip(shape, true));
    EXPECT_TRUE(context->pushStencilClip(shape, false));
    context->clearStencilClip();
    context->clear();
    EXPECT_EQ(context->drawText("Hello"), (Rect<float>{}));
    EXPECT_EQ(mark(), before);
    // Index 0 stands for layer 1. A 3D draw that is recorded sets this flag, as
    // `DrawsRecordTheirState` checks, so a skipped one must leave it false.
    EXPECT_FALSE(context->frameState().layerDepth[0]);
  }
}

TEST_F(SDLRenderContextTest, ClipRectangleAndViewportRecordOnlyChanges) {
  context->beginFrame();
  // The frame starts with the viewport over the whole logical area.
  ASSERT_EQ(since(0), (std::vector<std::string>{"viewport"}));
  EXPECT_EQ(context->viewport(), (Rect<float>{{0, 0}, {800, 600}}));

  const Rect<float> first{{1, 2}, {30, 40}};
  const Rect<float> second{{5, 6}, {70, 80}};
  const detail::RenderState& state = context->renderState();
  struct Kind {
    const char* name;
    std::function<void(Rect<float>)> set;
    std::function<void()> reset;
    std::function<std::optional<Rect<float>>()> current;
    std::string token;
  };
  // Both kinds go through the same steps, which keeps their rules in line. The viewport's current
  // value comes from the render state because `viewport()` falls back to the whole logical area
  // and so cannot tell "not set" from "set to everything".
  const Kind kinds[] = {
      {"clip rectangle", [&](Rect<float> r) { context->setClipRect(r); }, [&] { context->resetClipRect(); },
       [&] { return context->clipRect(); }, "scissor"},
      {"viewport", [&](Rect<float> r) { context->setViewport(r); }, [&] { context->resetViewport(); },
       [&] { return state.viewportSet ? std::optional<Rect<float>>(state.viewport) : std::nullopt; }, "viewport"},
  };
  const std::vector<std::string> nothing;
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    kind.reset();
    // A draw in between, so the next change does not replace the reset.
    context->clear();
    std::size_t at = mark();
    // Two changes with no draw between them leave one operation: the second replaces the first,
    // since nothing was drawn with it.
    kind.set(first);
    kind.set(second);
    EXPECT_EQ(since(at), (std::vector<std::string>{kind.token}));
    EXPECT_EQ(kind.current(), second);

    kind.reset();
    context->clear();
    // The state before `pushState` has no rectangle, so `popState` records a reset. Unlike a
    // second rectangle, the reset does not replace the change before it, which gives two tokens.
    at = mark();
    context->pushState();
    kind.set(first);
    context->popState();
    EXPECT_EQ(since(at), (std::vector<std::string>{kind.token, kind.token + "-reset"}));
    EXPECT_EQ(kind.current(), std::nullopt);

    at = mark();
    context->pushState();
    context->popState();
    EXPECT_EQ(since(at), nothing);

    // Restoring a different rectangle applies it again; the same one records nothing.
    kind.set(first);
    context->clear();
    // Here the pop brings back `first` right after `second` was set with no draw between, so it
    // replaces that operation and one token remains. That it carries `first` is checked through
    // the current value.
    at = mark();
    context->pushState();
    kind.set(second);
    context->popState();
    EXPECT_EQ(since(at), (std::vector<std::string>{kind.token}));
    EXPECT_EQ(kind.current(), first);
    // `first` is already in force, so setting it records nothing and the pop finds nothing to
    // restore.
    at = mark();
    context->pushState();
    kind.set(first);
    context->popState();
    EXPECT_EQ(since(at), nothing);
  }
  // The viewport kind runs last and its final steps record nothing, so the newest operation is
  // still the one that restored `first`.
  EXPECT_EQ(last<SetViewportOp>().rect, first);
  context->resetViewport();
  EXPECT_EQ(context->viewport(), (Rect<float>{{0, 0}, {800, 600}}));
}

TEST_F(SDLRenderContextTest, StencilClipSequences) {
  const Mesh2D noIndices;
  struct Case {
    const char* name;
    std::function<void()> calls;
    std::vector<std::string> expected;
  };
  // The assertion returns from this lambda alone, so a failed call is reported and the remaining
  // calls of the case still run.
  const auto ok = [](const Result<Nothing>& result) { ASSERT_TRUE(result) << result.error().message(); };
  // Read the steps as values per pixel, with 0 as open. "one/quad, zero/shape" leaves 0 inside the
  // shape and 1 outside. A push adds 1 everywhere and takes 1 off inside the new shape, so 0
  // remains where both shapes overlap. An inverted push adds 1 inside its shape only. A shape
  // without indices lets nothing through, so it needs just the "one/quad" step, and its inverted
  // push changes nothing. Returning to an outer clip replays that clip's steps, starting with the
  // quad that overwrites the old values.
  const Case cases[] = {
      {"set", [&] { ok(context->setStencilClip(shape, false)); }, {"one/quad", "zero/shape"}},
      {"set inverted", [&] { ok(context->setStencilClip(shape, true)); }, {"zero/quad", "one/shape"}},
      {"set then push",
       [&] {
         ok(context->setStencilClip(shape, false));
         ok(context->pushStencilClip(shape, false));
       },
       {"one/quad", "zero/shape", "inc/quad", "dec/shape"}},
      {"set then push inverted",
       [&] {
         ok(context->setStencilClip(shape, false));
         ok(context->pushStencilClip(shape, true));
       },
       {"one/quad", "zero/shape", "inc/shape"}},
      {"push on no clip is set", [&] { ok(context->pushStencilClip(shape, true)); }, {"zero/quad", "one/shape"}},
      {"pop to a state without stencil",
       [&] {
         context->pushState();
         ok(context->setStencilClip(shape, false));
         ok(context->pushStencilClip(shape, false));
         context->popState();
       },
       {"one/quad", "zero/shape", "inc/quad", "dec/shape", "zero/quad"}},
      {"pop to an outer clip replays it",
       [&] {
         ok(context->setStencilClip(shape, false));
         context->pushState();
         ok(context->pushStencilClip(shape, false));
         context->popState();
       },
       {"one/quad", "zero/shape", "inc/quad", "dec/shape", "one/quad", "zero/shape"}},
      {"no indices",
       [&] {
         ok(context->setStencilClip(noIndices, false));
         ok(context->pushStencilClip(noIndices, false));
         ok(context->pushStencilClip(noIndices, true));
       },
       {"one/quad", "one/quad"}},
      {"no indices inverted", [&] { ok(context->setStencilClip(noIndices, true)); }, {"zero/quad"}},
      {"clear",
       [&] {
         ok(context->setStencilClip(shape, false));
         context->clearStencilClip();
         context->clearStencilClip();
       },
       {"one/quad", "zero/shape", "zero/quad"}},
      {"reset state clears",
       [&] {
         ok(context->setStencilClip(shape, false));
         context->resetState();
       },
       {"one/quad", "zero/shape", "zero/quad", "viewport-reset"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new frame starts without the clip the previous case left behind, so the cases do not
    // depend on one another. Beginning a frame also records a viewport, which is why the mark
    // follows it and why `resetState` has a viewport to reset.
    context->beginFrame();
    const std::size_t at = mark();
    c.calls();
    EXPECT_EQ(since(at), c.expected);
    context->endFrame();
  }
}

TEST_F(SDLRenderContextTest, StencilStepsCarryTheirMatrixAndEntries) {
  context->beginFrame();
  context->setTransform(translation(5, 7));
  ASSERT_TRUE(context->setStencilClip(shape, false));
  const auto& ops = context->drawOps();
  const auto& quad = std::get<DrawStencilOp>(ops[ops.size() - 2]);
  const auto& step = std::get<DrawStencilOp>(ops.back());
  // The quad already covers the target in its own coordinates, so it takes neither the transform
  // nor the projection. With the translation by (5, 7) applied, it would miss part of the target.
  EXPECT_EQ(quad.matrix, Matrix4::identity());
  // The product applies its left factor first: the point is moved by (5, 7) and then projected.
  EXPECT_TRUE(near(step.matrix, translation(5, 7) * context->frameState().projection));
  // The full-screen quad comes first in the buffer with 4 vertices of 20 bytes and 6 indices of 4
  // bytes. The shape therefore starts at vertex byte 80 and index byte 24, with 6 indices of its
  // own.
  EXPECT_EQ(step.bufferRange, (BufferRange{80, 24, 6}));
  const detail::RenderState& state = context->renderState();
  // The stack keeps positions in the operation list, not copies of the steps. Replaying a clip
  // reads the operations at those positions, so the entries are meaningful only for the list they
  // were recorded into.
  ASSERT_EQ(state.stencilCount, 2U);
  EXPECT_EQ(state.stencilStack[0], ops.size() - 2);
  EXPECT_EQ(state.stencilStack[1], ops.size() - 1);
}

TEST_F(SDLRenderContextTest, AStencilClipDoesNotOutliveItsFrame) {
  // The frame ends with a stencil clip and an empty clip rectangle, so the reset at the next
  // begin cannot record the clearing.
  context->beginFrame();
  ASSERT_TRUE(context->setStencilClip(shape, false));
  ASSERT_TRUE(context->pushStencilClip(shape, false));
  context->setClipRect({{0, 0}, {0, 0}});
  context->endFrame();

  context->beginFrame();
  // The operation list starts anew with each frame, so entries kept from the last frame would
  // point at unrelated operations or past the end.
  EXPECT_EQ(context->renderState().stencilCount, 0U);
  std::size_t at = mark();
  // Switching layers replays the current clip. A leftover entry would show up here as additional
  // stencil steps after "viewport".
  ASSERT_TRUE(context->pushLayer());
  EXPECT_EQ(since(at), (std::vector<std::string>{"layer", "viewport"}));
  at = mark();
  // The saved state must count as having no clip, so the pop ends with a single "zero/quad" and
  // not with a replay of last frame's steps.
  context->pushState();
  ASSERT_TRUE(context->setStencilClip(shape, false));
  context->popState();
  EXPECT_EQ(since(at), (std::vector<std::string>{"one/quad", "zero/shape", "zero/quad"}));
}

TEST_F(SDLRenderContextTest, TheStencilStackHoldsThirtyTwoEntries) {
  context->beginFrame();
  ASSERT_TRUE(context->setStencilClip(shape, false));
  // Setting the clip takes 2 entries and each push takes 2 more: 2 + 15 * 2 = 32, exactly the
  // capacity.
  for (int i = 0; i < 15; ++i) {
    ASSERT_TRUE(context->pushStencilClip(shape, false)) << i;
  }
  ASSERT_EQ(context->renderState().stencilCount, 32U);
  const std::size_t at = mark();
  // The normal push would need two entries and the inverted one a single entry. Both are refused,
  // and the checks below show that neither left a step or an entry behind.
  for (const bool invert : {false, true}) {
    SCOPED_TRACE(invert);
    const auto result = context->pushStencilClip(shape, invert);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "Stencil clip stack exhausted");
  }
  // An empty shape pushed without inversion still needs its "one/quad" step, and so one entry,
  // which a full stack cannot give.
  EXPECT_FALSE(context->pushStencilClip(Mesh2D{}, false));
  EXPECT_TRUE(context->pushStencilClip(Mesh2D{}, true));  // needs no entry
  EXPECT_EQ(mark(), at);
  EXPECT_EQ(context->renderState().stencilCount, 32U);
  // The clip is still whole: a layer switch copies all of it.
  ASSERT_TRUE(context->pushLayer());
  // The switch records the layer and the viewport, followed by the 32 stencil steps.
  EXPECT_EQ(since(at).size(), 2U + 32U);
}

TEST_F(SDLRenderContextTest, LayersSwitchAndReestablishTheClip) {
  context->beginFrame();
  EXPECT_EQ(context->currentLayer(), (LayerRef{1}));
  EXPECT_EQ(context->baseLayer(), (LayerRef{1}));
  // Layer 1 is the base, so there is nothing below it to return to.
  const auto below = context->popLayer();
  ASSERT_FALSE(below);
  EXPECT_EQ(below.error().message(), "Invalid layer");
  // Three ways to be invalid: 0 is no layer, 2 has not been used in this frame, and 9 is above the
  // highest layer, 8.
  for (const std::uint32_t id : {0U, 2U, 9U}) {
    SCOPED_TRACE(id);
    const auto texture = context->layerTexture({id});
    ASSERT_FALSE(texture);
    EXPECT_EQ(texture.error().message(), "Invalid layer");
  }
  const auto base = context->layerTexture({1});
  ASSERT_TRUE(base);
  EXPECT_NE(*base, TextureRef{});
  EXPECT_EQ(*base, context->layerTarget({1}).getTexture());

  std::size_t at = mark();
  // Selecting the current layer is a no-op, even when a clear is asked for. Code that wants the
  // current layer cleared has to call `clear()`.
  ASSERT_TRUE(context->setLayer({1}, true));
  EXPECT_TRUE(since(at).empty());

  const Rect<float> clip{{1, 2}, {300, 400}};
  context->setClipRect(clip);
  ASSERT_TRUE(context->setStencilClip(shape, false));
  // Marked after the clip rectangle and stencil clip are set, so what follows is the new layer's
  // own copy of them. The stencil steps come after the layer switch because they have to be drawn
  // into the layer they clip.
  at = mark();
  const auto second = context->pushLayer();
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, (LayerRef{2}));
  EXPECT_EQ(since(at), (std::vector<std::string>{"layer", "scissor", "viewport", "one/quad", "zero/shape"}));
  const auto& switched = std::get<SetLayerOp>(context->drawOps()[at]);
  EXPECT_EQ(switched.layer, 2U);
  EXPECT_TRUE(switched.clear);
  EXPECT_EQ(std::get<SetScissorOp>(context->drawOps()[at + 1]).rect, clip);
  const auto texture = context->layerTexture({2});
  ASSERT_TRUE(texture);
  EXPECT_NE(*texture, TextureRef{});
  EXPECT_NE(*texture, *base);
  // Usage is indexed from zero while layer ids start at 1, so entry 1 belongs to layer 2.
  EXPECT_TRUE(context->frameState().layerUsage[1]);

  // Layer 2 is current, so six pushes reach layer 8 and the next one fails. The failed push leaves
  // layer 8 current, which is why the pop below lands on 7.
  for (std::uint32_t id = 3; id <= 8; ++id) {
    ASSERT_TRUE(context->pushLayer()) << id;
  }
  const auto above = context->pushLayer();
  ASSERT_FALSE(above);
  EXPECT_EQ(above.error().message(), "Invalid layer");
  at = mark();
  ASSERT_TRUE(context->popLayer());
  EXPECT_EQ(context->currentLayer(), (LayerRef{7}));
  // A pushed layer starts cleared, but going back to one must keep what was already drawn there.
  EXPECT_FALSE(std::get<SetLayerOp>(context->drawOps()[at]).clear);

  // The next frame starts on layer 1 with no other layer in use.
  context->endFrame();
  context->beginFrame();
  EXPECT_EQ(context->currentLayer(), (LayerRef{1}));
  EXPECT_FALSE(context->layerTexture({2}));
}

TEST_F(SDLRenderContextTest, DrawingALayerIntoItselfGoesThroughTheScratchLayer) {
  context->beginFrame();
  ASSERT_TRUE(context->setStencilClip(shape, false));
  const TextureRef own = *context->layerTexture({1});
  const Mesh2D full = quadMesh(0, 0, 800, 600);
  // The mark follows the stencil clip, so the stencil steps found below are replays made after the
  // copy and not the original ones.
  const std::size_t at = mark();
  ASSERT_TRUE(context->drawMesh(full, own));
  // A texture cannot be sampled while it is being drawn to, so the layer is copied first and the
  // draw reads the copy. Viewport and clip are recorded again after the copy and before the mesh,
  // or the mesh would be drawn without them. No "scissor" appears because no clip rectangle is
  // set.
  EXPECT_EQ(since(at), (std::vector<std::string>{"copy", "viewport", "one/quad", "zero/shape", "mesh"}));
  EXPECT_TRUE(context->frameState().requireScratchLayer);
  const TextureRef scratch = context->scratchTarget().getTexture();
  EXPECT_NE(scratch, TextureRef{});
  EXPECT_NE(scratch, own);
  EXPECT_EQ(last<DrawMeshOp>().texture, scratch);

  // Another layer's texture is sampled directly.
  ASSERT_TRUE(context->pushLayer());
  const std::size_t next = mark();
  ASSERT_TRUE(context->drawMesh(full, own));
  EXPECT_EQ(since(next), (std::vector<std::string>{"mesh"}));
  EXPECT_EQ(last<DrawMeshOp>().texture, own);
}

TEST_F(SDLRenderContextTest, FilterParametersAreCheckedAndRecorded) {
  const std::uint32_t blur = *backend->registerFilter(anonymousId<BlurFilterParams>());
  context->beginFrame();
  // None of these ids belongs to a registered filter. The id is checked first, so the result is
  // "Invalid filter" although the parameters themselves are well formed.
  for (const std::uint32_t id : {0U, 63U, 65U}) {
    SCOPED_TRACE(id);
    const auto result = context->setFilterParams(id, Any(BlurFilterParams{}));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "Invalid filter");
  }
  std::size_t at = mark();
  const auto refused = context->setFilterParams(blur, Any(ColorAdjustFilterParams{}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "Filter parameters type mismatch");
  EXPECT_EQ(mark(), at);

  ASSERT_TRUE(context->setFilterParams(blur, Any(BlurFilterParams{2, 3})));
  const auto& op = last<SetFilterParamsOp>();
  EXPECT_EQ(op.filterId, blur);
  const auto* params = Any::tryGet<BlurFilterParams>(&op.params);
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->scaleX, 2);
  EXPECT_EQ(params->scaleY, 3);

  // Filter 0 fails before anything else, even outside a frame.
  const auto zero = context->drawFilteredMesh(shape, TextureRef{}, 0);
  ASSERT_FALSE(zero);
  EXPECT_EQ(zero.error().message(), "Invalid filter");
  context->endFrame();
  EXPECT_EQ(context->drawFilteredMesh(shape, TextureRef{}, 0).error().message(), "Invalid filter");
}

TEST_F(SDLRenderContextTest, DrawsRecordTheirState) {
  const std::uint32_t blur = *backend->registerFilter(anonymousId<BlurFilterParams>());
  context->beginFrame();
  const Matrix4 projection = context->frameState().projection;
  // Scaling comes first and then the move, so x = 10 becomes 2 * 10 + 10 = 30 and y = 10 becomes 3
  // * 10 + 20 = 50. The culled case with bounds 10 to 20 thus covers 30 to 50 by 50 to 80, well
  // inside the target.
  const Matrix4 transform = scaling(2, 3) * translation(10, 20);
  const Color4<float> colour{0.5F, 0.25F, 1, 0.75F};
  context->setTransform(transform);
  context->setColor(colour);
  context->setBlendMode(0);
  const Matrix4 own3D = scaling(0.5F, 0.5F);
  struct Case {
    const char* name;
    std::function<Result<Nothing>()> draw;
    MeshLayout layout;
    Matrix4 matrix;
    std::uint32_t filter;
    TextureRef texture;
  };
  // 2D and glyph draws combine the current transform with the projection, while `drawMesh3D` uses
  // the matrix it is given and ignores both. For `drawMesh3D` filter id 0 selects the default 3D
  // filter, whereas `drawFilteredMesh` treats 0 as an error.
  const Case cases[] = {
      {"drawMesh", [&] { return context->drawMesh(shape, TextureRef{7}); }, MeshLayout::k2D, transform * projection,
       backend->mesh2dFilterId(), TextureRef{7}},
      {"drawFilteredMesh", [&] { return context->drawFilteredMesh(shape, TextureRef{}, blur); }, MeshLayout::k2D,
       transform * projection, blur, TextureRef{0}},
      {"drawMeshCulled", [&] { return context->drawMeshCulled(shape, TextureRef{}, {10, 10, 20, 20}); }, MeshLayout::k2D,
       transform * projection, backend->mesh2dFilterId(), TextureRef{0}},
      {"drawGlyphMesh", [&] { return context->drawGlyphMesh(glyphQuad, TextureRef{3}); }, MeshLayout::kGlyph,
       transform * projection, backend->fontFilterId(), TextureRef{3}},
      {"drawMesh3D", [&] { return context->drawMesh3D(triangle3D, own3D, 0, TextureRef{}); }, MeshLayout::k3D, own3D,
       backend->mesh3dFilterId(), TextureRef{0}},
      {"drawMesh3D with a filter", [&] { return context->drawMesh3D(triangle3D, own3D, blur, TextureRef{}); }, MeshLayout::k3D,
       own3D, blur, TextureRef{0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t at = mark();
    ASSERT_TRUE(c.draw());
    ASSERT_EQ(mark(), at + 1);
    const auto& op = last<DrawMeshOp>();
    EXPECT_EQ(op.layout, c.layout);
    EXPECT_TRUE(near(op.matrix, c.matrix));
    EXPECT_EQ(op.color, colour);
    EXPECT_EQ(op.blendMode, 0U);
    EXPECT_EQ(op.texture, c.texture);
    EXPECT_EQ(op.filterId, c.filter);
    // Checked after each draw: false for the flat layouts, true for 3D. The table keeps its 3D
    // draws at the end, so a flag that stays set for the rest of the frame does not disturb the
    // other cases. Add new flat cases before them.
    EXPECT_EQ(context->frameState().layerDepth[0], c.layout == MeshLayout::k3D);
  }

  // Clearing is recorded as an ordinary mesh draw of the full-screen quad in the current colour.
  // The identity matrix shows that the transform set above does not shift it.
  context->clear();
  const auto& cleared = last<DrawMeshOp>();
  EXPECT_EQ(cleared.bufferRange, context->quadRange());
  EXPECT_EQ(cleared.matrix, Matrix4::identity());
  EXPECT_EQ(cleared.color, colour);
  EXPECT_EQ(cleared.texture, TextureRef{});
  EXPECT_EQ(cleared.filterId, backend->mesh2dFilterId());

  // Meshes without vertices or indices record nothing.
  const std::size_t at = mark();
  EXPECT_TRUE(context->drawMesh(Mesh2D{}, TextureRef{}));
  Mesh2D noIndices = shape;
  noIndices.indices.clear();
  EXPECT_TRUE(context->drawMesh(noIndices, TextureRef{}));
  EXPECT_EQ(mark(), at);
}

TEST_F(SDLRenderContextTest, CulledDrawsTestTheTransformedBounds) {
  context->beginFrame();
  struct Case {
    const char* name;
    Matrix4 transform;
    MeshBounds bounds;
    bool drawn;
  };
  // The bounds passed in decide, not the mesh, which stays the same in each case. Touching an edge
  // counts as outside: bounds starting at x = 800 or ending at y = 0 are skipped. The transform is
  // applied first, so 1010 - 1000 = 10 is visible while 10 * 100 = 1000 is beyond 800.
  const Case cases[] = {
      {"inside", Matrix4::identity(), {10, 10, 20, 20}, true},
      {"overlapping the right edge", Matrix4::identity(), {790, 10, 900, 20}, true},
      {"right of the target", Matrix4::identity(), {800, 10, 900, 20}, false},
      {"above the target", Matrix4::identity(), {10, -50, 20, 0}, false},
      {"moved into the target", translation(-1000, 0), {1010, 10, 1020, 20}, true},
      {"scaled out of the target", scaling(100, 1), {10, 10, 20, 20}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context->setTransform(c.transform);
    const std::size_t at = mark();
    EXPECT_TRUE(context->drawMeshCulled(shape, TextureRef{}, c.bounds));
    EXPECT_EQ(mark() - at, c.drawn ? 1U : 0U);
  }
}

TEST_F(SDLRenderContextTest, ProjectionSizesAndTransforms) {
  context->beginFrame();
  const Matrix4& projection = context->frameState().projection;
  // Logical coordinates have their origin at the top left with y pointing down, so y changes sign
  // on the way to clip space: the origin maps to (-1, 1) and the far corner to (1, -1).
  EXPECT_EQ(testing::transformPoint(projection, 0, 0), (Vector2<float>{-1, 1}));
  EXPECT_EQ(testing::transformPoint(projection, 800, 600), (Vector2<float>{1, -1}));
  EXPECT_EQ(testing::transformPoint(projection, 400, 300), (Vector2<float>{0, 0}));
  context->endFrame();

  // Logical size is pixel size divided by content scale: 1200 / 1.5 = 800 and 900 / 1.5 = 600.
  context->setPixelSize({1200, 900});
  context->setContentScale(1.5F);
  EXPECT_EQ(context->logicalSize(), (Vector2<float>{800, 600}));
  EXPECT_EQ(context->pixelSize(), (Vector2<int>{1200, 900}));
  context->setPixelSize({300, 150});
  EXPECT_EQ(context->logicalSize(), (Vector2<float>{200, 100}));
  // A scale of zero is treated as 1, so the logical size equals the 300 x 150 pixels and there is
  // no division by zero.
  context->setContentScale(0);
  EXPECT_EQ(context->logicalSize(), (Vector2<float>{300, 150}));
  context->setContentScale(1.5F);

  // translateSnapped lands on multiples of 1 / 1.5.
  context->setTransform(Matrix4::identity());
  // At scale 1.5 the offset 1.0 is 1.5 pixels, which rounds to 2 and gives 2 / 1.5. The offset
  // -0.4 is -0.6 pixels, which rounds to -1 and gives -1 / 1.5, or -2 / 3.
  context->translateSnapped({1.0F, -0.4F});
  EXPECT_TRUE(near(context->currentTransform(), translation(2.0F / 1.5F, -2.0F / 3.0F)));

  // transform(m) acts in the current local coordinates: m first, then the current transform.
  context->setTransform(translation(10, 0));
  const Matrix4 combined = context->transform(scaling(2, 2));
  EXPECT_EQ(combined, context->currentTransform());
  // The point (1, 1) is first scaled to (2, 2) and then moved by 10 to (12, 2). In the other order
  // it would end at (22, 2).
  EXPECT_EQ(testing::transformPoint(combined, 1, 1), (Vector2<float>{12, 2}));
  context->setProjection(scaling(3, 3));
  EXPECT_EQ(context->frameState().projection, scaling(3, 3));
}

class SDLRenderContextTextTest : public SDLRenderContextTest {
protected:
  void SetUp() override {
    // A fatal failure in the base set-up ends only that function. This wrapper stops here too,
    // before the font is loaded through a back end that may not exist.
    ASSERT_NO_FATAL_FAILURE(SDLRenderContextTest::SetUp());
    font = loadDejaVuSans();
    context->setFont(font);
    context->setFontSize(12);
  }
  // The bounds of a layout of the text on the context, as the context sets it up.
  Rect<float> layoutBounds(std::string_view text) {
    TextLayout layout(context);
    layout.setFont(font);
    layout.setFontSize(12);
    TextRange all;
    layout.replace(text, all);
    return layout.bounds();
  }
  // Looks up the variation through the back end, using the same size and scale the context is
  // expected to use. `resolveFont` gets a local copy, so the fixture's `font` stays as it was
  // loaded.
  detail::FontVariation& variation(float size, float scale) {
    detail::FontVariationKey key;
    key.size = size;
    key.scale = scale;
    FontRef ref = font;
    return *backend->resolveFont(ref)->variation(key);
  }

  FontRef font;
};

TEST_F(SDLRenderContextTextTest, FontMetricsAreTheVariations) {
  context->setContentScale(2);
  const detail::FontMetrics metrics = context->fontMetrics();
  // The content scale is part of the key, so size 12 at scale 2 is a different variation from size
  // 12 at scale 1.
  const detail::FontVariation& expected = variation(12, 2);
  EXPECT_GT(metrics.ascender, 0);
  EXPECT_EQ(metrics.ascender, expected.ascender());
  EXPECT_EQ(metrics.descender, expected.descender());
  EXPECT_EQ(metrics.lineHeight, expected.lineHeight());
  EXPECT_EQ(metrics.scale, expected.scale());

  // A font id that resolves to nothing gives zero metrics instead of an error, but with a scale of
  // 1 and not 0.
  context->setFont({99, std::nullopt});
  const detail::FontMetrics unknown = context->fontMetrics();
  EXPECT_EQ(unknown.ascender, 0);
  EXPECT_EQ(unknown.descender, 0);
  EXPECT_EQ(unknown.lineHeight, 0);
  EXPECT_EQ(unknown.scale, 1);
}

TEST_F(SDLRenderContextTextTest, MeasuredTextIsMovedByItsAnchor) {
  context->setContentScale(1.5F);
  const Rect<float> plain = layoutBounds("Hello");
  ASSERT_GT(plain.wh.y, 0);
  const float ascender = variation(12, 1.5F).ascender();
  struct Case {
    std::uint8_t anchor;
    Rect<float> expected;
  };
  // The anchor moves the box up by nothing, half its height, the ascender or its full height. Only
  // the half-height result is snapped to the pixel grid, whose step at scale 1.5 is 1 / 1.5.
  const Case cases[] = {
      {0, plain},
      {1, Rect<float>{{plain.xy.x, plain.xy.y - plain.wh.y / 2}, plain.wh}.snapToGrid(1 / 1.5)},
      {2, {{plain.xy.x, plain.xy.y - ascender}, plain.wh}},
      {3, {{plain.xy.x, plain.xy.y - plain.wh.y}, plain.wh}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    context->setTextOptions(HorizontalAlign::kLeft, c.anchor);
    const Rect<float> measured = context->measureText("Hello");
    EXPECT_FLOAT_EQ(measured.xy.x, c.expected.xy.x);
    EXPECT_FLOAT_EQ(measured.xy.y, c.expected.xy.y);
    EXPECT_FLOAT_EQ(measured.wh.x, c.expected.wh.x);
    EXPECT_FLOAT_EQ(measured.wh.y, c.expected.wh.y);
  }
  context->setTextOptions(HorizontalAlign::kLeft, 3);
  // With anchor 3 the lower edge of the text lands where the upper edge of the unanchored text
  // was.
  const Rect<float> bottom = context->measureText("Hello");
  EXPECT_FLOAT_EQ(bottom.xy.y + bottom.wh.y, plain.xy.y);
}

TEST_F(SDLRenderContextTextTest, DrawnTextRecordsGlyphsAndLeavesTheStateAlone) {
  context->setContentScale(1.5F);
  context->beginFrame();
  const Color4<float> colour{1, 0.5F, 0.25F, 1};
  const Matrix4 transform = translation(100.2F, 50.1F);
  context->setColor(colour);
  context->setTransform(transform);
  context->setTextOptions(HorizontalAlign::kLeft, 1);
  const Rect<float> plain = layoutBounds("Hello");
  // The anchor offset is rounded to whole pixels. With a height of 15, for example, -7.5 * 1.5 =
  // -11.25 rounds to -11, and -11 / 1.5 gives about -7.33.
  const float offsetY = std::round(-plain.wh.y / 2 * 1.5F) / 1.5F;
  const std::size_t at = mark();

  const Rect<float> drawn = context->drawText("Hello");
  EXPECT_FLOAT_EQ(drawn.xy.y, plain.xy.y + offsetY);
  EXPECT_FLOAT_EQ(drawn.xy.x, plain.xy.x);
  EXPECT_EQ(drawn.wh, plain.wh);
  const std::vector<std::string> tokens = since(at);
  // Without this check the loop below would pass trivially if no glyphs had been recorded.
  ASSERT_FALSE(tokens.empty());
  // The anchor offset is applied before the caller's transform, so it is measured in local units.
  // The fractional translation (100.2, 50.1) goes into the matrix unrounded.
  const Matrix4 expected = translation(0, offsetY) * transform * context->frameState().projection;
  for (std::size_t i = at; i < context->drawOps().size(); ++i) {
    // `std::get` throws for anything but a mesh draw, so this also shows that drawing text adds no
    // clip, viewport or layer operations.
    const auto& op = std::get<DrawMeshOp>(context->drawOps()[i]);
    EXPECT_EQ(op.layout, MeshLayout::kGlyph);
    EXPECT_EQ(op.filterId, backend->fontFilterId());
    EXPECT_TRUE(near(op.matrix, expected));
    EXPECT_EQ(op.color, colour);
  }
  // The anchor offset is needed only while the glyphs are drawn. Colour, transform and stack depth
  // must be back to their earlier values, so that a second `drawText` does not drift.
  EXPECT_EQ(context->color(), colour);
  EXPECT_EQ(context->currentTransform(), transform);
  EXPECT_EQ(context->stateStackDepth(), 0U);
}

TEST_F(SDLRenderContextTest, MeshBuffersGrowByDoublingUpToTheirLimit) {
  context->beginFrame();
  ASSERT_TRUE(context->drawMesh(meshOf<Mesh2D>(3, {0, 1, 2}), TextureRef{}));
  EXPECT_EQ(last<DrawMeshOp>().bufferRange, (BufferRange{80, 24, 3}));

  Mesh2D large;
  // 262144 / 20 gives 13107 vertices, or 262140 bytes. With the quad's 80 bytes and the first
  // mesh's 60 already in the buffer this makes 262280, just over the starting capacity, so one
  // doubling to 524288 is enough. The indices still fit and their capacity stays.
  large.vertices.resize(262144 / sizeof(Vertex2));
  large.indices = {0, 1, 2};
  ASSERT_TRUE(context->drawMesh(large, TextureRef{}));
  EXPECT_EQ(context->meshBuffer2D().vertexCapacity(), 524288U);
  EXPECT_EQ(context->meshBuffer2D().indexCapacity(), 262144U);

  Mesh2D tooLarge;
  // One vertex more than fits: 6710887 * 20 = 134217740 bytes against a limit of 134217728. The
  // refusal must come before any growth, as the unchanged capacity shows.
  tooLarge.vertices.resize(134217728 / sizeof(Vertex2) + 1);
  tooLarge.indices = {0, 1, 2};
  const std::size_t at = mark();
  const auto refused = context->drawMesh(tooLarge, TextureRef{});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "Mesh buffer exhausted");
  EXPECT_EQ(mark(), at);
  EXPECT_EQ(context->meshBuffer2D().vertexCapacity(), 524288U);
  // The same for a stencil shape: no step is recorded and the clip stays as it was.
  const auto stencil = context->setStencilClip(tooLarge, false);
  ASSERT_FALSE(stencil);
  EXPECT_EQ(stencil.error().message(), "Mesh buffer exhausted");
  EXPECT_EQ(mark(), at);
  EXPECT_EQ(context->renderState().stencilCount, 0U);
}

TEST_F(SDLRenderContextTest, FrameStatsOfTheRecordedFrames) {
  EXPECT_EQ(context->frameStats().frameCounter, 0U);
  context->beginFrame();
  ASSERT_TRUE(context->drawMesh(shape, TextureRef{}));
  ASSERT_TRUE(context->drawMesh3D(triangle3D, Matrix4::identity(), 0, TextureRef{}));
  context->endFrame();
  FrameStats stats = context->frameStats();
  EXPECT_EQ(stats.frameCounter, 1U);
  EXPECT_EQ(stats.frameTime, 0);
  EXPECT_EQ(context->frameTime(), 0);
  EXPECT_EQ(stats.drawOpCount, context->drawOps().size());
  EXPECT_EQ(stats.drawOpCount, 3U);  // viewport and two draws
  // The full-screen quad's 80 bytes count towards the 2D total, plus four vertices of 20 bytes for
  // the shape. The 3D and glyph buffers hold no such quad and start at zero.
  EXPECT_EQ(stats.vertexBytes2D, 80U + 4U * 20U);
  EXPECT_EQ(stats.vertexBytes3D, 3U * 24U);
  EXPECT_EQ(stats.vertexBytesGlyph, 0U);
  EXPECT_EQ(stats.vertexCapacity2D, 262144U);
  EXPECT_EQ(stats.vertexCapacity3D, 262144U);
  EXPECT_EQ(stats.vertexCapacityGlyph, 262144U);
  EXPECT_LE(stats.frameBeginTime, stats.frameEndTime);
  EXPECT_GE(stats.recordTime, 0);

  context->beginFrame();
  context->endFrame();
  stats = context->frameStats();
  // The frame time is 0 for the first frame and positive once there is an earlier frame to measure
  // from. The empty frame still holds one operation, the viewport recorded at its start.
  EXPECT_EQ(stats.frameCounter, 2U);
  EXPECT_GT(stats.frameTime, 0);
  EXPECT_EQ(stats.drawOpCount, 1U);
  // endFrame outside a frame changes nothing.
  context->endFrame();
  EXPECT_EQ(context->frameStats().frameEndTime, stats.frameEndTime);
}

TEST_F(SDLRenderContextTest, ReleasedContextsRecordNothingAndInitialiseAgain) {
  EXPECT_TRUE(context->isValid());
  context->release();
  EXPECT_FALSE(context->isValid());
  // A released context does not open a frame, so later draws fail with the usual "Not in frame"
  // error and need no separate check by the caller.
  context->beginFrame();
  EXPECT_FALSE(context->inFrame());
  EXPECT_EQ(context->drawMesh(shape, TextureRef{}).error().message(), "Not in frame");
  ASSERT_TRUE(context->initialize(nullptr));
  EXPECT_TRUE(context->isValid());
  // Initialising again puts the full-screen quad back at the start of the new 2D buffer. The next
  // mesh lands at byte 80, right after its four vertices.
  EXPECT_EQ(context->quadRange(), (BufferRange{0, 0, 6}));
  context->beginFrame();
  ASSERT_TRUE(context->drawMesh(shape, TextureRef{}));
  EXPECT_EQ(last<DrawMeshOp>().bufferRange.vertexOffset, 80U);
  context->endFrame();
  EXPECT_TRUE(context->renderFrame());
}

TEST_F(SDLRenderContextTest, HandlesReservedWhileRecordingGoBackWithTheContext) {
  const std::size_t before = backend->debugInfo().textures.size();
  context->beginFrame();
  ASSERT_TRUE(context->pushLayer());
  // Layer 2 is current and is drawn into itself, which brings in the scratch layer. That makes
  // three textures although no frame has been rendered yet.
  ASSERT_TRUE(context->drawMesh(shape, *context->layerTexture({2})));
  context->endFrame();
  EXPECT_EQ(backend->debugInfo().textures.size(), before + 3);  // layers 1 and 2, the scratch layer
  // Destroying the context hands its textures back, and the count is compared after the back end
  // has processed its pending releases.
  owned.reset();
  backend->releasePendingResources();
  EXPECT_EQ(backend->debugInfo().textures.size(), before);
}

TEST_F(SDLRenderContextTest, AWindowIsClaimedAndGivenBack) {
  SDL_Window* window = SDL_CreateWindow("render context", 320, 240, 0);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  auto made = backend->createRenderContext(window);
  ASSERT_TRUE(made) << made.error().message();
  auto& windowed = dynamic_cast<SDLRenderContext&>(**made);
  EXPECT_TRUE(windowed.isValid());
  EXPECT_EQ(windowed.window(), window);
  // Vertical sync is the fallback because SDL guarantees it for a claimed window, while mailbox
  // mode depends on the system.
  const SDL_GPUPresentMode expected =
      SDL_WindowSupportsGPUPresentMode(backend->device(), window, SDL_GPU_PRESENTMODE_MAILBOX)
          ? SDL_GPU_PRESENTMODE_MAILBOX
          : SDL_GPU_PRESENTMODE_VSYNC;
  EXPECT_EQ(windowed.presentMode(), expected);
  EXPECT_EQ(SDL_GetGPUSwapchainTextureFormat(backend->device(), window) != SDL_GPU_TEXTUREFORMAT_INVALID, true);

  int width = 0;
  int height = 0;
  ASSERT_TRUE(SDL_GetWindowSizeInPixels(window, &width, &height));
  windowed.setContentScale(2);
  windowed.beginFrame();
  // No pixel size was set by hand: `beginFrame` takes it from the window. The size is read from
  // SDL because it may differ from the requested 320 x 240 on a high-density display.
  EXPECT_EQ(windowed.pixelSize(), (Vector2<int>{width, height}));
  EXPECT_EQ(windowed.logicalSize(), (Vector2<float>{static_cast<float>(width) / 2, static_cast<float>(height) / 2}));
  windowed.endFrame();

  windowed.release();
  EXPECT_FALSE(windowed.isValid());
  EXPECT_EQ(windowed.window(), nullptr);
  // Given back: the device can claim it again.
  ASSERT_TRUE(SDL_ClaimWindowForGPUDevice(backend->device(), window)) << SDL_GetError();
  // The claim made for the check is undone before the context and then the window are destroyed.
  // `windowed` refers into the object that `made` owns, so it must not be used after the reset.
  SDL_ReleaseWindowFromGPUDevice(backend->device(), window);
  made->reset();
  SDL_DestroyWindow(window);
}

}  // namespace
}  // namespace fyrne::gfx
