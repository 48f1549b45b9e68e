#pragma once

// Forward declarations of the script module, and of the framework services its headers name.

struct lua_State;

namespace fyrne {
class ResourceManager;
class Storage;
struct SystemContext;
}  // namespace fyrne

namespace fyrne::script {
class ScriptModule;
class ScriptState;
}  // namespace fyrne::script
