/*
 * Enters the filter-parameter records in the database that TypeDb::instance() returns, with one
 * registration per record type.
 */
#include "fyrne/gfx/FilterParams.h"

#include "fyrne/TypeDb.h"

namespace fyrne::gfx {

void registerFilterParamsTypes() {
  TypeDb& db = TypeDb::instance();
  db.registerAnonymousType<ColorAdjustFilterParams>();
  db.registerAnonymousType<BlurFilterParams>();
  db.registerAnonymousType<RoundedRectFilterParams>();
}

}  // namespace fyrne::gfx
