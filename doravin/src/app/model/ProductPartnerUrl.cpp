/*
 * Describes the purchase link component to the type database as a model with the single field
 * "url".
 */
#include "app/model/ProductPartnerUrl.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerProductPartnerUrl(fyrne::TypeDb& db) {
  db.registerModel<ProductPartnerUrl>("ProductPartnerUrl", [](fyrne::TypeBuilder<ProductPartnerUrl>& t) {
    t.bindField<&ProductPartnerUrl::url>("url");
  });
}

}  // namespace qeth::app::model
