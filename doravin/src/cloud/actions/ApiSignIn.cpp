#include "cloud/actions/ApiSignIn.h"

namespace qeth::cloud::actions {

fyrne::Result<fyrne::Nothing> ApiSignIn::operator()(fyrne::ActionContext&) const {
  return fyrne::Error("Not implemented");
}

}  // namespace qeth::cloud::actions
