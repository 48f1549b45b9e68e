// The bodies of the cloud actions whose requests are not built yet: each fails without touching
// anything, so a caller sees a plain failure instead of a missing action.

#include "cloud/actions/ApiGetAudioAssetsPaginated.h"
#include "cloud/actions/ApiGetFileDownload.h"
#include "cloud/actions/ApiGetPackageDownload.h"
#include "cloud/actions/ApiGetPackageFiles.h"
#include "cloud/actions/ApiGetPackages.h"
#include "cloud/actions/ApiGetPartnerConnectUrl.h"
#include "cloud/actions/ApiGetProductVariantsById.h"
#include "cloud/actions/ApiGetProductVariantsPaginated.h"
#include "cloud/actions/ApiSendTelemetry.h"
#include "cloud/actions/ApiSyncClientDetails.h"
#include "cloud/actions/ApiSyncPartners.h"
#include "cloud/actions/ApiSyncProductGroups.h"
#include "cloud/actions/ApiSyncUser.h"
#include "cloud/actions/GetPartnerLoginUrl.h"

namespace qeth::cloud::actions {

fyrne::Result<std::string> GetPartnerLoginUrl::operator()(fyrne::ActionContext&) const {
  return fyrne::Error("Not implemented");
}

fyrne::Result<fyrne::Nothing> ApiSyncClientDetails::operator()(fyrne::ActionContext&) const {
  return fyrne::Error("Not implemented");
}

fyrne::Result<fyrne::Nothing> ApiSyncPartners::operator()(fyrne::ActionContext&) const {
  return fyrne::Error("Not implemented");
}

fyrne::Result<std::string> ApiGetPartnerConnectUrl::operator()(fyrne::ActionContext&) const {
  return fyrne::Error("Not implemented");
}

fyrne::Result<fyrne::Nothing> ApiSyncUser::operator()(fyrne::ActionContext&) const {
  return fyrne::Error("Not implemented");
}

fyrne::Result<fyrne::Nothing> ApiSyncProductGroups::operator()(fyrne::ActionContext&) const {
  return fyrne::Error("Not implemented");
}

fyrne::Result<model::QvProductVariantsDetailsWithPagination> ApiGetProductVariantsPaginated::operator()(fyrne::ActionContext&) const {
  return fyrne::Error("Not implemented");
}

fyrne::Result<model::QvProductVariantsDetailsWithPagination> ApiGetProductVariantsById::operator()(fyrne::ActionContext&) const {
  return fyrne::Error("Not implemented");
}

fyrne::Result<fyrne::Array<model::Package>> ApiGetPackages::operator()(fyrne::ActionContext&) const {
  return fyrne::Error("Not implemented");
}

fyrne::Result<model::QvDownload> ApiGetPackageDownload::operator()(fyrne::ActionContext&) const {
  return fyrne::Error("Not implemented");
}

fyrne::Result<fyrne::Array<model::QvPackageFile>> ApiGetPackageFiles::operator()(fyrne::ActionContext&) const {
  return fyrne::Error("Not implemented");
}

fyrne::Result<model::QvAudioAssetsWithPagination> ApiGetAudioAssetsPaginated::operator()(fyrne::ActionContext&) const {
  return fyrne::Error("Not implemented");
}

fyrne::Result<model::QvDownload> ApiGetFileDownload::operator()(fyrne::ActionContext&) const {
  return fyrne::Error("Not implemented");
}

fyrne::Result<fyrne::Nothing> ApiSendTelemetry::operator()(fyrne::ActionContext&) const {
  return fyrne::Error("Not implemented");
}

}  // namespace qeth::cloud::actions
