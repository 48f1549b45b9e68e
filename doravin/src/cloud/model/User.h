#pragma once

#include <string>

#include "fyrne/Array.h"

#include "cloud/model/PartnerUserAssociation.h"

namespace qeth::cloud::model {

// The cloud API's answer to the user query: the user's identifier and accounts at partners.
struct User {
  std::string authUserId;
  fyrne::Array<PartnerUserAssociation> partners;
};

}  // namespace qeth::cloud::model
