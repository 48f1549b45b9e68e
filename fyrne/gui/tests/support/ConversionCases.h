#pragma once

#include <gtest/gtest.h>

#include <span>

#include "fyrne/Any.h"
#include "fyrne/TypeInfo.h"

namespace fyrne::gui::testing {

// One conversion through the registry, as a prop value or document attribute is converted:
// `source` converted to `target` gives `expected`; an empty `expected` means refused (the
// invalid Any).
struct ConversionCase {
  const char* label;
  Any source;
  const TypeInfo& target;
  Any expected;
};

inline void expectConversions(std::span<const ConversionCase> cases) {
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.label);
    const Any converted = c.source.convertTo(&c.target);
    EXPECT_EQ(&converted.type(), &c.expected.type());
    EXPECT_TRUE(converted.equals(c.expected));
  }
}

}  // namespace fyrne::gui::testing
