// The GUI values read from documents and style sheets: the text forms of Length, Angle and
// StyleNameSet, and every GUI enumeration read from text through the registry, each printed back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ModuleTypes.h"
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::bindModuleTypes("gui", &registerGuiTypes);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fyrne::gui;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto length = parseLength(text)) {
    (void)toString(*length);
    (void)length->toPoints(200);
  }
  if (auto angle = parseAngle(text)) {
    (void)toString(*angle);
    (void)angle->toRad();
  }
  if (auto names = parseStyleNameSet(text)) {
    (void)toString(*names);
  }
  const fyrne::ModuleInfo& module = *fyrne::typeInfo<Length>().module;
  for (const fyrne::TypeInfo* type : module.primitives) {
    if (!type->isEnum()) {
      continue;
    }
    fyrne::Any value;
    if (value.fromString(text, *type)) {
      (void)value.tryConvert<std::string>();
      (void)value.tryConvert<int>();
    }
  }
  return 0;
}
