/*
 * Makes SDL windows, each paired with a render context, and serves the GUI's clipboard, mouse
 * cursors, application metadata and SDL log output. createWindow() and createChildWindow() both
 * end in adoptWindow(), which gets the context from the render backend and hands window and
 * context to an SDLNativeWindow. setRenderBackend() must therefore have supplied a backend before
 * the first window is made. Cursors are created at first use, kept in m_cursors and destroyed with
 * this object. Metadata is checked as a whole before any of it is published.
 */
#include "fyrne/gui/backend/SDLGuiBackend.h"

#include <SDL3/SDL_clipboard.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_video.h>
#include <spdlog/spdlog.h>

#include <utility>

#include "fyrne/AppMetadata.h"
#include "fyrne/Attributes.h"
#include "fyrne/Logger.h"
#include "fyrne/Path.h"
#include "fyrne/TypeDb.h"
#include "fyrne/gfx/RenderBackend.h"
#include "fyrne/gfx/RenderContext.h"
#include "fyrne/gui/backend/SDLNativeWindow.h"
#include "backend/X11ClipboardRequests.h"

namespace fyrne::gui::backend {
namespace {

// One entry of the application's metadata: its key, SDL's property and the name the messages
// use.
struct MetadataEntry {
  std::uint32_t key;
  const char* property;
  const char* missing;  // the message when the entry is missing or empty
  const char* label;    // in "SDL_SetAppMetadataProperty failed (label)"
};

// In the order the entries are checked.
constexpr MetadataEntry kName{
    kAppNameString, SDL_PROP_APP_METADATA_NAME_STRING,
    "App name is not defined in meta data. Make sure to set kAppNameString in your App module bind function", "name"};
constexpr MetadataEntry kVersion{
    kAppVersionString, SDL_PROP_APP_METADATA_VERSION_STRING,
    "App version is not defined in meta data. Make sure to set kAppVersionString in your App module bind function",
    "version"};
constexpr MetadataEntry kIdentifier{
    kAppBundleString, SDL_PROP_APP_METADATA_IDENTIFIER_STRING,
    "App identifier is not defined in meta data. Make sure to set kAppBundleString in your App module bind function",
    "identifier"};
constexpr MetadataEntry kCreator{
    kAppCreatorString, SDL_PROP_APP_METADATA_CREATOR_STRING,
    "App creator is not defined in meta data. Make sure to set kAppCreatorString in your App module bind function",
    "creator"};
constexpr MetadataEntry kCopyright{
    kAppCopyrightString, SDL_PROP_APP_METADATA_COPYRIGHT_STRING,
    "App copyright is not defined in meta data. Make sure to set kAppCopyrightString in your App module bind "
    "function",
    "copyright"};
constexpr MetadataEntry kUrl{
    kAppUrlString, SDL_PROP_APP_METADATA_URL_STRING,
    "App URL is not defined in meta data. Make sure to set kAppUrlString in your App module bind function", "url"};

// An absent key and a value that does not convert to a string both give empty text, so
// setAppMetadata() needs a single empty() test for the two cases.
std::string metadataText(const Attributes& metadata, std::uint32_t key) {
  const std::optional<Any> value = metadata.get(key);
  if (!value) {
    return {};
  }
  return value->tryConvert<std::string>().value_or(std::string());
}

spdlog::level::level_enum sdlLogLevel(SDL_LogPriority priority) {
  switch (priority) {
    case SDL_LOG_PRIORITY_INFO:
      return spdlog::level::info;
    case SDL_LOG_PRIORITY_WARN:
      return spdlog::level::warn;
    case SDL_LOG_PRIORITY_ERROR:
      return spdlog::level::err;
    case SDL_LOG_PRIORITY_CRITICAL:
      return spdlog::level::critical;
    default:  // debug, and trace, verbose or anything SDL adds
      return spdlog::level::debug;
  }
}

}  // namespace

SDLGuiBackend::~SDLGuiBackend() {
  // A slot stays null until setMouseCursor() fills it, so only cursors that were really made are
  // destroyed.
  for (SDL_Cursor* cursor : m_cursors) {
    if (cursor != nullptr) {
      SDL_DestroyCursor(cursor);
    }
  }
}

void SDLGuiBackend::setRenderBackend(std::shared_ptr<gfx::RenderBackend> renderBackend) {
  // Only later windows use the new backend; contexts already handed to windows stay as they are.
  m_renderBackend = std::move(renderBackend);
}

Result<std::shared_ptr<NativeWindow>> SDLGuiBackend::createWindow(const std::string& name, const WindowOptions& options) {
  // SDL reads the property set during creation only, so it is destroyed straight after the window
  // call, whether that succeeded or not.
  const SDL_PropertiesID properties = SDL_CreateProperties();
  SDL_SetBooleanProperty(properties, SDL_PROP_WINDOW_CREATE_FOCUSABLE_BOOLEAN, true);
  SDL_SetNumberProperty(properties, SDL_PROP_WINDOW_CREATE_WIDTH_NUMBER, options.size.x);
  SDL_SetNumberProperty(properties, SDL_PROP_WINDOW_CREATE_HEIGHT_NUMBER, options.size.y);
  SDL_SetStringProperty(properties, SDL_PROP_WINDOW_CREATE_TITLE_STRING, name.c_str());
  SDL_SetBooleanProperty(properties, SDL_PROP_WINDOW_CREATE_HIGH_PIXEL_DENSITY_BOOLEAN, true);
  SDL_SetBooleanProperty(properties, SDL_PROP_WINDOW_CREATE_RESIZABLE_BOOLEAN, options.resizable);
  // Without a position both properties stay unset and SDL places the window by its own default.
  if (options.position) {
    SDL_SetNumberProperty(properties, SDL_PROP_WINDOW_CREATE_X_NUMBER, options.position->x);
    SDL_SetNumberProperty(properties, SDL_PROP_WINDOW_CREATE_Y_NUMBER, options.position->y);
  }
  SDL_Window* window = SDL_CreateWindowWithProperties(properties);
  SDL_DestroyProperties(properties);
  if (window == nullptr) {
    return Error("SDL_CreateWindow failed {}", SDL_GetError());
  }
  // One non-zero component is enough to set the limit, as SDL takes 0 for no limit in that
  // direction: a minSize of (400, 0) bounds the width and leaves the height free. The maximum
  // works the same way.
  if (options.minSize.x != 0 || options.minSize.y != 0) {
    SDL_SetWindowMinimumSize(window, options.minSize.x, options.minSize.y);
  }
  if (options.maxSize.x != 0 || options.maxSize.y != 0) {
    SDL_SetWindowMaximumSize(window, options.maxSize.x, options.maxSize.y);
  }
  // Adaptive vsync is only a wish: the result is dropped, and a refusal does not fail the window's
  // creation.
  static_cast<void>(SDL_SetWindowSurfaceVSync(window, SDL_WINDOW_SURFACE_VSYNC_ADAPTIVE));
  return adoptWindow(window);
}

Result<std::shared_ptr<NativeWindow>> SDLGuiBackend::createChildWindow(const NativeWindow& parent, gfx::Rect<int> rect) {
  // The parent is found again by its SDL id, so a parent whose id SDL does not know ends in an
  // error.
  SDL_Window* parentWindow = SDL_GetWindowFromID(parent.windowId());
  if (parentWindow == nullptr) {
    return Error("Parent window is null");
  }
  // The position is an offset from the parent's origin, in window coordinates. SDL demands either
  // the tooltip or the popup menu flag here, and a tooltip would receive no input.
  SDL_Window* window = SDL_CreatePopupWindow(parentWindow, rect.xy.x, rect.xy.y, rect.wh.x, rect.wh.y,
                                             SDL_WINDOW_POPUP_MENU | SDL_WINDOW_HIGH_PIXEL_DENSITY);
  if (window == nullptr) {
    return Error("SDL_CreateWindow failed {}", SDL_GetError());
  }
  return adoptWindow(window);
}

// Takes the window over from the caller in both outcomes: it ends up owned by the SDLNativeWindow
// or is destroyed along with the error, so callers must not use the pointer afterwards.
Result<std::shared_ptr<NativeWindow>> SDLGuiBackend::adoptWindow(SDL_Window* window) {
  Result<std::unique_ptr<gfx::RenderContext>> context = m_renderBackend->createRenderContext(window);
  if (!context) {
    // Nobody else holds the window: left open it would stay on screen for good.
    SDL_DestroyWindow(window);
    return Error("Failed to create render context for SDL window: {}", context.error().message());
  }
  return std::shared_ptr<NativeWindow>(std::make_shared<SDLNativeWindow>(window, std::move(*context)));
}

bool SDLGuiBackend::setClipboardText(const std::string& text) {
  // Under X11 the clipboard's owner answers other programs' requests itself, so this has to
  // precede the call that makes SDL the owner.
  tolerateVanishedClipboardRequestors();
  return SDL_SetClipboardText(text.c_str());
}

std::optional<std::string> SDLGuiBackend::clipboardText() {
  // Only a clipboard without text gives nullopt; if the read after this test fails, the result is
  // an empty string.
  if (!SDL_HasClipboardText()) {
    return std::nullopt;
  }
  // SDL returns a buffer that the caller must free, hence the copy before SDL_free(), which
  // accepts null.
  char* text = SDL_GetClipboardText();
  std::string copy = text != nullptr ? text : "";
  SDL_free(text);
  return copy;
}

bool SDLGuiBackend::setMouseCursor(MouseCursor cursor) {
  // Values 1 to 19 are SDL's system cursor ids; anything else shows the default arrow.
  auto id = static_cast<std::size_t>(cursor);
  // The unsigned cast would turn a negative value into a huge one, so this one comparison bounds
  // the index at both ends.
  if (id >= m_cursors.size()) {
    id = 0;
  }
  if (m_cursors[id] == nullptr) {
    m_cursors[id] = SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(id));
    // After a failure the slot is still null, so the next request for the same cursor tries again.
    if (m_cursors[id] == nullptr) {
      return false;
    }
  }
  return SDL_SetCursor(m_cursors[id]);
}

Result<Nothing> SDLGuiBackend::setAppMetadata(const Attributes& metadata) {
  const std::string name = metadataText(metadata, kName.key);
  const std::string version = metadataText(metadata, kVersion.key);
  const std::string identifier = metadataText(metadata, kIdentifier.key);
  const std::string creator = metadataText(metadata, kCreator.key);
  const std::string copyright = metadataText(metadata, kCopyright.key);
  const std::string url = metadataText(metadata, kUrl.key);
  const std::pair<const MetadataEntry*, const std::string*> checked[] = {
      {&kName, &name},           {&kVersion, &version},     {&kIdentifier, &identifier},
      {&kCreator, &creator},     {&kCopyright, &copyright}, {&kUrl, &url}};
  // Stops at the first empty entry, before SDL or the type database has been changed.
  for (const auto& [entry, text] : checked) {
    if (text->empty()) {
      return Error(std::string(entry->missing));
    }
  }

  // The pair names the per-user settings folder, so it must be a relative path on every platform
  // (a colon would make the creator a device).
  const std::string folder = creator + "/" + name;
  // The last comparison refuses a pair that Path stores differently from how it was written.
  // Creator "Studio" and name "Paint" give "Studio/Paint", which must come back unchanged.
  const Path path(folder);
  if (!path.valid() || !path.isRelative() || path.hasDevice() || !path.checkPortable() || path.text() != folder) {
    return Error("\"[App Creator]/[App Name]\" must form a portable relative path");
  }

  const std::pair<const MetadataEntry*, const std::string*> published[] = {
      {&kIdentifier, &identifier}, {&kCreator, &creator}, {&kCopyright, &copyright},
      {&kUrl, &url},               {&kName, &name},       {&kVersion, &version}};
  // SDL takes the properties one at a time: an error here leaves those already set in place and
  // the type database untouched.
  for (const auto& [entry, text] : published) {
    if (!SDL_SetAppMetadataProperty(entry->property, text->c_str())) {
      return Error("SDL_SetAppMetadataProperty failed ({}): {}", entry->label, SDL_GetError());
    }
  }

  // Reached only when SDL has accepted every property. The texts are stored under the same keys
  // they were read from.
  Attributes& root = TypeDb::instance().mutableMetaData();
  for (const auto& [entry, text] : {std::pair{&kName, &name}, std::pair{&kCopyright, &copyright},
                                    std::pair{&kVersion, &version}, std::pair{&kIdentifier, &identifier},
                                    std::pair{&kCreator, &creator}, std::pair{&kUrl, &url}}) {
    root.set(entry->key, Any(*text));
  }
  return Nothing{};
}

void SDLGuiBackend::forwardSdlLog(void*, int, SDL_LogPriority priority, const char* message) {
  if (message == nullptr) {
    return;
  }
  // A function-local static: made once, also when SDL logs from several threads at once.
  static const std::shared_ptr<spdlog::logger> logger = getLogger("gui.backend.sdl");
  // The message is passed as an argument, not as the format, so braces in SDL's text are printed
  // and not interpreted.
  logger->log(sdlLogLevel(priority), "{}", message);
}

}  // namespace fyrne::gui::backend
