#pragma once

#include <string>

#include "fyrne/fwd.h"

namespace qeth::app::model {

// Where a product of a partner's catalog can be bought; a component of the variant's entity.
struct ProductPartnerUrl {
  std::string url;
};

// Registers "ProductPartnerUrl".
void registerProductPartnerUrl(fyrne::TypeDb& db);

}  // namespace qeth::app::model
