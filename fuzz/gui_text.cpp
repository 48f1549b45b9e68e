// The GUI values read from documents and style sheets: the text forms of Length, Angle and
// StyleNameSet, and every GUI enumeration read from text through the registry. What reads
// writes a text that reads again and writes the same.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ModuleTypes.h"
#include "WritesBack.h"
#include "fyrne/Any.h"
#include "fyrne/ModuleInfo.h"
#include "fyrne/TypeDb.h"
#include "fyrne/gui/GuiTypes.h"
#include "fyrne/gui/GuiValueText.h"
#include "fyrne/gui/Length.h"

namespace {

void registerGuiTypes(fyrne::TypeDb& db) {
  fyrne::gui::registerGuiValueTypes(db);
  fyrne::gui::registerGuiEnums(db);
}

// The text form of a value read from text.
const auto kWrite = [](const auto& v) { return std::optional<std::string>(fyrne::gui::toString(v)); };

template <typename Parse>
void checkTextForm(std::string_view text, const Parse& parse) {
  fuzzing::checkTextFormWritesBack(text, parse, kWrite);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::bindModuleTypes("gui", &registerGuiTypes);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fyrne::gui;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkTextForm(text, [](std::string_view t) { return parseLength(t); });
  checkTextForm(text, [](std::string_view t) { return parseAngle(t); });
  checkTextForm(text, [](std::string_view t) { return parseStyleNameSet(t); });
  if (const auto length = parseLength(text)) {
    (void)length->toPoints(200);
  }
  const fyrne::ModuleInfo& module = *fyrne::typeInfo<Length>().module;
  for (const fyrne::TypeInfo* type : module.primitives) {
    if (!type->isEnum()) {
      continue;
    }
    const auto read = [type](std::string_view t) {
      fyrne::Any value;
      return value.fromString(t, *type) ? std::optional<fyrne::Any>(std::move(value)) : std::nullopt;
    };
    if (const std::optional<fyrne::Any> value = read(text)) {
      (void)value->tryConvert<int>();
      fuzzing::checkWritesBack(
          *value, [](const fyrne::Any& v) { return v.tryConvert<std::string>(); },
          [&](const std::string& written) { return read(written); });
    }
  }
  return 0;
}
