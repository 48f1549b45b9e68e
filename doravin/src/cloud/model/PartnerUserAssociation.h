#pragma once

#include <string>

namespace qeth::cloud::model {

// The user's account at one partner; a component of that partner's entity.
struct PartnerUserAssociation {
  long long partnerId = 0;
  std::string email;
  std::string username;
};

}  // namespace qeth::cloud::model
