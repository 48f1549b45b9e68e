#pragma once

#include <memory>

namespace fyrne::gui::detail {

class Dom;

// The DOM's liveness token, kept in its registry's context. The DOM expires it first thing in
// its destructor, before the registry and the States it owns go, so code that may run during
// or after the teardown (element handles released by a State's destructor) checks it before
// touching the registry.
struct DomLifetime {
  std::weak_ptr<Dom> alive;
};

}  // namespace fyrne::gui::detail
