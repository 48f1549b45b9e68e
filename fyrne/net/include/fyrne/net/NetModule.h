#pragma once

#include <memory>

#include "fyrne/Module.h"
#include "fyrne/fwd.h"

namespace fyrne::net {

// The module "net": registers the HTTP types and actions and owns the logger "net.request".
// libcurl is opened and set up at the first transfer or URL escape, for the process's life.
class NetModule : public Module<StringId{"net"}> {
public:
  NetModule();
  ~NetModule() override;

  // HttpStatusCode, the four records and the four actions, in this order.
  static void bindTypes(TypeDb& db);

  Result<Nothing> prepare() override;

private:
  struct Pimpl;
  std::unique_ptr<Pimpl> m_pimpl;
};

}  // namespace fyrne::net
