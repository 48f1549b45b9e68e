#include "app/actions/data/GetPrivacyPolicyUrl.h"

namespace qeth::app::actions {

std::string GetPrivacyPolicyUrl::operator()(fyrne::ActionContext&) const {
  return QETH_PRIVACY_POLICY_URL;  // a build setting
}

}  // namespace qeth::app::actions
