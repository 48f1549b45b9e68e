#include "cloud/actions/ApiGetPackages.h"

#include "cloud/actions/ApiRequest.h"
#include "cloud/actions/AuthorizedRequest.h"
#include "cloud/actions/Util.h"
#include "cloud/model/QvPackagesWithPagination.h"
#include "fyrne/ActionContext.h"

namespace qeth::cloud::actions {
namespace {

// Every package of a version is asked for in one page of this size.
constexpr int kWholeListPageSize = 99999;

}  // namespace

fyrne::Result<fyrne::Array<model::Package>> ApiGetPackages::operator()(fyrne::ActionContext& context) const {
  if (fyrne::Result<fyrne::Nothing> root = checkDataRootEntity(context); !root) {
    return root.error();
  }
  fyrne::net::actions::HttpGet get = makeApiGet(context, "/packages");
  get.params["pageSize"] = fyrne::Any(kWholeListPageSize);
  get.params["productvariantversionid"] = fyrne::Any(productVariantVersionId);
  fyrne::Result<model::QvPackagesWithPagination> page =
      performAuthorizedRequest<model::QvPackagesWithPagination>(context, std::move(get));
  if (!page) {
    return page.error();
  }
  // The request cannot ask for further pages, and a version installed from part of its packages
  // would be broken: such a list is refused.
  if (page->totalPages > 1) {
    return makeInternalError(fyrne::LogLevel::kError, "Package list spans more than one page");
  }
  for (model::Package& package : page->items) {
    if (package.size <= 0) {
      return makeInternalError(fyrne::LogLevel::kError, "Invalid package size");
    }
    if (!package.extractedSize) {
      package.extractedSize = package.size;
    } else if (*package.extractedSize < 0) {
      return makeInternalError(fyrne::LogLevel::kError, "Invalid package size");
    }
  }
  return std::move(page->items);
}

}  // namespace qeth::cloud::actions
