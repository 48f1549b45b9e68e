#pragma once

#include <memory>

#include "app/events/LoginRedirectReceivedEvent.h"
#include "fyrne/EventListener.h"
#include "fyrne/ResourceHandle.h"
#include "fyrne/Result.h"
#include "fyrne/SystemContext.h"
#include "fyrne/gui/Document.h"
#include "fyrne/gui/GuiEventHandler.h"
#include "fyrne/gui/Window.h"
#include "fyrne/gui/events/ResourceLoadErrorEvent.h"

namespace spdlog {
class logger;
}

namespace qeth::app {

// The application's bridge to the module "gui": keeps the user interface's font loaded, opens
// the main window "Doravin", reads the style and main documents into it, raises it when a
// sign-in redirect arrives and logs resources that its elements fail to load. Main thread only;
// the module "gui" outlives it.
class GuiController {
public:
  // The font every document falls back to: the first font loaded becomes the default.
  static constexpr const char* kFontPath = "res:fonts/inter.ttf";
  static constexpr const char* kStylePath = "res:/style.fgui";
  static constexpr const char* kDocumentPath = "res:/app.fgui";
  static constexpr const char* kWindowTitle = "Doravin";
  static constexpr int kWindowWidth = 1080;
  static constexpr int kWindowHeight = 480;

  GuiController(const fyrne::SystemContext& context, std::shared_ptr<spdlog::logger> logger);
  GuiController(const GuiController&) = delete;
  GuiController& operator=(const GuiController&) = delete;
  ~GuiController();

  // Loads the font. "Failed to load font: ...".
  fyrne::Result<fyrne::Nothing> initialize();
  // Opens (or finds) the main window, connects the listeners and reads the documents.
  // "Failed to create main window: ...", or the documents' error unchanged.
  fyrne::Result<fyrne::Nothing> start();
  // Disconnects the sign-in redirect listener.
  void disconnect();

  const fyrne::gui::Window& mainWindow() const noexcept { return m_window; }

private:
  fyrne::Result<fyrne::Nothing> loadStyles();
  fyrne::Result<fyrne::Nothing> loadDocuments();
  fyrne::Result<std::string> readText(const char* path);
  void raiseMainWindow();

  fyrne::SystemContext m_context;
  std::shared_ptr<spdlog::logger> m_logger;
  fyrne::gui::Window m_window;
  fyrne::gui::Document m_document;
  fyrne::ResourceHandle m_font;
  fyrne::EventHandler<events::LoginRedirectReceivedEvent> m_redirectListener;
  fyrne::gui::GuiEventHandler<fyrne::gui::events::ResourceLoadErrorEvent> m_loadErrorListener;
};

}  // namespace qeth::app
