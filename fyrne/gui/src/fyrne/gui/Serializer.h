#pragma once

#include <fyrne/Nothing.h>
#include <fyrne/Path.h>
#include <fyrne/Result.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/Element.h>

#include <tinyxml2.h>

#include <string_view>

namespace fyrne {
class ResourceManager;
}

namespace fyrne::gui::detail {

// A GUI document read for one load: the XML text parsed by tinyxml2 (entities replaced, white
// space kept, line numbers tracked) and its sections applied to a window. Documents are XML
// with the root "GuiDocument" and the sections "GlobalSet", "StyleSet", "Script" and
// "ElementTree". Messages about content end with ", line N". Nothing applied is undone on a
// failure. The resource manager, when given, must outlive the object.
class Serializer {
public:
  // An empty document holding the root "GuiDocument" with xmlVersion, fyrne and date (UTC).
  Serializer(Path basePath, ResourceManager* resources);
  Serializer(const Serializer&) = delete;
  Serializer& operator=(const Serializer&) = delete;

  // Replaces the content with `text`; tinyxml2's error text, "Root tag is missing" or "Not a
  // valid fyrne gui document" when it is not a GUI document.
  Result<Nothing> parse(std::string_view text);
  bool isValid() const noexcept { return m_valid; }
  // The root element: the prepared one until a parse replaces it.
  const tinyxml2::XMLElement* root() const noexcept { return m_root; }
  // Creation time in nanoseconds since 1970-01-01 UTC.
  long long created() const noexcept { return m_created; }

  // Read the first GlobalSet (StyleSet) into the document's window; nothing without one.
  Result<Nothing> applyGlobalSet(const Document& document) const;
  Result<Nothing> applyStyleSet(const Document& document) const;
  // The document's tree root ("element", or "script" with the document's script run) with its
  // ElementTree read below it; the invalid element for a root without children. Sends a
  // DocumentLoadEvent to a valid tree root.
  Result<Element> createElementTree(const Document& document) const;
  // The last ElementTree section; null when there is none or the document is not valid.
  const tinyxml2::XMLElement* elementTree() const;

  static Result<Nothing> readGlobal(const Document& document, const tinyxml2::XMLNode* node);
  static Result<Element> readStyle(const Document& document, const tinyxml2::XMLNode* node);
  // The node's attributes as props of `element`, its children as elements below it.
  static Result<Nothing> readElement(const Element& element, const tinyxml2::XMLNode* node);
  static Result<Nothing> applyAttributes(const Element& element, const tinyxml2::XMLNode* node);

private:
  tinyxml2::XMLDocument m_xml;
  tinyxml2::XMLElement* m_root = nullptr;
  bool m_valid = false;
  Path m_basePath;
  ResourceManager* m_resources = nullptr;
  long long m_created = 0;
};

}  // namespace fyrne::gui::detail
