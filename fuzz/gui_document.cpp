// GUI documents as the application ships them: the XML parsed, then its globals, styles and
// element tree applied to a window-less DOM (scripts are not run). Property: after a global set
// is applied, every global it defines can be read back.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "Check.h"
#include "ModuleTypes.h"
#include "fyrne/StringId.h"
#include "fyrne/gui/Document.h"
#include "fyrne/gui/GlobalRef.h"
#include "fyrne/gui/GuiModule.h"
#include "Serializer.h"
#include "dom/Dom.h"
#include "registry/GlobalTable.h"
#include "fyrne/gui/PropNames.h"
#include "tinyxml2.h"

namespace {

constexpr auto kElementTag = static_cast<fyrne::gui::TagId>(fyrne::StringId{"element"}.value);

// Every "global" with an id in the first GlobalSet has a value in the table.
void checkGlobals(const tinyxml2::XMLElement& root, const fyrne::gui::detail::GlobalTable& globals) {
  const tinyxml2::XMLElement* set = root.FirstChildElement("GlobalSet");
  if (set == nullptr) {
    return;
  }
  for (const auto* global = set->FirstChildElement("global"); global != nullptr; global = global->NextSiblingElement("global")) {
    for (const auto* attribute = global->FirstAttribute(); attribute != nullptr; attribute = attribute->Next()) {
      if (std::strcmp(attribute->Name(), "id") == 0) {
        fuzzing::check(!globals.get(fyrne::gui::GlobalRef{fyrne::gui::detail::textId(attribute->Value())}).empty());
        break;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The module's own bind step, so that every element kind a document may name (the table and
  // the scroll box register their records there) is known here as in the application.
  fuzzing::bindModuleTypes("gui", &fyrne::gui::GuiModule::bindTypes);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fyrne::gui::detail::Serializer;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Serializer serializer({}, nullptr);
  if (!serializer.parse(text)) {
    return 0;
  }
  fyrne::gui::detail::Dom dom(nullptr);
  const fyrne::gui::Document document(dom);
  if (serializer.applyGlobalSet(document)) {
    checkGlobals(*serializer.root(), dom.registry().ctx().get<fyrne::gui::detail::GlobalTable>());
  }
  (void)serializer.applyStyleSet(document);
  if (const tinyxml2::XMLElement* tree = serializer.elementTree()) {
    const fyrne::gui::Element treeRoot = dom.root().children().create(kElementTag);
    (void)Serializer::readElement(treeRoot, tree);
  }
  return 0;
}
