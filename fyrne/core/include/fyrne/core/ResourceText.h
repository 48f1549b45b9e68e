#pragma once

#include "fyrne/ComponentData.h"
#include "fyrne/ResourceHandle.h"
#include "fyrne/Result.h"
#include "fyrne/Storage.h"
#include "fyrne/core/TextData.h"

namespace fyrne::core {

// The text component of a loaded text resource, read through the resource's storage.
inline Result<ComponentData<TextData>> resourceText(const ResourceHandle& resource) {
  Storage* storage = resource.storage();
  if (storage == nullptr || !resource.isStorageAlive()) {
    return Error("Storage was destroyed");
  }
  return storage->get<TextData>(resource.entity());
}

}  // namespace fyrne::core
