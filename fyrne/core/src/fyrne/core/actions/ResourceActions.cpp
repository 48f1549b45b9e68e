#include "fyrne/core/actions/ResourceActions.h"

namespace fyrne::core::actions {
namespace {

// The body both actions share. The context does not hand out the handle of the action's
// entity yet (that comes with entity handles), so no entity can show a ResourceTag here: the
// body reports the tag as missing, and takes no lock that no finalizer would release.
Result<Nothing> lockResource(ActionContext& /*context*/) { return "Resource tag is missing"; }

}  // namespace

Result<Nothing> LoadResourceData::operator()(ActionContext& context) const { return lockResource(context); }

Result<Nothing> SaveResourceData::operator()(ActionContext& context) const { return lockResource(context); }

}  // namespace fyrne::core::actions
