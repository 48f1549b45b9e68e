#include "cloud/actions/ApiSignOut.h"

namespace qeth::cloud::actions {

fyrne::Result<fyrne::Nothing> ApiSignOut::operator()(fyrne::ActionContext&) const {
  return fyrne::Error("Not implemented");
}

}  // namespace qeth::cloud::actions
