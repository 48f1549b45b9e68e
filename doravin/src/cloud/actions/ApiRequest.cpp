#include "cloud/actions/ApiRequest.h"

#include <string>

#include "cloud/CloudServices.h"
#include "cloud/actions/Util.h"
#include "common/model/InternalError.h"
#include "fyrne/Any.h"
#include "fyrne/net/MimeTypes.h"

namespace qeth::cloud::actions {
namespace {

std::string apiUrl(const fyrne::ActionContext& context, std::string_view path) {
  std::string url = cloudServices(context).endpoints.cloudApi;
  url += kApiBasePath;
  url += path;
  return url;
}

}  // namespace

fyrne::net::actions::HttpGet makeApiGet(const fyrne::ActionContext& context, std::string_view path) {
  fyrne::net::actions::HttpGet get;
  get.url = apiUrl(context, path);
  return get;
}

fyrne::net::actions::HttpPost makeApiPost(const fyrne::ActionContext& context, std::string_view path) {
  fyrne::net::actions::HttpPost post;
  post.url = apiUrl(context, path);
  post.setContentType(fyrne::net::kMimeJson);
  return post;
}

fyrne::Error makeInternalError(fyrne::LogLevel level, std::string_view details) {
  return fyrne::Error(fyrne::Any(common::model::InternalError(level, details)));
}

}  // namespace qeth::cloud::actions
