/*
 * Turns document text into live content: the text is parsed, constants and styles are applied to
 * the document, and an element tree is built and put in place of the root's children. Building the
 * tree first collects the scripts, then runs them in the script context of the new tree root, and
 * only then reads the elements, so the scripts' effects are there before the first element is
 * read. Errors travel back as Result values, with the failing step named on the way. Constants or
 * styles can also be loaded alone.
 */
#include "fyrne/gui/DocumentLoading.h"

#include <fyrne/Assert.h>
#include <fyrne/ResourceManager.h>
#include <fyrne/Storage.h>
#include <fyrne/TypeInfo.h>
#include <fyrne/core/ResourceText.h>
#include <fyrne/core/TextData.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/events/DocumentLoadEvent.h>
#include <fyrne/script/ScriptState.h>

#include "Serializer.h"
#include "registry/ElementContexts.h"
#include "fyrne/gui/PropNames.h"
#include "script/RunScriptChunk.h"

#include <cstring>
#include <string>
#include <utility>

namespace fyrne::gui {

namespace detail {

namespace {

// The document's script: the last "Script" with a path, and the text of every other "Script"
// joined in document order.
struct DocumentScript {
  Path path;          // as written
  Path searchFolder;  // where its `require` looks first
  std::string fileSource;
  std::string inlineSource;
};

Result<std::string> loadScriptSource(ResourceManager* resources, const Path& path) {
  if (resources == nullptr) {
    return Error("No resource manager");
  }
  // The load is restricted to text data, with "txt" passed along as the type hint, so a script
  // file is read as plain text whatever its own extension is.
  Result<ResourceHandle> loaded = resources->load(path, TypeSet{typeInfo<core::TextData>().id}, "txt");
  if (!loaded) {
    return loaded.error();
  }
  Result<ComponentData<core::TextData>> text = core::resourceText(*loaded);
  if (!text) {
    return text.error();
  }
  return (*text)->content;
}

Result<DocumentScript> readScripts(const tinyxml2::XMLElement& root, const Path& basePath, ResourceManager* resources) {
  DocumentScript script;
  for (const tinyxml2::XMLElement* section = root.FirstChildElement("Script"); section != nullptr;
       section = section->NextSiblingElement("Script")) {
    const tinyxml2::XMLAttribute* pathAttribute = nullptr;
    for (const tinyxml2::XMLAttribute* attribute = section->FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next()) {
      if (std::strcmp(attribute->Name(), "path") == 0) {
        pathAttribute = attribute;
        break;
      }
    }
    // Without a path, the section's direct text nodes are collected, CDATA included; text inside
    // nested elements is passed over. A section with a path takes the other branch, and its inline
    // text is ignored.
    if (pathAttribute == nullptr) {
      for (const tinyxml2::XMLNode* child = section->FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (const tinyxml2::XMLText* text = child->ToText(); text != nullptr && text->Value() != nullptr) {
          script.inlineSource += text->Value();
        }
      }
      continue;
    }
    Path written(pathAttribute->Value());
    if (!written.valid()) {
      return Error("Invalid path attribute on script root: \"{}\", line {}", pathAttribute->Value(),
                   pathAttribute->GetLineNum());
    }
    const bool relative = written.root().empty();
    Path resolved = relative ? basePath.resolve(written) : written;
    Result<std::string> source = loadScriptSource(resources, resolved);
    if (!source) {
      return Error("Failed to load script source from \"{}\": {}", resolved.text(), source.error().message());
    }
    // A relative script looks for its modules in its own folder, a rooted one in the document's
    // folder. With base path "ui", the script "menu/main.lua" searches "ui/menu".
    script.searchFolder = relative ? resolved.getParent() : basePath;
    script.path = std::move(written);
    script.fileSource = std::move(*source);
  }
  return script;
}

// The tree root's script context; the "script" set-up gave it one.
ScriptElementContext& scriptContextOf(const Element& treeRoot) {
  ScriptElementContext* context = contextValue<ScriptElementContext>(treeRoot);
  FYRNE_ASSERT(context != nullptr && context->state != nullptr, "Something went wrong creating a script context state");
  FYRNE_ASSERT(context->state->L() != nullptr, "state->L() != nullptr");
  return *context;
}

void publishScriptContext(Element treeRoot) {
  treeRoot.publishContextSource(treeRoot.entity(), typeInfo<ScriptElementContext>().id);
}

}  // namespace

Result<Element> Serializer::createElementTree(const Document& document) const {
  if (!m_valid) {
    return Error("Document is not valid");
  }
  // A document without content is no error: the result is a success holding an invalid element.
  if (m_root->FirstChild() == nullptr) {
    return Element{};
  }
  // Every script source is loaded before the tree root is created, so a missing file fails the
  // call before any script has run.
  Result<DocumentScript> script = readScripts(*m_root, m_basePath, m_resources);
  if (!script) {
    return script.error();
  }
  const bool scripted = !script->fileSource.empty() || !script->inlineSource.empty();
  Element treeRoot;
  if (document.isValid()) {
    // The root's type depends on the scripts, because only a "script" element brings the script
    // context used below. With an invalid document the root stays invalid, and both the script
    // runs and the load event are skipped.
    treeRoot = Element::create(document.root().registry(), static_cast<TagId>(textId(scripted ? "script" : "element")));
  }
  if (scripted && treeRoot.isValid()) {
    ScriptElementContext& context = scriptContextOf(treeRoot);
    script::ScriptState& state = *context.state;
    if (!script->fileSource.empty()) {
      state.pushBasePath(script->searchFolder);
      Result<Nothing> ran = runScriptChunk(context, script->fileSource, script->path.text());
      // The search folder counts for this one run. It is dropped before the result is checked, so
      // a failed script leaves no folder behind in the state.
      state.clearBasePaths();
      // Published after each run, even a failed one, and before the child elements are read.
      publishScriptContext(treeRoot);
      if (!ran) {
        return Error("Failed to run script \"{}\": {}", script->path.text(), ran.error().message());
      }
    }
    // The inline text runs second, in the same context, and can build on what the script file
    // defined.
    if (!script->inlineSource.empty()) {
      state.clearBasePaths();
      Result<Nothing> ran = runScriptChunk(context, script->inlineSource, "inline");
      publishScriptContext(treeRoot);
      if (!ran) {
        return Error("Failed to run inline script: {}", ran.error().message());
      }
    }
  }
  if (const tinyxml2::XMLElement* tree = elementTree()) {
    if (auto read = readElement(treeRoot, tree); !read) {
      return read.error();
    }
  }
  if (treeRoot.isValid()) {
    // The tree is complete here but not yet attached: loadDocument() appends it after this call
    // returns, so listeners run on a tree outside the document.
    treeRoot.dispatchEvent(events::DocumentLoadEvent{});
  }
  return treeRoot;
}

}  // namespace detail

Result<Nothing> loadDocument(const Document& document, std::string_view text, Path basePath, ResourceManager* resources) {
  detail::Serializer serializer(std::move(basePath), resources);
  if (auto parsed = serializer.parse(text); !parsed) {
    return parsed;
  }
  // Constants come before styles, and styles before the tree. Each step writes to the document at
  // once, and a later failure does not take it back.
  if (auto applied = serializer.applyGlobalSet(document); !applied) {
    return Error("Failed to apply constants: {}", applied.error().message());
  }
  if (auto applied = serializer.applyStyleSet(document); !applied) {
    return Error("Failed to apply styles: {}", applied.error().message());
  }
  Result<Element> treeRoot = serializer.createElementTree(document);
  if (!treeRoot) {
    return Error("Failed to create element tree: {}", treeRoot.error().message());
  }
  // The old content is cleared only now, when the new tree exists; a failure in any step above
  // leaves the shown elements in place.
  const Element::Slot content = document.root().children();
  content.clear();
  content.append(*treeRoot);
  return Nothing{};
}

Result<Nothing> loadGlobals(const Document& document, std::string_view text) {
  detail::Serializer serializer(Path(), nullptr);
  if (auto parsed = serializer.parse(text); !parsed) {
    return parsed;
  }
  return serializer.applyGlobalSet(document);
}

Result<Nothing> loadStyles(const Document& document, std::string_view text) {
  // No base path or resource manager is needed, since no script is loaded on this route.
  detail::Serializer serializer(Path(), nullptr);
  if (auto parsed = serializer.parse(text); !parsed) {
    return parsed;
  }
  return serializer.applyStyleSet(document);
}

}  // namespace fyrne::gui
