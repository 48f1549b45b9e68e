#pragma once

#include "fyrne/Any.h"
#include "fyrne/Dictionary.h"

namespace fyrne::core {

// A free-form component of text-keyed values of any registered type, for data that needs no
// record of its own (scripts keep switches such as a window's debug view here).
struct DictionaryData {
  Dictionary<Any> content;
};

}  // namespace fyrne::core
