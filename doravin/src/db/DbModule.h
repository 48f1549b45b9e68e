#pragma once

#include "fyrne/Module.h"

namespace qeth::db {

// The module "db": it registers no types and loads "vfs"; it has no start, tick or shutdown work.
class DbModule : public fyrne::Module<fyrne::StringId{"db"}> {
public:
  // Loads "vfs"; its failure comes back as "Failed to load Vfs module: {}".
  fyrne::Result<fyrne::Nothing> prepare() override;
};

}  // namespace qeth::db
