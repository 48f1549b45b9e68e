#include "fyrne/platform/SharedLibrary.h"

#include <dlfcn.h>

namespace fyrne::platform {

SharedLibrary::SharedLibrary(const char* name) : m_name(name) {
  m_handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (m_handle == nullptr) {
    const char* reason = dlerror();
    m_error = "Failed to open " + m_name + ": " + (reason != nullptr ? reason : "unknown error");
  }
}

void* SharedLibrary::address(const char* symbol) {
  if (m_handle == nullptr) {
    return nullptr;
  }
  void* found = dlsym(m_handle, symbol);
  if (found == nullptr && m_error.empty()) {
    m_error = m_name + " lacks " + symbol;
  }
  return found;
}

}  // namespace fyrne::platform
