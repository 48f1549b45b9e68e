#pragma once

#include <memory>
#include <string_view>

#include "fyrne/Module.h"
#include "fyrne/fwd.h"

#include "cloud/CloudServices.h"

namespace qeth::cloud {

// The module "cloud": registers the cloud records and the sixteen cloud actions, loads "net" and
// "common", and holds what the cloud actions share while the System lives (CloudServices: the
// endpoints, the pending sign-ins with the handler of their redirects, the refresh lock). It has
// no start, tick or shutdown work.
class CloudModule : public fyrne::Module<fyrne::StringId{"cloud"}> {
public:
  CloudModule();
  ~CloudModule() override;

  // Binds the net and common modules' types (the records name their types), then registers the
  // 27 records and the 16 actions, in this order; the actions may run on worker threads.
  static void bindTypes(fyrne::TypeDb& db);

  // Loads "net", then "common"; then reads the endpoints and makes the services. Fails with
  // "Failed to load Net module: {}" (and loads nothing further) or "Failed to load Common module: {}".
  fyrne::Result<fyrne::Nothing> prepare() override;

  // What the cloud actions share; made when the module loads.
  CloudServices& services();

  // The origins of the cloud API and the sign-in server, as read when the module loaded.
  const Endpoints& endpoints() const;

  // The sign-ins that await their redirect; in memory only.
  PendingSignIns& pendingSignIns();

  // Takes an address handed to the application ("Brenthaval-Doravin://authentication?..."): with
  // the state of a pending sign-in it hands that sign-in's code or error to the redirect handler and
  // returns true; any other address is refused with a warning and changes nothing.
  bool receiveRedirect(std::string_view address);
  // Where accepted redirects go, replacing the handler set before; an empty handler drops them.
  // The owner of the handler clears it before it goes away.
  void setRedirectHandler(PendingSignIns::RedirectHandler handler);

private:
  struct Pimpl;
  std::unique_ptr<Pimpl> m_pimpl;
};

}  // namespace qeth::cloud
