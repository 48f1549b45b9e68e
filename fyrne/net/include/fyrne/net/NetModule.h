#pragma once

#include <memory>

#include "fyrne/Module.h"
#include "fyrne/fwd.h"

namespace fyrne::net {

// The module "net": registers the HTTP types and actions, holds libcurl's process-wide set-up
// from prepare() to shutdown(), and owns the logger "net.request".
class NetModule : public Module<StringId{"net"}> {
public:
  NetModule();
  ~NetModule() override;

  // HttpStatusCode, the four records and the four actions, in this order.
  static void bindTypes(TypeDb& db);

  Result<Nothing> prepare() override;
  void shutdown() override;

private:
  struct Pimpl;
  std::unique_ptr<Pimpl> m_pimpl;
};

}  // namespace fyrne::net
