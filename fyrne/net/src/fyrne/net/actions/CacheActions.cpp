/*
 * Both actions report success at once and do nothing else, whatever context they are given.
 */
#include "fyrne/net/actions/CacheActions.h"

namespace fyrne::net::actions {

Result<Nothing> CleanCache::operator()(ActionContext& /*context*/) const {
  return Nothing{};
}

Result<Nothing> ClearCache::operator()(ActionContext& /*context*/) const {
  return Nothing{};
}

}  // namespace fyrne::net::actions
