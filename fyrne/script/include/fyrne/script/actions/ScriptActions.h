#pragma once

#include <string>

#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"
#include "fyrne/script/fwd.h"

// The actions of the script module.

namespace fyrne::script::actions {

// Runs `source` on the main state and yields the text form of its last value; the body alone
// (without the started module) yields an empty text.
struct ExecuteLua {
  std::string source;

  Result<std::string> operator()(ActionContext& context) const;
};

// Runs the script action `name` with the payload. "Script action not found".
struct RunScriptAction {
  std::string name;
  Dictionary<Any> payload;

  Result<Any> operator()(ActionContext& context) const;
};

// The names of the script actions, in the table's order.
struct GetScriptActions {
  Array<std::string> operator()(ActionContext& context) const;
};

// A full garbage collection of the main state; 0.
struct CollectGarbage {
  int operator()(ActionContext& context) const;
};

// Nothing in the system fills it.
struct GenerateDefinitionsResult {
  std::string text;
  Dictionary<std::string> files;
};

struct GenerateDefinitions {
  GenerateDefinitionsResult operator()(ActionContext& context) const;
};

// Run with every state bound with a system context; other modules hook it to add their API.
struct BindSystemScriptState {
  ScriptState* state = nullptr;

  void operator()(ActionContext& context) const;
};

// Run as a sub-action with every plainly bound state; other modules hook it.
struct BindActionScriptState {
  ScriptState* state = nullptr;

  void operator()(ActionContext& context) const;
};

}  // namespace fyrne::script::actions
