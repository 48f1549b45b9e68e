/*
 * Makes preparing this module depend on loading Vfs: a load error ends prepare early, wrapped with
 * context.
 */
#include "db/DbModule.h"

#include <fmt/format.h>

#include "fyrne/vfs/VfsModule.h"

namespace qeth::db {

fyrne::Result<fyrne::Nothing> DbModule::prepare() {
  if (auto vfs = loadModule<fyrne::vfs::VfsModule>(); !vfs) {
    return fyrne::Error(fmt::format("Failed to load Vfs module: {}", vfs.error().message()));
  }
  return fyrne::Nothing{};
}

}  // namespace qeth::db
