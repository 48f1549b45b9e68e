// The graphics value types read from outside data: their text forms (colours, rectangles,
// vectors) and the vectors' JSON form read through the serializer. What reads writes a text
// that reads again and writes the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ModuleTypes.h"
#include "WritesBack.h"
#include "fyrne/Serializer.h"
#include "fyrne/gfx/ValueText.h"
#include "fyrne/gfx/ValueTypes.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gfx/Vector3.h"

namespace {

// The text form of a value read from text.
const auto kWrite = [](const auto& v) { return fyrne::gfx::toString(v); };

template <typename Parse>
void checkTextForm(std::string_view text, const Parse& parse) {
  fuzzing::checkTextFormWritesBack(text, parse, kWrite);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::bindModuleTypes("gui", &fyrne::gfx::registerValueTypes);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fyrne::gfx;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkTextForm(text, [](std::string_view t) { return parseColor(t); });
  checkTextForm(text, [](std::string_view t) { return parseRectF(t); });
  checkTextForm(text, [](std::string_view t) { return parseRectI(t); });
  checkTextForm(text, [](std::string_view t) { return parseVector2F(t); });
  checkTextForm(text, [](std::string_view t) { return parseVector2I(t); });
  const fyrne::TypeInfo* vectors[] = {&fyrne::typeInfo<Vector2<float>>(), &fyrne::typeInfo<Vector3<float>>(),
                                      &fyrne::typeInfo<Vector2<int>>(), &fyrne::typeInfo<Vector3<int>>()};
  for (const fyrne::TypeInfo* type : vectors) {
    if (auto value = fyrne::Serializer::valueFromText(text, *type, false)) {
      fuzzing::checkPlainTextWritesBack(*value, *type, false);
    }
  }
  return 0;
}
