/*
 * Brings up the main window in two stages: initialize loads the font and keeps its handle, then
 * start opens the window, connects the listeners and fills the document. Initialize has to come
 * first so that this font is the first one loaded. Styles and content are both read as text
 * resources and passed to the GUI loaders, styles before content. Errors return to the caller as
 * results, while a missing module or context pointer is an assertion.
 */
#include "app/GuiController.h"

#include <spdlog/logger.h>

#include <string>
#include <utility>

#include "fyrne/Assert.h"
#include "fyrne/EventManager.h"
#include "fyrne/ModuleMap.h"
#include "fyrne/ResourceManager.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/core/ResourceText.h"
#include "fyrne/core/TextData.h"
#include "fyrne/gfx/FontRef.h"
#include "fyrne/gui/DocumentLoading.h"
#include "fyrne/gui/GuiModule.h"
#include "fyrne/gui/NativeWindow.h"
#include "fyrne/gui/WindowOptions.h"

namespace qeth::app {

GuiController::GuiController(const fyrne::SystemContext& context, std::shared_ptr<spdlog::logger> logger)
    : m_context(context),
      m_logger(std::move(logger)),
      m_redirectListener([this](const events::LoginRedirectReceivedEvent&) { raiseMainWindow(); }) {}

GuiController::~GuiController() { disconnect(); }

fyrne::Result<fyrne::Nothing> GuiController::initialize() {
  FYRNE_ASSERT(m_context.resources != nullptr);
  fyrne::Result<fyrne::ResourceHandle> font =
      m_context.resources->load(fyrne::Path(kFontPath), fyrne::TypeSet{fyrne::typeInfo<fyrne::gfx::FontRef>().id});
  if (!font) {
    return fyrne::Error("Failed to load font: {}", font.error().message());
  }
  m_font = std::move(*font);
  return fyrne::Nothing{};
}

// When the documents fail to load, the error is returned but the window stays open and the
// listeners stay connected.
fyrne::Result<fyrne::Nothing> GuiController::start() {
  FYRNE_ASSERT(m_context.modules != nullptr && m_context.eventManager != nullptr);
  auto* gui = dynamic_cast<fyrne::gui::GuiModule*>(m_context.modules->find(fyrne::gui::GuiModule::kId));
  FYRNE_ASSERT(gui != nullptr, "the module \"gui\" is loaded");

  fyrne::gui::WindowOptions options;
  options.size = {kWindowWidth, kWindowHeight};
  options.resizable = true;
  // The minimum equals the initial size, so the user can enlarge the window from 1080 by 480 but
  // not shrink it below that.
  options.minSize = {kWindowWidth, kWindowHeight};
  options.restoreState = true;
  fyrne::Result<fyrne::gui::Window> window = gui->getOrCreateMainWindow(kWindowTitle, options);
  if (!window) {
    return fyrne::Error("Failed to create main window: {}", window.error().message());
  }
  m_window = *window;
  m_document = m_window.document();
  FYRNE_ASSERT(m_document.isValid(), "a window just made is alive");

  // Connecting again keeps one connection.
  m_context.eventManager->connect<events::LoginRedirectReceivedEvent>(&m_redirectListener);

  if (fyrne::gui::Element root = m_document.root(); root.isValid()) {
    std::shared_ptr<spdlog::logger> logger = m_logger;
    // Connected before the documents are read, so load errors raised during that reading are
    // logged too. The lambda holds its own share of the logger and does not use this object.
    m_loadErrorListener.listen(root, false, [logger](const fyrne::gui::events::ResourceLoadErrorEvent& event) {
      const std::string_view message = event.error.message();
      logger->error("Failed to load resource: {}", message.empty() ? std::string_view("Unknown error") : message);
    });
  }
  return loadDocuments();
}

// A closed window has no native window left, so raising it does nothing.
void GuiController::raiseMainWindow() {
  (void)m_window.raise();
}

// The connection check makes a repeated call harmless, as when the destructor follows an explicit
// disconnect. The load error listener is not touched here.
void GuiController::disconnect() {
  if (m_redirectListener.isConnected() && m_context.eventManager != nullptr) {
    m_context.eventManager->disconnect<events::LoginRedirectReceivedEvent>(typeid(events::LoginRedirectReceivedEvent),
                                                                          &m_redirectListener);
  }
}

fyrne::Result<std::string> GuiController::readText(const char* path) {
  fyrne::Result<fyrne::ResourceHandle> loaded =
      m_context.resources->load(fyrne::Path(path), fyrne::TypeSet{fyrne::typeInfo<fyrne::core::TextData>().id}, "txt");
  if (!loaded) {
    return loaded.error();
  }
  fyrne::Result<fyrne::ComponentData<fyrne::core::TextData>> text = fyrne::core::resourceText(*loaded);
  if (!text) {
    return text.error();
  }
  // Returns a copy of the text, so the result does not depend on the resource handle, which is
  // released on return.
  return (*text)->content;
}

fyrne::Result<fyrne::Nothing> GuiController::loadStyles() {
  if (m_window.alive()) {
    // A reload starts from empty styles, as if the window were new.
    m_document.clearStyles();
    m_document.createDefaultStyles();
  }
  // Read after the old styles are cleared: if this fails on a reload, the document is left with
  // the default styles only.
  fyrne::Result<std::string> text = readText(kStylePath);
  if (!text) {
    return text.error();
  }
  // The same text is parsed twice, first for its globals and then for its styles. An error in the
  // globals stops before any style is loaded.
  if (fyrne::Result<fyrne::Nothing> globals = fyrne::gui::loadGlobals(m_document, *text); !globals) {
    return globals;
  }
  return fyrne::gui::loadStyles(m_document, *text);
}

fyrne::Result<fyrne::Nothing> GuiController::loadDocuments() {
  if (fyrne::Result<fyrne::Nothing> styles = loadStyles(); !styles) {
    return styles;
  }
  // Cleared only once the styles have loaded, so a style error leaves the existing content in
  // place. A failure to read the main document after this point leaves it empty.
  m_document.clear();
  fyrne::Result<std::string> text = readText(kDocumentPath);
  if (!text) {
    return text.error();
  }
  const fyrne::Path documentPath(kDocumentPath);
  return fyrne::gui::loadDocument(m_document, *text, documentPath.parent(), m_context.resources);
}

}  // namespace qeth::app
