#include "cloud/actions/ApiSyncProductGroups.h"

#include <string>

#include "cloud/actions/ApiRequest.h"
#include "cloud/actions/AuthorizedRequest.h"
#include "cloud/actions/PartnerEntity.h"
#include "cloud/actions/SyncedChildren.h"
#include "cloud/model/ProductGroup.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Array.h"

namespace qeth::cloud::actions {

fyrne::Result<fyrne::Nothing> ApiSyncProductGroups::operator()(fyrne::ActionContext& context) const {
  fyrne::Result<long long> partnerId = readPartnerId(context);
  if (!partnerId) {
    return partnerId.error();
  }
  const fyrne::EntityId partner = context.entityId();

  fyrne::net::actions::HttpGet request = makeApiGet(context, "/productGroups");
  request.params["partnerId"] = fyrne::Any(*partnerId);
  fyrne::Result<fyrne::Array<model::ProductGroup>> groups =
      performAuthorizedRequest<fyrne::Array<model::ProductGroup>>(context, std::move(request), UnreadableRecords::kSkipUnreadable);
  if (!groups) {
    return groups.error();
  }

  fyrne::Storage& storage = *context.storage();
  fyrne::DenseSet<long long> listed;
  // From the back: of two records with one id the one nearer the front is stored last. A record
  // that cannot be stored (its partner entity went meanwhile) is skipped.
  for (auto entry = groups->rbegin(); entry != groups->rend(); ++entry) {
    const model::ProductGroup& group = *entry;
    listed.insert(group.id);
    (void)assignByIndex(storage, partner, group);
  }
  stampOrStripChildren<model::ProductGroup>(storage, partner, listed);
  return fyrne::Nothing{};
}

}  // namespace qeth::cloud::actions
