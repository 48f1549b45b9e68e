#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fyrne/Identifiers.h"
#include "fyrne/Result.h"
#include "fyrne/TypeSet.h"
#include "fyrne/vfs/FileFormatInfo.h"

namespace fyrne::vfs {

// The file formats by extension and component type. Filled while the modules register their
// types, before the first system starts, and only read afterwards, so reads take no lock.
class FileFormatRegistry {
public:
  // The registry of the process, filled by the modules' registrations.
  static FileFormatRegistry& instance();

  // Enters `format` under `extension` (as registered, normally lower case) for each type of its
  // loadTypes and extraTypes; a format without any type becomes the extension's fallback.
  void add(const FileFormatInfo& format, std::string_view extension);
  // Forgets every entry; for tests.
  void clear() noexcept { m_extensions.clear(); }

  // The formats that fill at least one of `wanted` (or declare no load types) for `extension`,
  // matched without regard to case (an extension with a blank matches nothing), in ascending order of the type ids they are entered under,
  // each once; the extension's fallback format when none qualifies.
  std::vector<const FileFormatInfo*> selectForLoad(std::string_view extension, const TypeSet& wanted) const;
  // The formats whose save types all lie in `include` (which must be sorted), ordered as above.
  std::vector<const FileFormatInfo*> selectForSave(std::string_view extension, const TypeSet& include) const;
  // The one format a save can use: "Unsupported file format" for none, "Ambiguous file format"
  // for more than one.
  Result<const FileFormatInfo*> selectOneForSave(std::string_view extension, const TypeSet& include) const;

private:
  struct Extension {
    std::string text;
    // Ordered by the unsigned type id, the order in which the selections walk the formats.
    std::map<std::uint32_t, const FileFormatInfo*> byType;
    const FileFormatInfo* fallback = nullptr;
  };

  template <typename Qualifies>
  std::vector<const FileFormatInfo*> select(std::string_view extension, Qualifies&& qualifies) const;

  std::map<std::uint32_t, Extension> m_extensions;  // keyed by the StringId of the extension
};

// Enters `format` under each extension in the process's registry, once per process: a second
// call for the same record does nothing.
void registerFileFormat(const FileFormatInfo& format, std::initializer_list<std::string_view> extensions);

}  // namespace fyrne::vfs
