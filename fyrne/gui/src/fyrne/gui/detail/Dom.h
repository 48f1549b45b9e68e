#pragma once

#include <fyrne/SystemContext.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/detail/GuiEntity.h>

#include <memory>
#include <string_view>

namespace fyrne {
class Storage;
}

namespace fyrne::gui::detail {

// A window's DOM: it owns the GUI registry that all the window's elements live in, and puts
// into the registry's context the entity storage, the window's document, the globals table,
// the element id index and the style index, whose target sets it keeps in step with the
// StyleTargetState components, and the window's system context. It creates the document root
// element with its layer "#body" (the tags "#root" and "#modal" must be registered). The
// storage and the context's services must outlive the DOM.
class Dom {
public:
  // A DOM of a window of the System that `context` describes.
  explicit Dom(const SystemContext& context);
  // A DOM without a System (tests): only the storage.
  explicit Dom(Storage* storage) : Dom(SystemContext{.storage = storage}) {}
  Dom(const Dom&) = delete;
  Dom& operator=(const Dom&) = delete;
  ~Dom();

  const Element& root() const noexcept { return m_root; }
  GuiRegistry& registry() noexcept { return *m_registry; }
  // The window's system context; its services are null for a DOM without a System.
  static const SystemContext& systemContext(const GuiRegistry& registry);

  // The style element of the name, created empty and indexed when missing; its "id" is set to
  // the name when it has none.
  Element getStyle(std::string_view name);

  // The per-frame pass over the tree; it does nothing yet.
  void update() {}

  // Documents hold this to learn when the DOM is gone.
  std::weak_ptr<Dom> weakSelf() const noexcept { return m_self; }

private:
  Element m_root;
  std::unique_ptr<GuiRegistry> m_registry;
  std::shared_ptr<Dom> m_self;  // owns nothing
};

}  // namespace fyrne::gui::detail
