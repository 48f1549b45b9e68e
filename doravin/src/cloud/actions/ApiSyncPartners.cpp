#include "cloud/actions/ApiSyncPartners.h"


#include "cloud/actions/ApiRequest.h"
#include "cloud/actions/PlainRequest.h"
#include "cloud/actions/SyncedChildren.h"
#include "cloud/actions/Util.h"
#include "cloud/model/CreatedTag.h"
#include "cloud/model/Partner.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Array.h"
#include "fyrne/Assert.h"

namespace qeth::cloud::actions {

fyrne::Result<fyrne::Nothing> ApiSyncPartners::operator()(fyrne::ActionContext& context) const {
  const fyrne::EntityId root = dataRootEntity(context);
  fyrne::Result<fyrne::Array<model::Partner>> partners =
      performPlainRequest<fyrne::Array<model::Partner>>(context, makeApiGet(context, "/partners"));
  if (!partners) {
    return partners.error();
  }

  fyrne::Storage& storage = *context.storage();
  const fyrne::TypeId partnerType = fyrne::typeInfo<model::Partner>().id;
  fyrne::DenseSet<long long> listed;
  // From the back: of two records with one id the one nearer the front is stored last.
  for (auto entry = partners->rbegin(); entry != partners->rend(); ++entry) {
    const model::Partner& partner = *entry;
    listed.insert(partner.id);
    const bool existed = storage.find(root, partnerType, fyrne::Any(partner.id)).hasValue();
    fyrne::Result<fyrne::EntityId> partnerAssignment = assignByIndex(storage, root, partner);
    FYRNE_ASSERT(partnerAssignment);
    if (existed) {
      (void)storage.remove(*partnerAssignment, fyrne::typeInfo<model::CreatedTag>().id);
    } else {
      (void)storage.assignOrUpdate(*partnerAssignment, model::CreatedTag{});
    }
  }
  stampOrStripChildren<model::Partner>(storage, root, listed);
  return fyrne::Nothing{};
}

}  // namespace qeth::cloud::actions
