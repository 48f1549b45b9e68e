// The graphics value types read from outside data: their text forms (colours, rectangles,
// vectors) and the vectors' JSON form read through the serializer.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ModuleTypes.h"
#include "fyrne/Serializer.h"
#include "fyrne/gfx/ValueText.h"
#include "fyrne/gfx/ValueTypes.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gfx/Vector3.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::bindModuleTypes("gui", &fyrne::gfx::registerValueTypes);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fyrne::gfx;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto color = parseColor(text)) {
    (void)toString(*color);
  }
  if (auto rect = parseRectF(text)) {
    (void)toString(*rect);
  }
  (void)parseRectI(text);
  if (auto vector = parseVector2F(text)) {
    (void)toString(*vector);
  }
  (void)parseVector2I(text);
  const fyrne::TypeInfo* vectors[] = {&fyrne::typeInfo<Vector2<float>>(), &fyrne::typeInfo<Vector3<float>>(),
                                      &fyrne::typeInfo<Vector2<int>>(), &fyrne::typeInfo<Vector3<int>>()};
  for (const fyrne::TypeInfo* type : vectors) {
    if (auto value = fyrne::Serializer::valueFromText(text, *type, false)) {
      fyrne::Serializer writer;
      (void)writer.toJson(*value);
    }
  }
  return 0;
}
