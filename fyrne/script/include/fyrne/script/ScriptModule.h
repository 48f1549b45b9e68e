#pragma once

#include <memory>
#include <string>

#include "fyrne/Module.h"
#include "fyrne/fwd.h"
#include "fyrne/script/fwd.h"

namespace fyrne::script {

// The module "script": registers the script actions, owns the system's main script state
// (bound with the system context when the module starts) and the table of script actions, and
// answers ExecuteLua, RunScriptAction and GetScriptActions through hooks.
class ScriptModule : public Module<StringId{"script"}> {
public:
  ScriptModule();
  ~ScriptModule() override;

  static std::unique_ptr<ScriptModule> create();

  // The bind step: the seven actions under "script.actions".
  static void bindTypes(TypeDb& db);

  // Creates the private part with an empty script action table and no main state.
  Result<Nothing> prepare() override;
  // Binds the main state and registers the hooks.
  Result<Nothing> start() override;
  // Closes and destroys the main state.
  void shutdown() override;

  // The main state; null before start and after shutdown.
  ScriptState* mainState() const noexcept;

  // Adds (or replaces) the script action `name` with its source; prepare() must have run.
  void addScriptAction(std::string name, std::string source);

private:
  struct Pimpl;
  std::shared_ptr<Pimpl> m_pimpl;
};

}  // namespace fyrne::script
