/*
 * Registers the local product record and computes its three derived values. Two of these come from
 * the embedded catalog record and one from the protocol dictionary, so they follow the stored data
 * and need no update of their own.
 */
#include "app/model/LocalProductVariant.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

std::string LocalProductVariant::combinedName() const {
  return variant.combinedName();
}

std::string LocalProductVariant::brandName() const {
  // A variant without a brand gives empty text, so callers need not handle an absent value.
  return variant.brandName.value_or(std::string{});
}

bool LocalProductVariant::hasExtractionProtocols() const {
  return !extractionProtocolFileNames.empty();
}

void registerLocalProductVariant(fyrne::TypeDb& db) {
  db.registerModel<LocalProductVariant>("LocalProductVariant", [](fyrne::TypeBuilder<LocalProductVariant>& t) {
    t.bindField<&LocalProductVariant::variantId>("variantId", fyrne::FieldOptions::kIndex);
    t.bindField<&LocalProductVariant::partnerId>("partnerId");
    t.bindField<&LocalProductVariant::versionId>("versionId");
    t.bindField<&LocalProductVariant::versionStr>("versionStr");
    t.bindField<&LocalProductVariant::variant>("variant");
    t.bindField<&LocalProductVariant::installPath>("installPath");
    t.bindField<&LocalProductVariant::isComplete>("isComplete");
    t.bindField<&LocalProductVariant::extractionProtocolFileNames>("extractionProtocolFileNames");
    // Derived fields are bound to const member functions instead of data members, so there is no
    // stored value behind them to set.
    t.bindDerivedField<&LocalProductVariant::combinedName>("combinedName");
    t.bindDerivedField<&LocalProductVariant::brandName>("brandName");
    t.bindDerivedField<&LocalProductVariant::hasExtractionProtocols>("hasExtractionProtocols");
  });
}

}  // namespace qeth::app::model
