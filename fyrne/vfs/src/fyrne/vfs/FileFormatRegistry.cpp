/*
 * Finds the file formats that can load or save a given extension. Registration files each format
 * under the hash of its extension, once per type it handles, or as the fallback when it names no
 * types. The selection methods share one lookup and differ only in the test a format has to pass.
 * Formats are kept as bare pointers, so a registered format object must outlive the registry's
 * use.
 */
#include "fyrne/vfs/FileFormatRegistry.h"

#include <algorithm>

#include "fyrne/Assert.h"
#include "fyrne/StringId.h"
#include "fyrne/Unicode.h"

namespace fyrne::vfs {

// Built on first use, so registrations that run during static initialization find a ready registry
// whatever their order.
FileFormatRegistry& FileFormatRegistry::instance() {
  static FileFormatRegistry registry;
  return registry;
}

// A format is recognised by its address. A second call with the same object does nothing, even if
// it lists other extensions.
void registerFileFormat(const FileFormatInfo& format, std::initializer_list<std::string_view> extensions) {
  static std::vector<const FileFormatInfo*> registered;
  if (std::find(registered.begin(), registered.end(), &format) != registered.end()) {
    return;
  }
  for (std::string_view extension : extensions) {
    FileFormatRegistry::instance().add(format, extension);
  }
  registered.push_back(&format);
}

// The extension must be given in lower case, since lookups hash the lower-cased text. A later
// format replaces an earlier one for the same extension and type, and likewise as fallback.
void FileFormatRegistry::add(const FileFormatInfo& format, std::string_view extension) {
  Extension& entry = m_extensions[hashStringId(extension)];
  entry.text = std::string(extension);
  if (format.loadTypes.types.empty() && format.extraTypes.types.empty()) {
    entry.fallback = &format;
    return;
  }
  for (const TypeSet* set : {&format.loadTypes, &format.extraTypes}) {
    for (TypeId type : set->types) {
      entry.byType[static_cast<std::uint32_t>(type)] = &format;
    }
  }
}

template <typename Qualifies>
std::vector<const FileFormatInfo*> FileFormatRegistry::select(std::string_view extension,
                                                              Qualifies&& qualifies) const {
  std::vector<const FileFormatInfo*> formats;
  // An extension comes from file names, which may hold blanks; hashing one would throw, and
  // no format is registered under such a name.
  if (extension.find(' ') != std::string_view::npos) {
    return formats;
  }
  // Registrations use lower-case extensions, so "TXT" finds the formats of "txt".
  const auto found = m_extensions.find(hashStringId(unicode::toLower(extension)));
  if (found == m_extensions.end()) {
    return formats;
  }
  // A format that handles three types sits in the map three times but is returned once.
  for (const auto& [type, format] : found->second.byType) {
    if (qualifies(*format) && std::find(formats.begin(), formats.end(), format) == formats.end()) {
      formats.push_back(format);
    }
  }
  // The fallback comes in only when no typed format qualified, and it isn't put to the test
  // itself.
  if (formats.empty() && found->second.fallback != nullptr) {
    formats.push_back(found->second.fallback);
  }
  return formats;
}

std::vector<const FileFormatInfo*> FileFormatRegistry::selectForLoad(std::string_view extension,
                                                                     const TypeSet& wanted) const {
  return select(extension, [&wanted](const FileFormatInfo& format) {
    const auto& types = format.loadTypes.types;
    // An empty list means the format was registered through extraTypes alone; it qualifies for any
    // wanted type.
    return types.empty() || std::any_of(types.begin(), types.end(), [&](TypeId type) { return wanted.has(type); });
  });
}

std::vector<const FileFormatInfo*> FileFormatRegistry::selectForSave(std::string_view extension,
                                                                     const TypeSet& include) const {
  FYRNE_ASSERT(std::ranges::is_sorted(include.types), "std::ranges::is_sorted(types)");
  // Everything the format saves must be included: with types A and B included, a format saving A
  // qualifies and one saving A and C doesn't.
  return select(extension, [&include](const FileFormatInfo& format) { return include.hasAll(format.saveTypes); });
}

Result<const FileFormatInfo*> FileFormatRegistry::selectOneForSave(std::string_view extension,
                                                                  const TypeSet& include) const {
  const std::vector<const FileFormatInfo*> formats = selectForSave(extension, include);
  if (formats.empty()) {
    return Error("Unsupported file format");
  }
  if (formats.size() > 1) {
    return Error("Ambiguous file format");
  }
  return formats.front();
}

}  // namespace fyrne::vfs
