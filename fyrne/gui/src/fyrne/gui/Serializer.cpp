#include "Serializer.h"

#include <fmt/format.h>
#include <fyrne/Any.h>
#include <fyrne/gui/GlobalRef.h>
#include <fyrne/gui/GuiDb.h>

#include "dom/Dom.h"
#include "registry/GlobalTable.h"
#include "fyrne/gui/PropNames.h"
#include "registry/StyleSourceState.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace fyrne::gui::detail {

namespace {

constexpr std::string_view kFrameworkVersion = "0.2.5";

// "%F %T" in UTC with nine fractional digits of the second.
std::string formatUtc(long long nanoseconds) {
  constexpr long long kPerSecond = 1'000'000'000;
  long long seconds = nanoseconds / kPerSecond;
  long long fraction = nanoseconds % kPerSecond;
  if (fraction < 0) {
    --seconds;
    fraction += kPerSecond;
  }
  const auto time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[64];
  const std::size_t length = std::strftime(text, sizeof text, "%F %T", &parts);
  return fmt::format("{}.{:09}", std::string_view(text, length), fraction);
}

// The system clock at 100 ns resolution, in nanoseconds.
long long nowNanoseconds() {
  using Ticks = std::chrono::duration<long long, std::ratio<1, 10'000'000>>;
  const auto ticks = std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
  return ticks.count() * 100;
}

bool nameIs(const tinyxml2::XMLElement& element, const char* name) { return std::strcmp(element.Name(), name) == 0; }

const char* attributeValue(const tinyxml2::XMLElement& element, const char* name) {
  for (const tinyxml2::XMLAttribute* attribute = element.FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next()) {
    if (std::strcmp(attribute->Name(), name) == 0) {
      return attribute->Value();
    }
  }
  return nullptr;
}

// The node as an element, named `name` when one is given (a "global" or "style" of its set).
Result<const tinyxml2::XMLElement*> entryElement(const tinyxml2::XMLNode* node, const char* name) {
  if (node == nullptr) {
    return Error("Not a valid xml element");
  }
  const tinyxml2::XMLElement* element = node->ToElement();
  if (element == nullptr) {
    return Error("Not a valid xml element, line {}", node->GetLineNum());
  }
  if (name != nullptr && !nameIs(*element, name)) {
    return Error("Invalid tag in {} set, line {}", name, element->GetLineNum());
  }
  return element;
}

// The first child of the root named `section`, each child of it named `entry` passed to read.
template <typename Read>
Result<Nothing> applySection(const tinyxml2::XMLElement* root, const char* section, const char* entry, Read read) {
  const tinyxml2::XMLElement* set = root->FirstChildElement(section);
  if (set == nullptr) {
    return Nothing{};
  }
  for (const tinyxml2::XMLElement* child = set->FirstChildElement(entry); child != nullptr;
       child = child->NextSiblingElement(entry)) {
    if (auto done = read(child); !done) {
      return done.error();
    }
  }
  return Nothing{};
}

// The text converted to the prop's value type (a text prop takes it as it is).
bool convertText(const PropType& prop, std::string_view text, Any& value) {
  return prop.valueType != nullptr && value.fromString(text, *prop.valueType);
}

}  // namespace

Serializer::Serializer(Path basePath, ResourceManager* resources)
    : m_valid(true), m_basePath(std::move(basePath)), m_resources(resources), m_created(nowNanoseconds()) {
  m_root = m_xml.NewElement("GuiDocument");
  m_root->SetAttribute("xmlVersion", fmt::format("{:d}", 1).c_str());
  m_root->SetAttribute("fyrne", std::string(kFrameworkVersion).c_str());
  m_root->SetAttribute("date", formatUtc(m_created).c_str());
  m_xml.InsertEndChild(m_root);
}

Result<Nothing> Serializer::parse(std::string_view text) {
  m_valid = false;
  m_root = nullptr;
  m_xml.Clear();
  // tinyxml2 reports an empty text itself, with its own message.
  if (m_xml.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
    return Error(std::string(m_xml.ErrorStr()));
  }
  const tinyxml2::XMLElement* first = m_xml.FirstChildElement();
  if (first == nullptr) {
    return Error("Root tag is missing");
  }
  if (!nameIs(*first, "GuiDocument")) {
    return Error("Not a valid fyrne gui document");
  }
  m_root = m_xml.FirstChildElement();
  m_valid = true;
  return Nothing{};
}

Result<Nothing> Serializer::applyGlobalSet(const Document& document) const {
  if (!m_valid) {
    return Error("Document is not valid");
  }
  return applySection(m_root, "GlobalSet", "global",
                      [&](const tinyxml2::XMLElement* global) { return readGlobal(document, global); });
}

Result<Nothing> Serializer::applyStyleSet(const Document& document) const {
  if (!m_valid) {
    return Error("Document is not valid");
  }
  return applySection(m_root, "StyleSet", "style", [&](const tinyxml2::XMLElement* style) -> Result<Nothing> {
    if (auto read = readStyle(document, style); !read) {
      return read.error();
    }
    return Nothing{};
  });
}

const tinyxml2::XMLElement* Serializer::elementTree() const {
  if (!m_valid) {
    return nullptr;
  }
  const tinyxml2::XMLElement* tree = nullptr;
  for (const tinyxml2::XMLElement* child = m_root->FirstChildElement("ElementTree"); child != nullptr;
       child = child->NextSiblingElement("ElementTree")) {
    tree = child;
  }
  return tree;
}

Result<Nothing> Serializer::readGlobal(const Document& document, const tinyxml2::XMLNode* node) {
  Result<const tinyxml2::XMLElement*> entry = entryElement(node, "global");
  if (!entry) {
    return entry.error();
  }
  const tinyxml2::XMLElement* element = *entry;
  const char* name = attributeValue(*element, "id");
  if (name == nullptr) {
    return Error("Missing id in global definition, line {}", element->GetLineNum());
  }
  const tinyxml2::XMLNode* first = element->FirstChild();
  const tinyxml2::XMLText* text = first != nullptr ? first->ToText() : nullptr;
  if (text == nullptr || text->Value() == nullptr) {
    return Error("Missing data in global definition, line {}", element->GetLineNum());
  }
  if (document.isValid()) {
    document.root().registry()->ctx().get<GlobalTable>().set(name, Any(std::string(text->Value())));
  }
  return Nothing{};
}

Result<Element> Serializer::readStyle(const Document& document, const tinyxml2::XMLNode* node) {
  Result<const tinyxml2::XMLElement*> entry = entryElement(node, "style");
  if (!entry) {
    return entry.error();
  }
  const tinyxml2::XMLElement* element = *entry;
  const char* name = attributeValue(*element, "id");
  Element style = name != nullptr ? document.getStyle(name) : Element{};
  if (!style.isValid()) {
    return Error("Missing id prop in style definition, line {}", element->GetLineNum());
  }
  // A style defined again keeps only the props of its new definition.
  std::vector<PropId> earlier;
  for (const Element::PropEntry& prop : style.ownProps()) {
    if (prop.id != kProp<"id">) {
      earlier.push_back(prop.id);
    }
  }
  for (PropId id : earlier) {
    style.removeProp(id);
  }
  if (auto applied = applyAttributes(style, element); !applied) {
    return applied.error();
  }
  return style;
}

Result<Nothing> Serializer::applyAttributes(const Element& element, const tinyxml2::XMLNode* node) {
  const tinyxml2::XMLElement* xml = node != nullptr ? node->ToElement() : nullptr;
  if (xml == nullptr) {
    return Error("Not a valid xml element");
  }
  Element target = element;
  const bool isStyle = element.isValid() && element.registry()->any_of<StyleSourceState>(element.entity());
  const GuiDb& db = GuiDb::instance();
  for (const tinyxml2::XMLAttribute* attribute = xml->FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next()) {
    const char* name = attribute->Name();
    const char* value = attribute->Value();
    if (name == nullptr || *name == '\0' || value == nullptr) {
      continue;
    }
    const PropType& prop = db.getPropType(static_cast<PropId>(textId(name)));
    if (prop.id == PropId{}) {
      return Error("Unknown prop: \"{}\", line {}", name, attribute->GetLineNum());
    }
    if (isStyle && prop.id == kProp<"id">) {
      continue;  // the style's name, already its id
    }
    if (value[0] == '@') {
      target.setProp(prop.id, Any(GlobalRef{textId(value + 1)}));
      continue;
    }
    Any converted;
    if (!convertText(prop, value, converted)) {
      return Error("Failed to set prop {} to value \"{}\", line {}", prop.name, value, attribute->GetLineNum());
    }
    target.setProp(prop.id, converted);
  }
  return Nothing{};
}

Result<Nothing> Serializer::readElement(const Element& element, const tinyxml2::XMLNode* node) {
  Result<const tinyxml2::XMLElement*> entry = entryElement(node, nullptr);
  if (!entry) {
    return entry.error();
  }
  const tinyxml2::XMLElement* xml = *entry;
  const GuiDb& db = GuiDb::instance();
  const ElementType& type = db.getElementType(static_cast<TagId>(textId(xml->Name())));
  if (auto applied = applyAttributes(element, xml); !applied) {
    return applied;
  }
  const PropType& textProp = type.id != TagId{} ? db.getPropType(type.textProp) : PropType::invalid();
  Element target = element;
  for (const tinyxml2::XMLNode* child = xml->FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (const tinyxml2::XMLText* text = child->ToText()) {
      if (text->Value() == nullptr || textProp.id == PropId{}) {
        continue;
      }
      Any converted;
      if (!convertText(textProp, text->Value(), converted)) {
        return Error("Failed to set data prop {} to value \"{}\", line {}", textProp.name, text->Value(),
                     text->GetLineNum());
      }
      target.setProp(textProp.id, converted);
    } else if (const tinyxml2::XMLElement* childXml = child->ToElement()) {
      const TagId tag = static_cast<TagId>(textId(childXml->Name()));
      if (db.getElementType(tag).id == TagId{}) {
        return Error("Unknown element: \"<{}>\", line {}", childXml->Name(), childXml->GetLineNum());
      }
      const Element created = element.children().create(tag);
      if (auto read = readElement(created, childXml); !read) {
        return read;
      }
    }
  }
  return Nothing{};
}

}  // namespace fyrne::gui::detail
