#pragma once

#include <fyrne/Nothing.h>
#include <fyrne/Path.h>
#include <fyrne/Result.h>

#include <string_view>

namespace fyrne {
class ResourceManager;
}

namespace fyrne::gui {

class Document;

// Loading GUI documents (XML with the root "GuiDocument") into a window. What a load applied
// before a failure stays applied; messages about content end with ", line N".

// Applies the document's first GlobalSet, then its first StyleSet, then replaces the window's
// content with the document's tree root ("Failed to apply constants: ...", "Failed to apply
// styles: ...", "Failed to create element tree: ..."); the window keeps its previous content
// on any failure. Relative script paths are resolved against `basePath` and loaded through
// `resources`, which must be given for a document that names a script file.
Result<Nothing> loadDocument(const Document& document, std::string_view text, Path basePath, ResourceManager* resources);
// Applies only the text's first GlobalSet.
Result<Nothing> loadGlobals(const Document& document, std::string_view text);
// Applies only the text's first StyleSet.
Result<Nothing> loadStyles(const Document& document, std::string_view text);

}  // namespace fyrne::gui
