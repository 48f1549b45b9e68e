// The bodies of the cloud actions whose requests are not built yet: each fails without touching
// anything, so a caller sees a plain failure instead of a missing action.

#include "cloud/actions/ApiSyncClientDetails.h"
#include "cloud/actions/ApiSyncPartners.h"
#include "cloud/actions/ApiSyncProductGroups.h"
#include "cloud/actions/ApiSyncUser.h"

namespace qeth::cloud::actions {

fyrne::Result<fyrne::Nothing> ApiSyncClientDetails::operator()(fyrne::ActionContext&) const {
  return fyrne::Error("Not implemented");
}

fyrne::Result<fyrne::Nothing> ApiSyncPartners::operator()(fyrne::ActionContext&) const {
  return fyrne::Error("Not implemented");
}

fyrne::Result<fyrne::Nothing> ApiSyncUser::operator()(fyrne::ActionContext&) const {
  return fyrne::Error("Not implemented");
}

fyrne::Result<fyrne::Nothing> ApiSyncProductGroups::operator()(fyrne::ActionContext&) const {
  return fyrne::Error("Not implemented");
}

}  // namespace qeth::cloud::actions
