/*
 * Shows an SVG picture, from a file or from inline markup, as one textured quad that is rastered
 * at the pixel size it takes on screen. A changed prop sets a flag, and the next update with that
 * flag reloads the source or rereads the fit and colour; measure reports the natural size found by
 * the load, and draw picks the raster size. Inline markup gets a canvas and texture owned by the
 * element's state. A file's canvas and its textures live in resource storage, where elements
 * showing the same file share them. Dispatched events run listeners that may destroy the element,
 * so validity is tested again after them.
 */
#include "fyrne/gui/elements/SvgElement.h"

#include <fyrne/Assert.h>
#include <fyrne/Path.h>
#include <fyrne/RedactedUrl.h>
#include <fyrne/ResourceManager.h>
#include <fyrne/Storage.h>
#include <fyrne/SystemContext.h>
#include <fyrne/TypeDb.h>
#include <fyrne/core/TextData.h>
#include <fyrne/debug/ProfilerUtil.h>
#include <fyrne/gfx/Matrix4.h>
#include <fyrne/gfx/RenderBackend.h>
#include <fyrne/gfx/RenderContext.h>
#include <fyrne/gfx/SvgPicture.h>
#include <fyrne/gfx/TvgCanvas.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/gui/events/ResourceLoadErrorEvent.h>
#include <fyrne/gui/events/ResourceLoadedEvent.h>
#include <fyrne/gui/events/ResourceUnloadedEvent.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "fyrne/gui/ImageCalc.h"
#include "images/PictureProps.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"
#include "fyrne/gui/ElementPrototype.h"

namespace fyrne::gui {

namespace {

using detail::ElementImpl;
using detail::kProp;

// Two triangles sharing the diagonal from corner 0 to corner 2. They rely on draw filling the
// corners in order around the rectangle: start, right, opposite, below.
constexpr std::uint32_t kQuadIndices[] = {0, 1, 2, 0, 2, 3};

void onSourceChanged(Element element, PropId) {
  ElementImpl::invalidateRenderer(element, SvgElement::kSourceChanged, false);
}
void onFitChanged(Element element, PropId) { ElementImpl::invalidateRenderer(element, SvgElement::kFitChanged, false); }

// Renderer create: each handler is in each list once.
void initSvg(const ElementPrototype& prototype, gfx::RenderContext*) {
  for (PropId id : {kProp<"path">, kProp<"text">}) {
    auto handlers = prototype.propChangedHandlers(id);
    handlers.disconnect<&onSourceChanged>();
    handlers.connect<&onSourceChanged>();
  }
  // Colour belongs with the fit props because it is applied when the quad is drawn. Changing it
  // needs neither a reload nor a new raster.
  for (PropId id : {kProp<"objectFit">, kProp<"objectPositionX">, kProp<"objectPositionY">, kProp<"color">}) {
    auto handlers = prototype.propChangedHandlers(id);
    handlers.disconnect<&onFitChanged>();
    handlers.connect<&onFitChanged>();
  }
}

// Renderer destroy.
void releaseSvg(Element element, gfx::RenderContext*) {
  if (SvgState* state = ElementImpl::getState<SvgState>(element)) {
    state->release();
  }
}

// Names the file in error messages in its redacted form. A missing or empty path becomes
// "INVALID", so a message can be built from any handle.
std::string pathText(const ResourceHandle& resource) {
  const Path* path = resource.path();
  return path != nullptr && !path->empty() ? redactedPath(*path) : std::string("INVALID");
}

// The picture's size in whole points; a picture the canvas could not raster has none.
gfx::Vector2<float> roundedUp(gfx::Vector2<float> size) { return {std::ceil(size.x), std::ceil(size.y)}; }

std::shared_ptr<gfx::TvgCanvas> makeCanvas(gfx::SvgPicture picture) {
  FYRNE_ASSERT(debug::ProfilerUtil::isMainThread(), "debug::ProfilerUtil::isMainThread()");
  auto canvas = std::make_shared<gfx::TvgCanvas>();
  canvas->markContentChanged();
  canvas->addPicture(std::move(picture));
  return canvas;
}

// Reads "viewBox" only here, so it has no effect on pictures that come from a file. On failure the
// state stays as release left it, without canvas or size.
Result<Nothing> loadMarkup(Element element, SvgState& state, std::string_view text) {
  const std::string viewBox =
      detail::propOrDefault(element, kProp<"viewBox">).tryConvert<std::string>().value_or(std::string());
  Result<gfx::SvgPicture> picture = gfx::SvgPicture::load(SvgElement::wrapMarkup(text, viewBox));
  if (!picture) {
    return Error("Failed to load svg data from inline text");
  }
  // The size has to be read before the picture is moved into the canvas on the next line.
  state.naturalSize = roundedUp(picture->size());
  state.canvas = makeCanvas(std::move(*picture));
  element.invalidateLayout();
  return Nothing{};
}

// Reuses the parsed canvas if the resource already has one, otherwise parses the text and stores
// the result for later users. Either way the element copies only the size and leaves its own
// canvas empty, which is how draw knows to take the file route.
Result<Nothing> takeFromResource(Element element, SvgState& state) {
  const ResourceHandle& resource = state.resource;
  if (resource.isStorageAlive()) {
    if (auto shared = resource.storage()->get<SharedSvgCanvas>(resource.entity())) {
      state.naturalSize = (*shared)->size;
      element.invalidateLayout();
      return Nothing{};
    }
  }
  // A successful result also proves that the storage is alive, so the code below may use it
  // without asking again.
  Result<ComponentData<core::TextData>> text =
      resource.isStorageAlive() ? resource.storage()->get<core::TextData>(resource.entity())
                                : Result<ComponentData<core::TextData>>(Error("Storage was destroyed"));
  if (!text || text->value() == nullptr) {
    return Error("Failed to get svg text data from resource \"{}\"", pathText(resource));
  }
  Result<gfx::SvgPicture> picture = gfx::SvgPicture::load((*text)->content);
  if (!picture) {
    return Error("Failed to load svg data from resource  \"{}\"", pathText(resource));
  }
  state.naturalSize = roundedUp(picture->size());
  // The canvas is attached to the resource's entity, not to the element. The natural size goes
  // with it, so the next element can lay out without parsing.
  auto assigned = resource.storage()->assignOrUpdate<SharedSvgCanvas>(
      resource.entity(), SharedSvgCanvas{makeCanvas(std::move(*picture)), state.naturalSize});
  FYRNE_ASSERT(assigned.hasValue(), "assignRes");
  element.invalidateLayout();
  return Nothing{};
}

void report(Element element, const Result<Nothing>& outcome) {
  if (!element.isValid()) {
    return;
  }
  if (outcome) {
    element.dispatchEvent(events::ResourceLoadedEvent{});
  } else {
    element.dispatchEvent(events::ResourceLoadErrorEvent{{}, outcome.error()});
  }
}

// Replaces the current source. A non-empty "path" wins over "text"; with neither, the element ends
// up with no picture and zero size. A file already in storage is taken at once, otherwise the load
// finishes later in the callback.
void takeSource(Element element, SvgState& state, gfx::RenderContext* context, ResourceManager* resources) {
  const std::optional<Path> path = detail::propOrDefault(element, kProp<"path">).tryConvert<Path>();
  // Unloading is reported only if a texture had been made, so a source that was never rastered
  // goes without the event. It must come before release, which clears the texture this test reads.
  if (state.texture.value != 0) {
    element.dispatchEvent(events::ResourceUnloadedEvent{});
    if (!element.isValid()) {
      return;
    }
  }
  // Also cancels a load still running for the previous source, before a new one can start.
  state.release();
  if (context != nullptr) {
    state.backend = context->backend().weak_from_this();
  }
  if (!path || path->empty()) {
    // No file: the markup of "text", if any.
    const std::optional<std::string> text = element.getProp(kProp<"text">).tryConvert<std::string>();
    if (text && !text->empty()) {
      report(element, loadMarkup(element, state, *text));
    } else {
      // The size has just dropped to zero, so the space held by the old picture must be given up.
      element.invalidateLayout();
    }
    return;
  }
  FYRNE_ASSERT(resources != nullptr, "resources != nullptr");
  state.resource = resources->acquire(*path);
  // Either component is enough: text can be parsed now, and a shared canvas needs no text.
  if (state.resource.has<core::TextData>() || state.resource.has<SharedSvgCanvas>()) {
    report(element, takeFromResource(element, state));
    return;
  }
  state.loadHandle.emplace(resources->loadAsync(*path, TypeSet{typeInfo<core::TextData>().id}, "txt"));
  // Captures the element rather than the state, and looks the state up when the result arrives,
  // since it may be gone by then.
  state.loadHandle->onResult([element](const Result<ResourceHandle>& result) {
    SvgState* current = ElementImpl::getState<SvgState>(element);
    if (current == nullptr) {
      return;
    }
    if (!result) {
      report(element, result.error());
      return;
    }
    current->resource = *result;
    report(element, takeFromResource(element, *current));
  });
}

// The raster's pixel size for a scale: rounded half away from zero, then both sides scaled by
// one factor so that neither exceeds the back end's largest texture.
gfx::Vector2<int> rasterPixels(gfx::Vector2<float> natural, gfx::Vector2<float> scale, int maxSide) {
  // NaN and negative products become 0, and huge ones stop at 1e9, so the later casts to int stay
  // in range.
  const auto side = [](float product) {
    const double rounded = std::round(static_cast<double>(product));
    return rounded > 0.0 && rounded < 1e9 ? rounded : (rounded >= 1e9 ? 1e9 : 0.0);
  };
  double width = side(scale.x * natural.x);
  double height = side(scale.y * natural.y);
  const double longer = std::max(width, height);
  // For example, 100 x 50 at scale 50 wants 5000 x 2500; with a limit of 4096 the factor is
  // 0.8192, giving 4096 x 2048. The lower bound of 1 keeps a very thin side from rounding away:
  // 10000 x 1 becomes 4096 x 1.
  if (longer > maxSide) {
    const double factor = static_cast<double>(maxSide) / longer;
    width = std::clamp(std::round(width * factor), 1.0, static_cast<double>(maxSide));
    height = std::clamp(std::round(height * factor), 1.0, static_cast<double>(maxSide));
  }
  return {static_cast<int>(width), static_cast<int>(height)};
}

// The cast loses nothing for natural sizes, which were rounded up to whole numbers when loaded.
gfx::Vector2<int> wholePixels(gfx::Vector2<float> size) { return {static_cast<int>(size.x), static_cast<int>(size.y)}; }

// The scale that fills the rounded raster exactly. A natural side of 24 at scale 1.3 gives 31.2,
// rounded to 31 pixels, so the factor is 31/24, about 1.292, instead of 1.3.
gfx::Vector2<float> exactFactors(gfx::Vector2<int> pixels, gfx::Vector2<float> natural) {
  return {static_cast<float>(pixels.x) / natural.x, static_cast<float>(pixels.y) / natural.y};
}

// Rasters inline markup, doing nothing if the texture already has the wanted pixel size. The state
// owns the result through canvasTexture, the only texture that release destroys; texture is just
// the copy that draw uses.
bool rasterOwnCanvas(SvgState& state, gfx::RenderBackend& backend, gfx::Vector2<float> scale) {
  if (!state.canvas) {
    return false;
  }
  const gfx::Vector2<int> pixels = rasterPixels(state.naturalSize, scale, backend.maxTextureSide());
  const gfx::Vector2<float> asFloat{static_cast<float>(pixels.x), static_cast<float>(pixels.y)};
  if (asFloat == state.rasterSize && state.texture.value != 0 && state.canvasTexture.value != 0) {
    return true;
  }
  // Cleared before rendering, so a failed render leaves nothing to draw and the next draw tries
  // again.
  state.rasterSize = {};
  state.texture = {};
  state.backend = backend.weak_from_this();
  state.canvasTexture = state.canvas->render(backend, state.canvasTexture, wholePixels(state.naturalSize),
                                             exactFactors(pixels, state.naturalSize));
  if (state.canvasTexture.value != 0) {
    state.texture = state.canvasTexture;
    state.rasterSize = asFloat;
  }
  return state.texture.value != 0;
}

// Rasters a file's picture, with one stored texture for each pixel size. Elements showing the same
// file at the same size share it, so it is never put in canvasTexture, where release would destroy
// it under the others.
bool rasterFile(SvgState& state, gfx::RenderBackend& backend, ResourceManager& resources, gfx::Vector2<float> scale) {
  if (!state.resource.isStorageAlive() || state.resource.path() == nullptr) {
    return false;
  }
  const gfx::Vector2<int> pixels = rasterPixels(state.naturalSize, scale, backend.maxTextureSide());
  const gfx::Vector2<float> asFloat{static_cast<float>(pixels.x), static_cast<float>(pixels.y)};
  // The remembered texture counts only while its entity is still in storage; otherwise it is
  // looked up or rendered again.
  if (asFloat == state.rasterSize && state.texture.value != 0 && state.textureResource.isStorageAlive() &&
      state.textureResource.storage()->contains(state.textureResource.entity())) {
    return true;
  }
  state.texture = {};
  state.textureResource = {};
  state.rasterSize = {};
  if (pixels.x < 1 || pixels.y < 1) {
    return false;
  }
  // The pixel size becomes part of the resource path: a 24 x 24 picture at scale 2 gets the suffix
  // "@48x48".
  const Path texturePath = state.resource.path()->append(fmt::format("@{}x{}", pixels.x, pixels.y));
  state.textureResource = resources.acquire(texturePath);
  Storage* storage = state.resource.storage();
  if (auto shared = storage->get<gfx::TextureRef>(state.textureResource.entity())) {
    state.texture = *shared->value();
    state.rasterSize = asFloat;
    return state.texture.value != 0;
  }
  auto canvas = storage->get<SharedSvgCanvas>(state.resource.entity());
  if (!canvas || !(*canvas)->canvas) {
    return false;
  }
  // Passes an empty texture, unlike the inline route, because textures of other sizes may still be
  // in use by other elements.
  const gfx::TextureRef texture = (*canvas)->canvas->render(backend, gfx::TextureRef{}, wholePixels(state.naturalSize),
                                                            exactFactors(pixels, state.naturalSize));
  // Only a successful raster is stored, so a failure is tried again at the next draw.
  if (texture.value != 0) {
    (void)storage->assignOrUpdate<gfx::TextureRef>(state.textureResource.entity(), texture);
    state.texture = texture;
    state.rasterSize = asFloat;
  }
  return state.texture.value != 0;
}

// The largest length of the first three rows of the transform: the device scale it applies.
float transformScale(const gfx::Matrix4& m) {
  // Rows with lengths 2, 3 and 1 give 3, which draw then applies to both axes. The fourth column
  // is left out, so an offset held there does not change the raster size.
  float largest = 0.0f;
  for (int row = 0; row < 3; ++row) {
    const auto at = [&m, row](int column) { return m.elements[static_cast<std::size_t>(row * 4 + column)]; };
    const float x = at(0);
    const float y = at(1);
    const float z = at(2);
    largest = std::max(largest, std::sqrt(x * x + y * y + z * z));
  }
  return largest;
}

}  // namespace

SvgState::~SvgState() { release(); }

// Returns the state to having no source, and may be called repeatedly. Shared resources are only
// let go by dropping their handles, while the element's own texture is destroyed explicitly,
// provided its back end still exists.
void SvgState::release() {
  canvas.reset();
  if (loadHandle) {
    loadHandle->cancel();
    loadHandle.reset();
  }
  resource = {};
  textureResource = {};
  if (canvasTexture.value != 0) {
    if (auto live = backend.lock()) {
      live->destroyTexture(canvasTexture);
    }
    canvasTexture = {};
  }
  rasterSize = {};
  texture = {};
  naturalSize = {};
}

void SvgElement::create(const ElementPrototype& prototype, detail::GuiEntity) {
  prototype.setDefaultSlot(Element{});
  prototype.setRenderer(svgRenderer());
  ElementPrototype::Layouter layouter;
  layouter.measure = &SvgElement::measure;
  prototype.setLayouter(layouter);
}

void SvgElement::registerTypes(TypeDb& db) { db.registerAnonymousType<SharedSvgCanvas>(); }

ElementPrototype::Renderer SvgElement::svgRenderer() {
  ElementPrototype::Renderer renderer;
  renderer.create = &initSvg;
  renderer.destroy = &releaseSvg;
  renderer.updateState = &SvgElement::update;
  renderer.draw = &SvgElement::draw;
  return renderer;
}

// Makes a fragment loadable by putting it inside an svg root with the given view box. Text that
// already begins with an svg tag is returned unchanged, and the view box is then ignored.
std::string SvgElement::wrapMarkup(std::string_view markup, std::string_view viewBox) {
  if (markup.starts_with("<svg")) {
    return std::string(markup);
  }
  // The view box is an attribute value: a quote in it must not end the attribute.
  std::string escaped;
  for (char c : viewBox) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return fmt::format("<svg viewBox=\"{}\">{}</svg>", escaped, markup);
}

// Without a state or a loaded picture the natural size passed on is 0 x 0. Each successful load
// invalidates the layout so that the real size gets measured.
std::optional<gfx::Vector2<float>> SvgElement::measure(Element element, std::optional<float> width, bool widthExact,
                                                       std::optional<float> height, bool heightExact) {
  gfx::Vector2<float> natural{};
  if (const SvgState* state = ElementImpl::getState<SvgState>(element)) {
    natural = state->naturalSize;
  }
  return detail::measureImage(natural, width, widthExact, height, heightExact);
}

void SvgElement::update(Element element, std::uint32_t flags, gfx::RenderContext* context, ResourceManager* resources) {
  SvgState& state = ElementImpl::getOrCreateState<SvgState>(element);
  if ((flags & kSourceChanged) != 0) {
    takeSource(element, state, context, resources);
    if (!element.isValid()) {
      return;
    }
  }
  // The values are kept in the state so that draw need not read props.
  if ((flags & kFitChanged) != 0) {
    const detail::PictureProps props = detail::readPictureProps(element);
    state.fit = props.fit;
    state.positionX = props.positionX;
    state.positionY = props.positionY;
    state.color = props.color;
  }
}

void SvgElement::draw(Element element, gfx::Vector2<float> size, gfx::Rect<float>, gfx::RenderContext* context) {
  SvgState* state = ElementImpl::getState<SvgState>(element);
  // A handle may be live before its text has loaded. The natural size is then still zero, so the
  // raster size comes out as zero and rasterFile declines.
  if (state == nullptr || (!state->canvas && !state->resource.isStorageAlive())) {
    return;
  }
  const detail::ImageFitResult fit =
      detail::calcImageFit(state->fit, state->positionX, state->positionY, size, state->naturalSize);
  // Rasters for real pixels, so the picture stays sharp when enlarged: a 24-point side with fit
  // scale 1.5, transform 2 and content scale 1 becomes 72 pixels.
  const float device = transformScale(context->currentTransform()) * context->contentScale();
  const gfx::Vector2<float> scale{fit.scale.x * device, fit.scale.y * device};
  gfx::RenderBackend& backend = context->backend();
  bool ready = false;
  if (state->canvas) {
    ready = rasterOwnCanvas(*state, backend, scale);
  } else {
    const auto* system = element.registry()->ctx().find<SystemContext>();
    ResourceManager* resources = system != nullptr ? system->resources : nullptr;
    FYRNE_ASSERT(resources != nullptr, "resources != nullptr");
    ready = rasterFile(*state, backend, *resources, scale);
  }
  if (!ready) {
    return;
  }
  context->setColor(state->color);
  const gfx::Vector2<float> a = fit.position;
  const gfx::Vector2<float> b{fit.position.x + fit.size.x, fit.position.y + fit.size.y};
  // The quad takes its size from the fit, not from the texture, so rounding or limiting the raster
  // changes sharpness but not the place on screen.
  state->quad[0].position = a;
  state->quad[1].position = {b.x, a.y};
  state->quad[2].position = b;
  state->quad[3].position = {a.x, b.y};
  (void)context->drawMesh({state->quad.data(), state->quad.size(), kQuadIndices, 6}, state->texture);
}

}  // namespace fyrne::gui
