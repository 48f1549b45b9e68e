#pragma once

#include "fyrne/BinaryBlob.h"

namespace fyrne::core {

// The whole content of a file, as the raw-byte file format loads it into a resource entity.
struct BinaryData {
  BinaryBlob content;
};

}  // namespace fyrne::core
